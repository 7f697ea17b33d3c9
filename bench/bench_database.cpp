// Cost of one statement when the database is opened for it, against a kept
// keyed connection, and of reloading a grid's worth of plans.
#include "bench/BenchSupport.h"
#include "core/SqlStatements.h"
#include "core/SqliteHelper.h"
#include "platform/AppFolder.h"
#include "tools/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QFile schema(QStringLiteral(TPM_SCHEMA_FILE));
    schema.open(QIODevice::ReadOnly);
    BuildDatabase(dir.path() + "/Data/Data.dll", QString::fromUtf8(schema.readAll()),
                  cDefaultDbKey.toUtf8());
    SetAppFolder(dir.path());

    const TPlan plan{QString(), cPlanTypeDay, cStatusEnabled, "bench", cPlayDateDaily,
                     "08:00:00", "08:45:00", "/music/bell.mp3", cNoLimit, cNoLimit};
    Measure("statement, database opened for it", 50, [&] { SqlInsert(SqlAddPlan(plan)); });
    {
        TSqliteDatabase db(AppPath(cDbFile), DatabaseKey());
        Measure("statement, kept connection", 200, [&] { db.ExecSQL(SqlAddPlan(plan)); });
    }
    // Bring the plan kind to 1,000 rows.
    {
        TSqliteDatabase db(AppPath(cDbFile), DatabaseKey());
        const int have = int(SqlQuery(SqlGetPlanList(cPlanTypeDay))->RowCount());
        for (int i = have; i < 1000; ++i)
            db.ExecSQL(SqlAddPlan(plan));
    }
    Measure("reload of 1,000 plans, database opened for it", 20, [&] {
        auto table = SqlQuery(SqlGetPlanList(cPlanTypeDay));
        for (; !table->Eof(); table->Next())
            for (const QString &col : PlanColumns())
                table->FieldAsString(col);
    });
    {
        TSqliteDatabase db(AppPath(cDbFile), DatabaseKey());
        Measure("reload of 1,000 plans, kept connection", 20, [&] {
            auto table = db.GetTable(SqlGetPlanList(cPlanTypeDay));
            for (; !table->Eof(); table->Next())
                for (const QString &col : PlanColumns())
                    table->FieldAsString(col);
        });
    }
    SetAppFolder(QString());
    return 0;
}
