// The database connection and the owners of the three tables, over a real
// encrypted file in a temporary program folder.
#include "core/CipherKey.h"
#include "core/DataStore.h"
#include "engine/GridFill.h"
#include "engine/Journal.h"
#include "engine/WriteQueue.h"
#include "platform/Exceptions.h"
#include "tests/TestSupport.h"
#include "tools/DatabaseBuilder.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <functional>
#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>
#include <thread>

using TStoreOperation = std::function<void(TDataStore &)>;
Q_DECLARE_METATYPE(TStoreOperation)

namespace {

TPlan SamplePlan(const QString &AName)
{
    return TPlan{QString(),
                 cPlanTypeDay,
                 cStatusEnabled,
                 AName,
                 cPlayDateDaily,
                 QStringLiteral("08:00:00"),
                 QStringLiteral("08:45:00"),
                 QStringLiteral("/music/bell.mp3"),
                 cNoLimit,
                 cNoLimit};
}

QByteArray FileHash(const QString &AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The program's database with what its Exec would show in a box collected.
struct TSinkStore : TDataStore
{
    QStringList Messages;
    explicit TSinkStore(const TProgramFolder &AFolder) : TDataStore(AFolder.Context())
    {
        Database.OnError = [this](const QString &AMsg) { Messages << AMsg; };
    }
};

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void oddValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("single quote") << QStringLiteral("Tom's bell");
        QTest::newRow("quotes and backslash") << QStringLiteral("a\"b'c\\d''");
        QTest::newRow("sql text") << QStringLiteral("x'); delete from tb_Plan; --");
        QTest::newRow("like wildcards") << QStringLiteral("50% _off_");
        QTest::newRow("chinese and emoji") << QStringLiteral("上课铃 🔔 、【】");
        QTest::newRow("line breaks and tab") << QStringLiteral("a\r\nb\tc");
        QTest::newRow("question mark") << QStringLiteral("why?");
    }
    void oddValuesRoundTrip()
    {
        QFETCH(QString, name);
        TProgramFolder folder;
        TSinkStore store(folder);
        TPlan plan = SamplePlan(name);
        plan.MusicUrl = QStringLiteral("/home/user/音乐/") + name + QStringLiteral(".mp3");
        QVERIFY(store.Plans.AddPlan(plan));
        const QList<TPlan> plans = store.Plans.GetPlanList(cPlanTypeDay);
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans[0].PlanName, name);
        QCOMPARE(plans[0].MusicUrl, plan.MusicUrl);
        QCOMPARE(plans[0].Status, cStatusEnabled);
        QVERIFY(store.Plans.IsExists(name, cPlanTypeDay));
        QVERIFY(!store.Plans.IsExists(name, cPlanTypeWeek));
        QVERIFY(store.Messages.isEmpty());
    }

    void fieldsAndIds()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("a")));
        QVERIFY(store.Plans.AddPlan(SamplePlan("b")));
        auto table = store.Database.Query(TSql().Add("select * from tb_Plan order by ID"));
        QCOMPARE(table->RowCount(), 2);
        // Column names are found regardless of case; IDs come back as text.
        QCOMPARE(table->FieldAsString("planname"), QStringLiteral("a"));
        QCOMPARE(table->FieldAsString("id"), QStringLiteral("1"));
        table->Next();
        QCOMPARE(table->FieldAsString("ID"), QStringLiteral("2"));
        table->Next();
        QVERIFY(table->Eof());
        QVERIFY_THROWS_EXCEPTION(ESqliteException, table->FieldAsString("ID"));

        // An ID text picks its row; a status change by ID leaves the other.
        QVERIFY(store.Plans.SetPlanStatusById(cStatusDisabled, "2"));
        const QList<TPlan> plans = store.Plans.GetPlanList(cPlanTypeDay);
        QCOMPARE(plans[0].ID, QStringLiteral("1"));
        QCOMPARE(plans[0].Status, cStatusEnabled);
        QCOMPARE(plans[1].Status, cStatusDisabled);
    }

    void emptyResult()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        auto table = store.Database.Query(TSql().Add("select * from tb_Holiday"));
        QCOMPARE(table->RowCount(), 0);
        QVERIFY(table->Eof());
        QVERIFY_THROWS_EXCEPTION(ESqliteException, table->FieldAsString("ID"));
        QVERIFY(store.Holidays.GetHolidayList().isEmpty());
        QVERIFY(!store.Holidays.IsHolidayExists("x"));
    }

    void nullFieldIsEmptyText()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(
            store.Database.Exec(TSql().Add("insert into tb_Holiday (HolidayName) values(?)", "x")));
        const QList<THoliday> holidays = store.Holidays.GetHolidayList();
        QCOMPARE(holidays.size(), 1);
        QCOMPARE(holidays[0].BeginDate, QString());
        QCOMPARE(holidays[0].HolidayName, QStringLiteral("x"));
    }

    // The start reads all plan lists at once, in one sorted read: each
    // list is the one its own read gives, in the same order, through ties,
    // empty and missing times, texts the database orders by code point
    // (a full-width digit before a character beyond U+FFFF), statuses no
    // list shows, a kind the program does not know, and texts repeated
    // from row to row.
    void planListsAsEachRead()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        struct TRow
        {
            QString Type, Status, Name;
            QVariant Begin;
        };
        const QString wide = QStringLiteral("０８:00:00");
        const QString beyond = QString::fromUcs4(U"\U0001D7CE8:00:00");
        const TRow rows[] = {
            {cPlanTypeDay, cStatusEnabled, "a", "08:00:00"},
            {cPlanTypeOnce, cStatusEnabled, "a", "08:00:00"},
            {cPlanTypeDay, cStatusDisabled, "a", "07:59:59"},
            {cPlanTypeDay, cStatusEnabled, "b", "08:00:00"},
            {cPlanTypeDay, cStatusEnabled, "c", beyond},
            {cPlanTypeDay, cStatusEnabled, "d", wide},
            {cPlanTypeDay, cStatusEnabled, "e", ""},
            {cPlanTypeDay, cStatusEnabled, "f", QVariant()},
            {cPlanTypeDay, cStatusEnabled, "g", ""},
            {cPlanTypeWeek, cStatusEnabled, "h", "08:00:00"},
            {cPlanTypeMonth, cStatusDisabled, "i", "06:00:00"},
            {cPlanTypeOnce, cStatusWaiting, "j", "09:00:00"},
            {cPlanTypeOnce, cStatusPlaying, "k", "08:30:00"},
            {cPlanTypeDay, cStatusWaiting, "l", "08:30:00"},
            {cPlanTypeOnce, QStringLiteral("已过期"), "m", "05:00:00"},
            {QStringLiteral("每年"), cStatusEnabled, "n", "04:00:00"},
            {cPlanTypeOnce, cStatusEnabled, "o", QVariant()},
            {cPlanTypeWeek, cStatusEnabled, "p", "08:00:00"},
        };
        // Every other column its own text too, so that each cell is checked
        // in its place.
        for (const TRow &row : rows)
            QVERIFY(store.Database.Exec(TSql().Add(
                "insert into tb_Plan (PlanType, Status, PlanName, BeginTime, PlayDate, "
                "EndTime, MusicUrl, LimitBeginDate, LimitEndDate) "
                "values(?,?,?,?,?,?,?,?,?)",
                row.Type, row.Status, row.Name, row.Begin, "每天 " + row.Name, "end " + row.Name,
                "/music/" + row.Name + ".mp3", "from " + row.Name, "to " + row.Name)));
        // Each row as the grid shows it.
        const auto shown = [](TGridRows &&ARows) {
            TGridModel grid;
            grid.TakeRows(std::move(ARows), false);
            QStringList out;
            for (int row = 0; row < grid.RowCount(); ++row) {
                QStringList cells;
                for (int col = 0; col < PlanCell::Count; ++col)
                    cells << grid.CellText(col, row);
                out << cells.join('|');
            }
            return out;
        };
        TPlanStore::TPlanGrids grids = store.Plans.GetPlanGrids();
        const QStringList once = shown(std::move(grids.Once)), day = shown(std::move(grids.Day)),
                          week = shown(std::move(grids.Week)),
                          month = shown(std::move(grids.Month)),
                          playing = shown(std::move(grids.Playing));
        QCOMPARE(once, shown(PlanRows(store.Plans.GetPlanList(cPlanTypeOnce))));
        QCOMPARE(day, shown(PlanRows(store.Plans.GetPlanList(cPlanTypeDay))));
        QCOMPARE(week, shown(PlanRows(store.Plans.GetPlanList(cPlanTypeWeek))));
        QCOMPARE(month, shown(PlanRows(store.Plans.GetPlanList(cPlanTypeMonth))));
        QCOMPARE(playing, shown(PlanRows(store.Plans.GetOncePlayingList())));
        // What the lists hold, by name: the order the database gives (a
        // NULL time, f, before the empty ones).
        const auto names = [](const QStringList &ARows) {
            QString out;
            for (const QString &row : ARows)
                out += row.split('|').at(PlanCell::PlanName);
            return out;
        };
        QCOMPARE(names(day), QStringLiteral("fegaabdc"));
        QCOMPARE(names(once), QStringLiteral("oa"));
        QCOMPARE(names(week), QStringLiteral("hp"));
        QCOMPARE(names(month), QStringLiteral("i"));
        QCOMPARE(names(playing), QStringLiteral("kj"));
    }

    // A plan table without one of the plan's columns (a damaged file) is
    // refused by name, whether it holds plans or not; each list's own read
    // says the same.
    void planGridsNeedEveryColumn_data()
    {
        QTest::addColumn<bool>("withPlan");
        QTest::newRow("with a plan") << true;
        QTest::newRow("empty") << false;
    }
    void planGridsNeedEveryColumn()
    {
        QFETCH(bool, withPlan);
        TProgramFolder folder;
        TSinkStore store(folder);
        if (withPlan)
            QVERIFY(store.Plans.AddPlan(SamplePlan("p")));
        QVERIFY(store.Database.Exec(
            TSql().Add("create table tb_Kept as select ID, PlanType, Status, PlanName, PlayDate, "
                       "BeginTime, EndTime, MusicUrl, LimitBeginDate from tb_Plan")));
        QVERIFY(store.Database.Exec(TSql().Add("drop table tb_Plan")));
        QVERIFY(store.Database.Exec(TSql().Add("alter table tb_Kept rename to tb_Plan")));
        const std::function<void()> reads[] = {
            [&] { store.Plans.GetPlanGrids(); },
            [&] { store.Plans.GetPlanList(cPlanTypeDay); },
        };
        for (const auto &read : reads) {
            try {
                read();
                QFAIL("read without LimitEndDate");
            } catch (const ESqliteException &e) {
                QCOMPARE(e.Message(), QStringLiteral("Field LimitEndDate Not Found"));
            }
        }
    }

    void operations_data()
    {
        QTest::addColumn<TStoreOperation>("operation");
        const TPlan plan = SamplePlan("p");
        const THoliday holiday{"1", cStatusEnabled, "h", "2017-10-01", "2017-10-07"};
        QTest::newRow("GetPlanList")
            << TStoreOperation([](TDataStore &S) { S.Plans.GetPlanList(cPlanTypeOnce); });
        QTest::newRow("GetOncePlayingList")
            << TStoreOperation([](TDataStore &S) { S.Plans.GetOncePlayingList(); });
        QTest::newRow("GetHolidayList")
            << TStoreOperation([](TDataStore &S) { S.Holidays.GetHolidayList(); });
        QTest::newRow("ShowLog today")
            << TStoreOperation([](TDataStore &S) { S.Log.ShowLog(true, "2017-05-01"); });
        QTest::newRow("ShowLog all")
            << TStoreOperation([](TDataStore &S) { S.Log.ShowLog(false, ""); });
        QTest::newRow("AddLog") << TStoreOperation([plan](TDataStore &S) {
            QVERIFY(S.Log.AddLog("2017-05-01 08:00:00", plan, cStatusDone));
        });
        QTest::newRow("DeleteAllLog")
            << TStoreOperation([](TDataStore &S) { QVERIFY(S.Log.DeleteAllLog()); });
        QTest::newRow("IsExists") << TStoreOperation(
            [](TDataStore &S) { S.Plans.IsExists("p", cPlanTypeDay); });
        QTest::newRow("AddPlan") << TStoreOperation(
            [plan](TDataStore &S) { QVERIFY(S.Plans.AddPlan(plan)); });
        QTest::newRow("EditPlan") << TStoreOperation(
            [plan](TDataStore &S) { QVERIFY(S.Plans.EditPlan(plan)); });
        QTest::newRow("IsHolidayExists")
            << TStoreOperation([](TDataStore &S) { S.Holidays.IsHolidayExists("h"); });
        QTest::newRow("AddHoliday") << TStoreOperation(
            [holiday](TDataStore &S) { QVERIFY(S.Holidays.AddHoliday(holiday)); });
        QTest::newRow("EditHoliday") << TStoreOperation(
            [holiday](TDataStore &S) { QVERIFY(S.Holidays.EditHoliday(holiday)); });
        QTest::newRow("DeletePlans one") << TStoreOperation(
            [](TDataStore &S) { QVERIFY(S.Plans.DeletePlans(cPlanTypeDay, true, "3")); });
        QTest::newRow("DeletePlans all") << TStoreOperation(
            [](TDataStore &S) { QVERIFY(S.Plans.DeletePlans(cPlanTypeDay, false)); });
        QTest::newRow("DeleteHolidays one") << TStoreOperation(
            [](TDataStore &S) { QVERIFY(S.Holidays.DeleteHolidays(true, "3")); });
        QTest::newRow("DeleteHolidays all")
            << TStoreOperation([](TDataStore &S) { QVERIFY(S.Holidays.DeleteHolidays(false)); });
        QTest::newRow("SetAllPlansStatus") << TStoreOperation([](TDataStore &S) {
            QVERIFY(S.Plans.SetAllPlansStatus(cStatusEnabled, cPlanTypeDay));
        });
        QTest::newRow("SetPlanStatusById") << TStoreOperation(
            [](TDataStore &S) { QVERIFY(S.Plans.SetPlanStatusById(cStatusWaiting, "3")); });
        QTest::newRow("SetHolidayStatus one") << TStoreOperation(
            [](TDataStore &S) { QVERIFY(S.Holidays.SetHolidayStatus(true, true, "3")); });
        QTest::newRow("SetHolidayStatus all") << TStoreOperation(
            [](TDataStore &S) { QVERIFY(S.Holidays.SetHolidayStatus(false, false)); });
    }
    // Every operation of the table owners runs against the real tables,
    // twice on the held connection (its statement kept from the first run).
    void operations()
    {
        QFETCH(TStoreOperation, operation);
        TProgramFolder folder;
        TSinkStore store(folder);
        for (int run = 0; run < 2; ++run) {
            operation(store);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(store.Messages.isEmpty(), qPrintable(store.Messages.join('\n')));
    }

    // The writes the write queue hands back to the owners land like the
    // owners' own, show nothing, and raise with the engine's code when the
    // file is gone, so the queue can keep them.
    void writesThatMayWait()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("p")));
        store.Plans.WriteStatus(cStatusDone, "1", 0);
        QCOMPARE(store.Plans.GetOncePlayingList().size(), 0);
        QCOMPARE(
            store.Database.Query(TSql().Add("select Status from tb_Plan"))->FieldAsString("Status"),
            cStatusDone);
        store.Log.WriteLog("2017-05-01 08:00:00", SamplePlan("p"), cStatusDone, 0);
        const QList<TLogEntry> log = store.Log.ShowLog(false, "");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].PlanName, QStringLiteral("p"));
        QCOMPARE(log[0].Status, cStatusDone);

        QVERIFY(QFile::rename(folder.DbFile(), folder.DbFile() + ".away"));
        try {
            store.Log.WriteLog("2017-05-01 09:00:00", SamplePlan("p"), cStatusDone, 0);
            QFAIL("a write to a missing file went through");
        } catch (const ESqliteException &e) {
            QCOMPARE(e.Code() & 0xFF, SQLITE_CANTOPEN);
        }
        QVERIFY(store.Messages.isEmpty());
    }

    // Writes kept in a file while the program was not running go in once,
    // however often the file is read again (a crash after they were written,
    // before the file went); a damaged file says so and gives nothing.
    void journalRecordsWriteOnce()
    {
        TProgramFolder folder;
        TDataStore store(folder.Context());
        QVERIFY(store.Plans.AddPlan(SamplePlan("p")));
        const TPlayProof proof{"2017-05-01 08:00:00.012", "00:00:05", "否", "本机"};
        const QString file = JournalFile(folder.DbFile());
        QCOMPARE(file, folder.DataPath() + "/PendingWrites.json");
        QString error;
        QVERIFY(SaveRecords(file,
                            {LogRecord("2017-05-01 08:00:05", SamplePlan("p"), cStatusDone, proof),
                             StatusRecord("1", cStatusDone), QJsonObject{{"kind", "other"}}},
                            &error));
        for (int round = 0; round < 2; ++round) {
            const QList<QJsonObject> records = LoadRecords(file, &error);
            QCOMPARE(error, QString());
            QCOMPARE(records.size(), 3);
            QVERIFY(!WriteOfRecord(store, records[2]));
            WriteOfRecord(store, records[0])(0);
            WriteOfRecord(store, records[1])(0);
        }
        const QList<TLogEntry> log = store.Log.ShowLog(false, "");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].StartTime, proof.StartTime);
        QCOMPARE(log[0].PlayedFor, proof.PlayedFor);
        QCOMPARE(log[0].HeardAt, proof.HeardAt);
        QCOMPARE(store.Plans.GetOncePlayingList().size(), 0);
        // The same plan played again later is another entry.
        WriteOfRecord(store, LogRecord("2017-05-01 09:00:05", SamplePlan("p"), cStatusDone,
                                       {"2017-05-01 09:00:00.010", "00:00:05", "否",
                                        "网络广播：教学楼、体育馆"}))(0);
        QCOMPARE(store.Log.ShowLog(false, "").size(), 2);
        QCOMPARE(store.Log.ShowLog(false, "").first().HeardAt, "网络广播：教学楼、体育馆");
        QVERIFY(SaveRecords(file, {}, &error));
        QVERIFY(!QFile::exists(file));

        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("[{\"kind\": \"log\", ");
        damaged.close();
        QVERIFY(LoadRecords(file, &error).isEmpty());
        QVERIFY2(error.contains("已损坏"), qPrintable(error));
    }

    void showLogMatchesToday()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        const TPlan plan = SamplePlan("p");
        QVERIFY(store.Log.AddLog("2017-05-01 08:00:00", plan, cStatusDone));
        QVERIFY(store.Log.AddLog("2017-05-01 09:00:00", plan, cStatusUserStopped));
        QVERIFY(store.Log.AddLog("2017-05-02 08:00:00", plan, cStatusDone));
        const QList<TLogEntry> today = store.Log.ShowLog(true, "2017-05-01");
        QCOMPARE(today.size(), 2);
        QCOMPARE(today[0].CreateTime, QStringLiteral("2017-05-01 09:00:00"));
        QCOMPARE(today[0].Status, cStatusUserStopped);
        QCOMPARE(store.Log.ShowLog(false, "").size(), 3);
        QVERIFY(store.Log.DeleteAllLog());
        QCOMPARE(store.Log.ShowLog(false, "").size(), 0);
    }

    // A file made before the run log had its index gets it when the log is
    // first read; one that cannot be written is read without it, the same.
    void logIndexAddedToOlderFiles_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable") << true;
        QTest::newRow("read-only") << false;
    }
    void logIndexAddedToOlderFiles()
    {
        QFETCH(bool, writable);
        TProgramFolder folder;
        QString schema = SchemaText();
        schema.truncate(schema.indexOf(QStringLiteral("CREATE INDEX")));
        const QString older = folder.DataPath() + "/Older.dll";
        QCOMPARE(BuildDatabase(older, schema, cDefaultDbKey.toUtf8()), TBuildResult::Created);
        QVERIFY(QFile::remove(folder.DbFile()));
        QVERIFY(QFile::rename(older, folder.DbFile()));
        const auto indexes = [&] {
            TDataStore store(folder.DbFile(), [] { return cDefaultDbKey.toUtf8(); });
            return store.Database
                .Query(TSql().Add("select count(*) as N from sqlite_master where type = 'index'"
                                  " and name = 'ix_Log_CreateTime'"))
                ->FieldAsString("N");
        };
        QCOMPARE(indexes(), QStringLiteral("0"));
        {
            TSinkStore store(folder);
            QVERIFY(store.Log.AddLog("2017-05-01 08:00:00", SamplePlan("p"), cStatusDone));
        }
        // As a plain user, for whom permissions hold.
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", folder.Path()}), 0);
        const TAsUnprivileged plainUser;
        if (!writable)
            QVERIFY(QFile::setPermissions(folder.DbFile(), QFile::ReadOwner | QFile::ReadOther));
        TSinkStore store(folder);
        QCOMPARE(store.Log.ShowLog(true, "2017-05-01").size(), 1);
        QCOMPARE(store.Log.ShowLog(false, "").size(), 1);
        QVERIFY(store.Messages.isEmpty());
        QCOMPARE(indexes(), writable ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // A file made before make-up workdays were is given their table at the
    // first statement; a read-only one reads as having none, and its other
    // tables read as before.
    void workdaysOnOlderFiles_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable") << true;
        QTest::newRow("read-only") << false;
    }
    void workdaysOnOlderFiles()
    {
        QFETCH(bool, writable);
        TProgramFolder folder;
        QString schema = SchemaText();
        schema.truncate(schema.indexOf(QStringLiteral("CREATE INDEX")));
        QVERIFY(!schema.contains("tb_Workday"));
        const QString older = folder.DataPath() + "/Older.dll";
        QCOMPARE(BuildDatabase(older, schema, cDefaultDbKey.toUtf8()), TBuildResult::Created);
        QVERIFY(QFile::remove(folder.DbFile()));
        QVERIFY(QFile::rename(older, folder.DbFile()));
        {
            TSinkStore store(folder);
            QVERIFY(store.Holidays.AddHoliday(
                THoliday{"", cStatusEnabled, "劳动节", "2017-05-01", "2017-05-07"}));
        }
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", folder.Path()}), 0);
        const TAsUnprivileged plainUser;
        if (!writable)
            QVERIFY(QFile::setPermissions(folder.DbFile(), QFile::ReadOwner | QFile::ReadOther));
        TSinkStore store(folder);
        QVERIFY(store.Workdays.GetWorkdayList().isEmpty());
        QVERIFY(!store.Workdays.IsWorkdayExists("2017-05-06"));
        QCOMPARE(store.Holidays.GetHolidayList().size(), 1);
        QVERIFY(store.Messages.isEmpty());
        const TWorkday workday{"", cStatusEnabled, "调休 'Sat'", "2017-05-06", "周一"};
        QCOMPARE(store.Workdays.AddWorkday(workday), writable);
        QCOMPARE(store.Workdays.GetWorkdayList().size(), writable ? 1 : 0);
        QCOMPARE(store.Messages.isEmpty(), writable);
    }

    // Make-up workdays are kept by date, changed, enabled and disabled and
    // deleted one at a time or all together.
    void workdayStore()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Workdays.AddWorkday({"", cStatusEnabled, "b", "2017-10-14", "周五"}));
        QVERIFY(store.Workdays.AddWorkday({"", cStatusEnabled, "a's", "2017-09-30", "周一"}));
        QList<TWorkday> list = store.Workdays.GetWorkdayList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].WorkdayName, QStringLiteral("a's"));
        QCOMPARE(list[0].FollowWeekday, QStringLiteral("周一"));
        QVERIFY(store.Workdays.IsWorkdayExists("2017-10-14"));
        TWorkday changed = list[1];
        changed.WorkdayName = "c";
        changed.WorkDate = "2017-10-15";
        changed.FollowWeekday = "周四";
        QVERIFY(store.Workdays.EditWorkday(changed));
        QVERIFY(store.Workdays.SetWorkdayStatus(false, true, list[0].ID));
        list = store.Workdays.GetWorkdayList();
        QCOMPARE(list[0].Status, cStatusDisabled);
        QCOMPARE(list[1].Status, cStatusEnabled);
        QCOMPARE(list[1].WorkdayName + list[1].WorkDate + list[1].FollowWeekday,
                 QStringLiteral("c2017-10-15周四"));
        QVERIFY(store.Workdays.SetWorkdayStatus(true, false));
        QVERIFY(store.Workdays.DeleteWorkdays(true, list[0].ID));
        QCOMPARE(store.Workdays.GetWorkdayList().size(), 1);
        QCOMPARE(store.Workdays.GetWorkdayList()[0].Status, cStatusEnabled);
        QVERIFY(store.Workdays.DeleteWorkdays(false));
        QVERIFY(store.Workdays.GetWorkdayList().isEmpty());
        QVERIFY(store.Messages.isEmpty());
    }

    // Entries written before proof of play was kept read with empty proof;
    // a file without its columns is given them, a read-only one is read
    // without them.
    void logProofOnOlderFiles_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("withProof");
        QTest::newRow("no proof, writable") << true << false;
        QTest::newRow("no proof, read-only") << false << false;
        // The version before kept the proof but not where it was heard.
        QTest::newRow("no place, writable") << true << true;
        QTest::newRow("no place, read-only") << false << true;
    }
    void logProofOnOlderFiles()
    {
        QFETCH(bool, writable);
        QFETCH(bool, withProof);
        TProgramFolder folder;
        QString schema = SchemaText();
        schema.replace(QRegularExpression(",\\s*--[^\\n]*\\n\\s*--[^\\n]*\\n\\s*HeardAt\\s+TEXT"),
                       QString());
        QVERIFY(!schema.contains("HeardAt") && schema.contains("Late "));
        if (!withProof) {
            schema.replace(
                QRegularExpression(",\\s*--[^\\n]*\\n\\s*--[^\\n]*\\n\\s*StartTime\\s+TEXT,"
                                   "\\s*PlayedFor\\s+TEXT,\\s*Late\\s+TEXT"),
                QString());
            QVERIFY(!schema.contains("PlayedFor"));
        }
        const QString older = folder.DataPath() + "/Older.dll";
        QCOMPARE(BuildDatabase(older, schema, cDefaultDbKey.toUtf8()), TBuildResult::Created);
        QVERIFY(QFile::remove(folder.DbFile()));
        QVERIFY(QFile::rename(older, folder.DbFile()));
        {
            // Written as an earlier version wrote it.
            TDataStore store(folder.DbFile(), [] { return cDefaultDbKey.toUtf8(); });
            QVERIFY(store.Database.Exec(
                TSql().Add("insert into tb_Log (CreateTime, Status, PlanName) values(?,?,?)",
                           "2017-05-01 07:00:00", cStatusDone, "old")));
        }
        QCOMPARE(QProcess::execute("chown", {"-R", "65534:65534", folder.Path()}), 0);
        const TAsUnprivileged plainUser;
        if (!writable)
            QVERIFY(QFile::setPermissions(folder.DbFile(), QFile::ReadOwner | QFile::ReadOther));
        TSinkStore store(folder);
        const QList<TLogEntry> before = store.Log.ShowLog(false, QString());
        QCOMPARE(before.size(), 1);
        QCOMPARE(before[0].PlanName + before[0].StartTime + before[0].PlayedFor + before[0].Late +
                     before[0].HeardAt,
                 QStringLiteral("old"));
        QVERIFY(store.Messages.isEmpty());
        const TPlayProof proof{"2017-05-01 08:00:00.010", "00:00:03", "否", "本机"};
        QCOMPARE(store.Log.AddLog("2017-05-01 08:00:03", SamplePlan("new"), cStatusDone, proof),
                 writable);
        const QList<TLogEntry> after = store.Log.ShowLog(false, QString());
        QCOMPARE(after.size(), writable ? 2 : 1);
        if (writable) {
            QCOMPARE(QStringList(
                         {after[0].StartTime, after[0].PlayedFor, after[0].Late, after[0].HeardAt}),
                     QStringList({proof.StartTime, proof.PlayedFor, proof.Late, proof.HeardAt}));
            // Older entries show no place.
            QCOMPARE(after[1].HeardAt, QString());
        }
    }

    // A file of an earlier layout put in place while writes wait: the
    // layout is looked at again before they are written (the proof columns,
    // the index and the make-up table given to it), so none is lost; a file
    // that cannot take one at all drops it with a report naming it.
    void layoutSwappedWithKeptWrites_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("earlier layout") << "earlier";
        QTest::newRow("no log table") << "nolog";
    }
    void layoutSwappedWithKeptWrites()
    {
        QFETCH(QString, layout);
        TProgramFolder folder;
        TDataStore store(folder.Context());
        QStringList reports;
        TWriteQueue writes;
        writes.Database = &store.Database;
        writes.OnError = [&](const QString &AMsg) { reports << AMsg; };
        // Learnt of the current file first.
        QVERIFY(store.Workdays.GetWorkdayList().isEmpty());
        QVERIFY(store.Log.ShowLog(false, QString()).isEmpty());

        auto other = std::make_unique<TSqliteDatabase>(folder.DbFile(), cDefaultDbKey.toUtf8());
        other->ExecSQL(TSql().Add("begin immediate"));
        const TPlayProof proof{"2017-05-01 08:00:00.010", "00:00:03", "否", "本机"};
        for (const char *name : {"p", "q"}) {
            const TPlan plan = SamplePlan(QString::fromLatin1(name));
            const auto write = [&store, plan, proof](int ABusyMs) {
                store.Log.WriteLog("2017-05-01 08:00:03", plan, cStatusDone, ABusyMs, proof);
            };
            QCOMPARE(
                writes.Write(write, LogRecord("2017-05-01 08:00:03", plan, cStatusDone, proof)),
                TWriteResult::Kept);
        }

        QString schema = SchemaText();
        schema.remove(QRegularExpression(",\\s*--[^\\n]*\\n\\s*--[^\\n]*\\n\\s*HeardAt\\s+TEXT"));
        schema.remove(QRegularExpression(",\\s*--[^\\n]*\\n\\s*--[^\\n]*\\n\\s*StartTime\\s+TEXT,"
                                         "\\s*PlayedFor\\s+TEXT,\\s*Late\\s+TEXT"));
        schema.remove(QRegularExpression("CREATE INDEX[^;]*;"));
        schema.remove(QRegularExpression("CREATE TABLE IF NOT EXISTS tb_Workday[^;]*;"));
        if (layout == "nolog")
            schema.remove(QRegularExpression("CREATE TABLE tb_Log[^;]*;"));
        QVERIFY(!schema.contains("PlayedFor") && !schema.contains("tb_Workday"));
        const QString older = folder.DataPath() + "/Older.dll";
        QCOMPARE(BuildDatabase(older, schema, cDefaultDbKey.toUtf8()), TBuildResult::Created);
        QVERIFY(QFile::remove(folder.DbFile()));
        QVERIFY(QFile::rename(older, folder.DbFile()));
        other.reset();

        QVERIFY2(writes.Flush(), qPrintable(reports.join("|")));
        if (layout == "nolog") {
            QCOMPARE(reports.filter("已放弃").size(), 2);
            QVERIFY2(reports.filter("已放弃")[0].contains(
                         "运行日志 2017-05-01 08:00:03 每天定时播放【p】成功完成"),
                     qPrintable(reports.join('|')));
            return;
        }
        QCOMPARE(reports.filter("已放弃"), QStringList());
        const QList<TLogEntry> log = store.Log.ShowLog(false, QString());
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].StartTime, proof.StartTime);
        QVERIFY(store.Workdays.AddWorkday({"", cStatusEnabled, "补班", "2017-09-30", "周一"}));
        QVERIFY(store.Database.Exists(TSql().Add(
            "select name from sqlite_master where type='index' and name='ix_Log_CreateTime'")));
    }

    // The connection is held: a file replaced on disk (a backup put back) is
    // read at the next statement, a file removed is not recreated, and a
    // failure lets the connection go so the next statement opens it afresh.
    void heldConnectionFollowsTheFile()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("before")));
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), 1);

        // Another copy of the database, with other rows, moved into place.
        const QString copy = folder.DataPath() + "/Copy.dll";
        QCOMPARE(BuildDatabase(copy, SchemaText(), cDefaultDbKey.toUtf8()), TBuildResult::Created);
        {
            TDataStore other(copy, [] { return cDefaultDbKey.toUtf8(); });
            QVERIFY(other.Plans.AddPlan(SamplePlan("restored 1")));
            QVERIFY(other.Plans.AddPlan(SamplePlan("restored 2")));
        }
        QVERIFY(QFile::remove(folder.DbFile()));
        QVERIFY(QFile::rename(copy, folder.DbFile()));
        QList<TPlan> plans = store.Plans.GetPlanList(cPlanTypeDay);
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans[0].PlanName, QStringLiteral("restored 1"));

        // Removed: the next statement fails to open it and creates nothing.
        QVERIFY(QFile::rename(folder.DbFile(), copy));
        QVERIFY_THROWS_EXCEPTION(ESqliteException, store.Plans.GetPlanList(cPlanTypeDay));
        QVERIFY(!QFile::exists(folder.DbFile()));
        // Back again: the next statement opens it.
        QVERIFY(QFile::rename(copy, folder.DbFile()));
        QVERIFY(store.Plans.AddPlan(SamplePlan("after")));
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), 3);

        // A wrong key fails; once the setting is put right the same
        // connection object works again.
        store.Database.Close();
        folder.WriteConfig("[Main]\nDbKey=wrong key\n");
        QVERIFY_THROWS_EXCEPTION(ESqliteException, store.Plans.GetPlanList(cPlanTypeDay));
        folder.WriteConfig("[Main]\n");
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), 3);
        QVERIFY(store.Messages.isEmpty());
    }

    void openAhead_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("said");
        QTest::newRow("right key") << "[Main]\n" << false << QString();
        QTest::newRow("wrong key") << "[Main]\nDbKey=wrong key\n" << false << "：密钥不对";
        QTest::newRow("file replaced meanwhile") << "[Main]\n" << true << QString();
        QTest::newRow("no file") << "" << false << "Failed to open database";
    }
    // Opened and keyed ahead on a thread of its own: the first statement
    // takes that connection; a failure is said by the first statement as
    // without it, and a file put in place meanwhile is the one read.
    void openAhead()
    {
        QFETCH(QString, config);
        QFETCH(bool, replaced);
        QFETCH(QString, said);
        TProgramFolder folder(!config.isEmpty());
        if (!config.isEmpty()) {
            folder.WriteConfig(config.toUtf8());
            TDataStore writer(folder.DbFile(), [] { return cDefaultDbKey.toUtf8(); });
            QVERIFY(writer.Plans.AddPlan(SamplePlan("first")));
        }
        TSinkStore store(folder);
        std::atomic<int> ready{0};
        store.Database.OpenAhead([&] { ++ready; });
        if (replaced) {
            const QString copy = folder.DataPath() + "/Copy.dll";
            QCOMPARE(BuildDatabase(copy, SchemaText(), cDefaultDbKey.toUtf8()),
                     TBuildResult::Created);
            QVERIFY(QFile::remove(folder.DbFile()));
            QVERIFY(QFile::rename(copy, folder.DbFile()));
        }
        QTRY_COMPARE(ready.load(), 1);
        try {
            const QList<TPlan> plans = store.Plans.GetPlanList(cPlanTypeDay);
            QVERIFY2(said.isEmpty(), "a database that cannot be read was read");
            QCOMPARE(plans.size(), replaced ? 0 : 1);
        } catch (const ESqliteException &e) {
            QVERIFY2(!said.isEmpty() && e.Message().contains(said), qPrintable(e.Message()));
        }
    }

    void openAheadWork_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("another program wrote") << "other" << false;
        QTest::newRow("this program wrote") << "own" << false;
        QTest::newRow("the work failed") << "raised" << false;
        QTest::newRow("another program wrote as it read") << "during" << false;
        QTest::newRow("the file opened anew as it read") << "reopened" << false;
    }
    // The work given to the connection opened ahead reads on that thread;
    // what it read is known to be the file's rows still only while nobody,
    // this program or another, has written to it since.
    void openAheadWork()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, unchanged);
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("first")));
        store.Database.Close();
        std::atomic<int> ready{0};
        QList<TPlan> read;
        store.Database.OpenAhead([&] { ++ready; },
                                 [&](TDatabase &ADatabase) {
                                     read = TPlanStore(ADatabase).GetPlanList(cPlanTypeDay);
                                     if (meanwhile == "raised")
                                         throw ESqliteException(QStringLiteral("failed"), 1);
                                     if (meanwhile == "during" || meanwhile == "reopened") {
                                         TDataStore other(folder.DbFile(),
                                                          [] { return cDefaultDbKey.toUtf8(); });
                                         other.Plans.AddPlan(SamplePlan("second"));
                                     }
                                     if (meanwhile == "reopened") {
                                         // A failed statement lets the
                                         // connection go.
                                         try {
                                             ADatabase.Query(TSql().Add("select * from nowhere"));
                                         } catch (const ESqliteException &) {
                                         }
                                         read = TPlanStore(ADatabase).GetPlanList(cPlanTypeDay);
                                     }
                                 });
        QTRY_COMPARE(ready.load(), 1);
        QCOMPARE(read.size(), meanwhile == "reopened" ? 2 : 1);
        if (meanwhile == "other") {
            TDataStore other(folder.DbFile(), [] { return cDefaultDbKey.toUtf8(); });
            QVERIFY(other.Plans.AddPlan(SamplePlan("second")));
        } else if (meanwhile == "own") {
            QVERIFY(store.Plans.AddPlan(SamplePlan("second")));
        }
        QCOMPARE(store.Database.UnchangedSinceAhead(), unchanged);
        // Asked again, the answer stays.
        QCOMPARE(store.Database.UnchangedSinceAhead(), unchanged);
        if (unchanged) {
            QVERIFY(store.Plans.AddPlan(SamplePlan("second")));
            QVERIFY(!store.Database.UnchangedSinceAhead());
        }
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), meanwhile == "raised" ? 1 : 2);
    }

    // Without the key the file is no database; with a wrong key the first
    // statement fails with code 26.
    void encryption()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("secret plan name")));
        QFile raw(folder.DbFile());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("secret plan name"));
        QVERIFY(!bytes.contains("tb_Plan"));

        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(folder.DbFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr),
                 SQLITE_NOTADB);
        sqlite3_close(db);

        folder.WriteConfig("[Main]\nDbKey=wrong key\n");
        TSinkStore wrongKey(folder);
        const TSql sql =
            TSql().Add(" select * ").Add(" from tb_Holiday ").Add(" order by BeginDate asc ");
        try {
            wrongKey.Holidays.GetHolidayList();
            QFAIL("a wrong key read the database");
        } catch (const ESqliteException &e) {
            // Said in the user's words, naming the setting and both files;
            // the engine's own text follows, and the key itself never shows.
            QCOMPARE(e.Code(), 26);
            QVERIFY2(e.Message().startsWith("无法用配置文件 " + folder.ConfigFile() +
                                            " 中 [Main] 的 DbKey 打开数据库 " + folder.DbFile() +
                                            "：密钥不对"),
                     qPrintable(e.Message()));
            QVERIFY2(e.Message().contains("(详细信息: Error executing SQL.\rError [26]: File "
                                          "opened that is not a database file.\r\"" +
                                          sql.Text() + "\": "),
                     qPrintable(e.Message()));
            QVERIFY(!e.Message().contains("wrong key"));
        }
    }

    // The key comes from the setting when the file holds one.
    void keyFromSetting()
    {
        TProgramFolder folder(false);
        folder.BuildDatabase("another key");
        folder.WriteConfig("[Main]\nDbKey=another key\n");
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("p")));
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), 1);
    }

    // The key derived here must be the one the engine derives: the published
    // test vectors, and the crypto library's own function for a password
    // longer than a hash block and for the engine's own case.
    void keyDerivation_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("expected"); // hex; empty: as the library says
        QTest::newRow("one round") << QByteArray("password") << QByteArray("salt") << 1 << 20
                                   << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
        QTest::newRow("two rounds") << QByteArray("password") << QByteArray("salt") << 2 << 20
                                    << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
        QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096 << 20
                                     << QByteArray("4b007901b765489abead49d926f721d065a429c1");
        QTest::newRow("two blocks, cut")
            << QByteArray("passwordPASSWORDpassword")
            << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 25
            << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
        QTest::newRow("zero bytes inside")
            << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096 << 16
            << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
        QTest::newRow("longer than a block")
            << QByteArray(100, 'k') << QByteArray(16, '\x3a') << 7 << 40 << QByteArray();
        QTest::newRow("the engine's case")
            << QStringLiteral("定时播放 key").toUtf8()
            << QByteArray::fromHex("00ff10ee20dd30cc40bb50aa60997088") << 64000 << 32
            << QByteArray();
    }
    void keyDerivation()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, rounds);
        QFETCH(int, length);
        QFETCH(QByteArray, expected);
        if (expected.isEmpty()) {
            QByteArray library(length, '\0');
            QVERIFY(PKCS5_PBKDF2_HMAC_SHA1(
                password.constData(), int(password.size()),
                reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), rounds,
                length, reinterpret_cast<unsigned char *>(library.data())));
            expected = library.toHex();
        }
        QCOMPARE(Pbkdf2HmacSha1(password, salt, rounds, length).toHex(), expected);
    }

    // A file is opened with the key derived here when that is the file's
    // key. Otherwise the engine is given the passphrase, and what it did
    // before is done: a wrong key or a plain database fails at the first
    // statement, an empty file is a new database. A lock held by this
    // program is still held for other programs once the file is open (a
    // handle of its own on the file, closed, would drop it), and does not
    // hold the opening up.
    void keyDerivedOnOpen_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<bool>("derivedHere");
        QTest::addColumn<bool>("readable");
        QTest::newRow("the file's key") << "default" << true << true;
        QTest::newRow("a wrong key") << "wrong" << false << false;
        QTest::newRow("an empty file") << "empty" << false << true;
        QTest::newRow("a plain database") << "plain" << false << false;
        QTest::newRow("locked by this program") << "locked" << true << true;
    }
    void keyDerivedOnOpen()
    {
        QFETCH(QString, made);
        QFETCH(bool, derivedHere);
        QFETCH(bool, readable);
        TProgramFolder folder(false);
        const QByteArray path = folder.DbFile().toUtf8();
        const QByteArray key = QStringLiteral("钥匙 key").toUtf8();
        sqlite3 *db = nullptr;
        // Closed also when a check below fails, or the lock would stay for the next row.
        const auto closeDb = qScopeGuard([&db] { sqlite3_close(db); });
        if (made == "empty") {
            QFile empty(folder.DbFile());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        } else {
            QCOMPARE(sqlite3_open_v2(path.constData(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                     SQLITE_OK);
            if (made != "plain")
                sqlite3_key(db, key.constData(), int(key.size()));
            QCOMPARE(sqlite3_exec(db, "create table t(x); insert into t values('一行')", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
            if (made == "locked")
                QCOMPARE(sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
            else {
                sqlite3_close(db);
                db = nullptr;
            }
        }

        // A long busy wait, so that waiting on the lock shows plainly even in a slow
        // (sanitised) build, where deriving the key alone can take 100 ms.
        const int busyMs = 5000;
        QElapsedTimer opening;
        opening.start();
        TSqliteDatabase opened(folder.DbFile(), made == "wrong" ? QByteArray("wrong") : key,
                               busyMs);
        QCOMPARE(opened.KeyDerivedHere(), derivedHere);
        if (made == "locked") {
            QVERIFY2(opening.elapsed() < busyMs / 2,
                     qPrintable(QString::number(opening.elapsed())));
            QProcess other;
            other.setProcessChannelMode(QProcess::MergedChannels);
            other.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), folder.DbFile()});
            QVERIFY(other.waitForStarted());
            other.write("PRAGMA key='" + key + "';\nselect count(*) from t;\n");
            other.closeWriteChannel();
            QVERIFY(other.waitForFinished(10000));
            const QByteArray said = other.readAll();
            QVERIFY2(said.contains("database is locked"), said.constData());
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            db = nullptr;
        }
        const TSql sql =
            TSql().Add(made == "empty" ? "select count(*) from sqlite_master" : "select x from t");
        try {
            const auto rows = opened.GetTable(sql);
            QVERIFY2(readable, "the file was read");
            QCOMPARE(rows->RowCount(), 1);
            QCOMPARE(rows->FieldAsString(0),
                     made == "empty" ? QStringLiteral("0") : QStringLiteral("一行"));
        } catch (const ESqliteException &e) {
            QVERIFY2(!readable, qPrintable(e.Message()));
            QCOMPARE(e.Code(), SQLITE_NOTADB);
        }
    }

    void openFailures_data()
    {
        QTest::addColumn<bool>("withDataFolder");
        QTest::newRow("no Data folder") << false;
        QTest::newRow("no database file") << true;
    }
    // A missing database raises from reads and writes alike, shows no box of
    // its own, and no file is created in its place.
    void openFailures()
    {
        QFETCH(bool, withDataFolder);
        TProgramFolder folder(false, withDataFolder);
        TSinkStore store(folder);
        const QString expected =
            QStringLiteral("Failed to open database \"%1\" : unable to open database file")
                .arg(folder.DbFile());
        try {
            store.Holidays.GetHolidayList();
            QFAIL("a missing database was read");
        } catch (const ESqliteException &e) {
            QCOMPARE(e.Message(), expected);
        }
        QVERIFY_THROWS_EXCEPTION(ESqliteException, store.Holidays.IsHolidayExists("x"));
        QVERIFY_THROWS_EXCEPTION(ESqliteException, store.Log.DeleteAllLog());
        QVERIFY(store.Messages.isEmpty());
        QVERIFY(!QFile::exists(folder.DbFile()));
    }

    void existsRaisesOnFailingQuery()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY_THROWS_EXCEPTION(
            ESqliteException,
            store.Database.Exists(TSql().Add(" select * ").Add(" from tb_Missing ")));
    }

    void execReportsAndReturnsFalse()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        auto &sink = store;
        QVERIFY(!store.Database.Exec(TSql().Add(" delete from tb_Missing ")));
        QCOMPARE(sink.Messages.size(), 1);
        QVERIFY2(sink.Messages[0].startsWith(
                     "Error executing SQL.\rError [1]: SQL error or missing database.\r"),
                 qPrintable(sink.Messages[0]));
        QVERIFY(sink.Messages[0].endsWith("no such table: tb_Missing"));

        // An update that matches no row is no failure.
        QVERIFY(store.Plans.SetPlanStatusById(cStatusEnabled, "999"));
        QVERIFY(store.Plans.DeletePlans(cPlanTypeOnce, true, "999"));
        QCOMPARE(sink.Messages.size(), 1);

        // A focused row whose ID cell is empty picks no row at all.
        QVERIFY(store.Plans.AddPlan(SamplePlan("kept")));
        QVERIFY(store.Plans.DeletePlans(cPlanTypeDay, true, ""));
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), 1);
    }

    // A lock held for a moment by another connection is waited for; one
    // held longer fails at once with the layer's message, since the wait
    // would freeze the window.
    void lockedDatabase_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("brief lock") << cBusyTimeoutMs / 3 << true;
        QTest::newRow("long lock") << 1500 << false;
    }
    void lockedDatabase()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, succeeds);
        TProgramFolder folder;
        TSinkStore store(folder);
        auto &sink = store;
        // The held connection is open before the other program takes its lock.
        QCOMPARE(store.Log.ShowLog(false, "").size(), 0);
        const QByteArray path = folder.DbFile().toUtf8();
        std::atomic<bool> locked{false};
        std::thread holder([&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            const QByteArray key = cDefaultDbKey.toUtf8();
            sqlite3_key(db, key.constData(), int(key.size()));
            sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        while (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool ran = store.Log.AddLog("2017-05-01 08:00:00", SamplePlan("p"), cStatusDone);
        holder.join();
        QCOMPARE(ran, succeeds);
        if (succeeds) {
            QVERIFY(sink.Messages.isEmpty());
            QCOMPARE(store.Log.ShowLog(false, "").size(), 1);
        } else {
            QCOMPARE(sink.Messages.size(), 1);
            QVERIFY2(sink.Messages[0].contains("Error [5]: The database file is locked"),
                     qPrintable(sink.Messages[0]));
        }
    }

    // The build writes a database only where none is; an existing file, even
    // one that is no database, is kept byte for byte.
    void builderKeepsExistingFile()
    {
        TProgramFolder folder;
        TSinkStore store(folder);
        QVERIFY(store.Plans.AddPlan(SamplePlan("kept")));
        const QByteArray before = FileHash(folder.DbFile());
        QCOMPARE(BuildDatabase(folder.DbFile(), SchemaText(), "mub&kre"), TBuildResult::Kept);
        QCOMPARE(FileHash(folder.DbFile()), before);
        QCOMPARE(store.Plans.GetPlanList(cPlanTypeDay).size(), 1);

        const QString other = folder.DataPath() + "/Other.dll";
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }
        QCOMPARE(BuildDatabase(other, SchemaText(), "mub&kre"), TBuildResult::Kept);
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_Database.moc"
