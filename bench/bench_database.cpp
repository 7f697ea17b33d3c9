// Cost of one statement on the program's held connection, against opening
// and keying the database for each statement, and of reloading a grid's worth
// of plans. A write waits for the disk to confirm it (the journal is synced),
// which sets its floor; a query does not.
#include "bench/BenchSupport.h"
#include "core/DataStore.h"
#include "platform/Clock.h"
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
    const TSystemClock clock;
    const TAppContext context{clock, dir.path(), QString()};

    const TPlan plan{QString(),  cPlanTypeDay, cStatusEnabled,    "bench",  cPlayDateDaily,
                     "08:00:00", "08:45:00",   "/music/bell.mp3", cNoLimit, cNoLimit};
    Measure("statement, database opened for it", 50, [&] {
        TDataStore once(context);
        once.Plans.AddPlan(plan);
    });
    TDataStore store(context);
    Measure("statement, held connection", 200, [&] { store.Plans.AddPlan(plan); });
    Measure("query, held connection", 200, [&] { store.Plans.IsExists("bench", cPlanTypeDay); });
    Measure("status write, held connection", 200,
            [&] { store.Plans.SetPlanStatusById(cStatusEnabled, "1"); });
    // Bring the plan kind to 1,000 rows.
    for (int i = int(store.Plans.GetPlanList(cPlanTypeDay).size()); i < 1000; ++i)
        store.Plans.AddPlan(plan);
    Measure("reload of 1,000 plans, database opened for it", 20, [&] {
        TDataStore once(context);
        once.Plans.GetPlanList(cPlanTypeDay);
    });
    Measure("reload of 1,000 plans, held connection", 20,
            [&] { store.Plans.GetPlanList(cPlanTypeDay); });
    return 0;
}
