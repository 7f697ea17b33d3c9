// The database helpers over a real encrypted file in a temporary program
// folder.
#include "platform/Exceptions.h"
#include "core/SqlStatements.h"
#include "core/SqliteHelper.h"
#include "tests/TestSupport.h"
#include "tools/DatabaseBuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <sqlcipher/sqlite3.h>
#include <thread>

// Registering TSql as a metatype lets statementTexts_data store whole statements in a QTest column
// and lets statementTexts read them back with QFETCH.
Q_DECLARE_METATYPE(TSql)

namespace {

// The plan has an empty ID, is enabled, runs daily from 08:00:00 to 08:45:00 and has no limit on
// either count; only the name varies between callers.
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

// The query is run again on each call, so the result always reflects the current file; each row's
// cells are read in PlanColumns order, and PlanFromCells depends on that same order.
QList<TPlan> ReadPlans(const QString &APlanType)
{
    QList<TPlan> plans;
    auto table = SqlQuery(SqlGetPlanList(APlanType));
    // The cursor starts on the first row and Next moves it on; an empty result is already at Eof,
    // which gives an empty list.
    for (; !table->Eof(); table->Next()) {
        QStringList cells;
        for (const QString &col : PlanColumns())
            cells << table->FieldAsString(col);
        plans << PlanFromCells(cells);
    }
    return plans;
}

// Returns an empty array when the file cannot be opened, so two missing files hash the same;
// builderKeepsExistingFile reads the file only while it exists.
QByteArray FileHash(const QString &AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Collects what SqlExec would show in its box.
struct TErrorSink
{
    QStringList Messages;
    // The lambda captures this, so the sink must outlive every helper call that might report; a
    // second sink would replace the handler, and the first one's destructor would clear it for
    // both.
    TErrorSink()
    {
        SetSqlErrorHandler([this](const QString &AMsg) { Messages << AMsg; });
    }
    // Clearing the handler keeps later tests from appending to a sink that no longer exists.
    ~TErrorSink() { SetSqlErrorHandler(nullptr); }
};

} // namespace

// Every slot that touches the database creates its own TProgramFolder first; with the default
// arguments it holds a database the helpers can use, while TProgramFolder(false) holds none until
// BuildDatabase runs.
class TestSqliteHelper : public QObject
{
    Q_OBJECT
private slots:
    // Each name must survive the insert and both queries unchanged: quotes, statement text, LIKE
    // wildcards, non-ASCII text, control characters and a literal question mark all travel as
    // bound values.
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
        TPlan plan = SamplePlan(name);
        // A second text column also carries the odd value, under a non-ASCII folder name.
        plan.MusicUrl = QStringLiteral("/home/user/音乐/") + name + QStringLiteral(".mp3");
        QVERIFY(SqlInsert(SqlAddPlan(plan)));
        const QList<TPlan> plans = ReadPlans(cPlanTypeDay);
        // Exactly one row also shows that the "sql text" row's delete statement never ran.
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans[0].PlanName, name);
        QCOMPARE(plans[0].MusicUrl, plan.MusicUrl);
        QCOMPARE(plans[0].Status, cStatusEnabled);
        QVERIFY(SqlExists(SqlIsExists(name, cPlanTypeDay)));
        // The existence check is per plan type, so the same name under the week type is not found.
        QVERIFY(!SqlExists(SqlIsExists(name, cPlanTypeWeek)));
    }

    void fieldsAndIds()
    {
        TProgramFolder folder;
        QVERIFY(SqlInsert(SqlAddPlan(SamplePlan("a"))));
        QVERIFY(SqlInsert(SqlAddPlan(SamplePlan("b"))));
        auto table = SqlQuery(SqlGetPlanList(cPlanTypeDay));
        // RowCount covers the whole result while the cursor is still on the first row.
        QCOMPARE(table->RowCount(), 2);
        // Column names are found regardless of case; IDs come back as text.
        QCOMPARE(table->FieldAsString("planname"), QStringLiteral("a"));
        QCOMPARE(table->FieldAsString("id"), QStringLiteral("1"));
        table->Next();
        QCOMPARE(table->FieldAsString("ID"), QStringLiteral("2"));
        table->Next();
        QVERIFY(table->Eof());
        // Past the last row, reading a field raises instead of returning empty text.
        QVERIFY_THROWS_EXCEPTION(ESqliteException, table->FieldAsString("ID"));

        // An ID text picks its row; a status change by ID leaves the other.
        QVERIFY(SqlUpdate(SqlSetPlanStatusById(cStatusDisabled, "2")));
        // Rows come back in insertion order, so index 1 is the plan with ID 2.
        QCOMPARE(ReadPlans(cPlanTypeDay)[1].Status, cStatusDisabled);
        QCOMPARE(ReadPlans(cPlanTypeDay)[0].Status, cStatusEnabled);
    }

    void emptyResult()
    {
        TProgramFolder folder;
        auto table = SqlQuery(SqlGetHolidayList());
        QCOMPARE(table->RowCount(), 0);
        QVERIFY(table->Eof());
        // An empty result is at Eof from the start, so reading a field raises just as it does past
        // the end.
        QVERIFY_THROWS_EXCEPTION(ESqliteException, table->FieldAsString("ID"));
        QVERIFY(!SqlExists(SqlIsHolidayExists("x")));
    }

    void nullFieldIsEmptyText()
    {
        TProgramFolder folder;
        // Only HolidayName receives a value; the other columns stay NULL.
        QVERIFY(SqlExec(TSql().Add("insert into tb_Holiday (HolidayName) values(?)", "x")));
        auto table = SqlQuery(SqlGetHolidayList());
        // A NULL cell is read as an empty QString, not as an error.
        QCOMPARE(table->FieldAsString("BeginDate"), QString());
        QCOMPARE(table->FieldAsString("HolidayName"), QStringLiteral("x"));
    }

    void statementTexts_data()
    {
        QTest::addColumn<TSql>("sql");
        // The line count is the number of lines the statement was built from, and each line ends
        // in CR LF.
        QTest::addColumn<int>("lines");
        const TPlan plan = SamplePlan("p");
        const THoliday holiday{"1", cStatusEnabled, "h", "2017-10-01", "2017-10-07"};
        QTest::newRow("GetPlanList") << SqlGetPlanList(cPlanTypeOnce) << 5;
        QTest::newRow("GetOncePlayingList") << SqlGetOncePlayingList() << 5;
        QTest::newRow("GetHolidayList") << SqlGetHolidayList() << 3;
        QTest::newRow("ShowLog today") << SqlShowLog(true, "2017-05-01") << 4;
        QTest::newRow("ShowLog all") << SqlShowLog(false, "2017-05-01") << 3;
        QTest::newRow("AddLog") << SqlAddLog("2017-05-01 08:00:00", plan, cStatusDone) << 12;
        QTest::newRow("DeleteAllLog") << SqlDeleteAllLog() << 1;
        QTest::newRow("IsExists") << SqlIsExists("p", cPlanTypeDay) << 5;
        QTest::newRow("AddPlan") << SqlAddPlan(plan) << 9;
        QTest::newRow("EditPlan") << SqlEditPlan(plan) << 9;
        QTest::newRow("IsHolidayExists") << SqlIsHolidayExists("h") << 3;
        QTest::newRow("AddHoliday") << SqlAddHoliday(holiday) << 4;
        QTest::newRow("EditHoliday") << SqlEditHoliday(holiday) << 5;
        // Deleting one plan adds a line for the ID condition: 3 lines against 2 for deleting every
        // plan of the type.
        QTest::newRow("DeletePlans one") << SqlDeletePlans(cPlanTypeDay, true, "3") << 3;
        QTest::newRow("DeletePlans all") << SqlDeletePlans(cPlanTypeDay, false) << 2;
        QTest::newRow("DeleteHolidays one") << SqlDeleteHolidays(true, "3") << 2;
        QTest::newRow("DeleteHolidays all") << SqlDeleteHolidays(false) << 1;
        QTest::newRow("SetAllPlansStatus")
            << SqlSetAllPlansStatus(cStatusEnabled, cPlanTypeDay) << 4;
        QTest::newRow("SetPlanStatusById") << SqlSetPlanStatusById(cStatusWaiting, "3") << 3;
        QTest::newRow("SetFocusedPlanStatus") << SqlSetFocusedPlanStatus(cStatusEnabled, "3") << 3;
        // The same pattern holds here: 3 lines for one holiday, 2 for all.
        QTest::newRow("SetHolidayStatus one") << SqlSetHolidayStatus(true, true, "3") << 3;
        QTest::newRow("SetHolidayStatus all") << SqlSetHolidayStatus(false, false) << 2;
    }
    // Every statement is its lines each followed by CR LF, binds exactly one
    // value per placeholder, and runs against the real tables.
    void statementTexts()
    {
        QFETCH(TSql, sql);
        QFETCH(int, lines);
        const QString text = sql.Text();
        QVERIFY(text.endsWith("\r\n"));
        QCOMPARE(text.count("\r\n"), lines);
        QCOMPARE(sql.Lines().size(), lines);
        // The number of bound parameters must equal the number of placeholders; none of the sample
        // values contains a question mark, so the count comes only from the text.
        QCOMPARE(text.count('?'), sql.Params().size());

        TProgramFolder folder;
        TErrorSink sink;
        // SqlQuery raises on failure, which fails the test; the other statements go through
        // SqlExec, which returns false and reports through the handler.
        if (sql.Lines().first().trimmed().startsWith("select"))
            SqlQuery(sql);
        else
            QVERIFY(SqlExec(sql));
        QVERIFY2(sink.Messages.isEmpty(), qPrintable(sink.Messages.join('\n')));
    }

    void exactTexts()
    {
        // Each line is built as a leading space, the text and a trailing space, then CR LF.
        QCOMPARE(SqlGetHolidayList().Text(),
                 QStringLiteral(" select * \r\n from tb_Holiday \r\n order by BeginDate asc \r\n"));
        QCOMPARE(SqlDeleteHolidays(false).Text(), QStringLiteral(" delete from tb_Holiday \r\n"));
        // For today's log, the date is bound with a trailing percent sign so that it matches by
        // prefix against CreateTime.
        QCOMPARE(SqlShowLog(true, "2017-05-01").Params().value(0).toString(),
                 QStringLiteral("2017-05-01%"));
    }

    void showLogMatchesToday()
    {
        TProgramFolder folder;
        const TPlan plan = SamplePlan("p");
        QVERIFY(SqlInsert(SqlAddLog("2017-05-01 08:00:00", plan, cStatusDone)));
        QVERIFY(SqlInsert(SqlAddLog("2017-05-01 09:00:00", plan, cStatusUserStopped)));
        QVERIFY(SqlInsert(SqlAddLog("2017-05-02 08:00:00", plan, cStatusDone)));
        // Two of the three entries fall on 2017-05-01; the first row is the 09:00:00 entry, so the
        // log lists the newest entry first.
        auto today = SqlQuery(SqlShowLog(true, "2017-05-01"));
        QCOMPARE(today->RowCount(), 2);
        QCOMPARE(today->FieldAsString("CreateTime"), QStringLiteral("2017-05-01 09:00:00"));
        QCOMPARE(today->FieldAsString("Status"), cStatusUserStopped);
        // When only today's entries are not requested, the date is ignored, so an empty date
        // returns all 3 entries.
        QCOMPARE(SqlQuery(SqlShowLog(false, ""))->RowCount(), 3);
        QVERIFY(SqlDelete(SqlDeleteAllLog()));
        QCOMPARE(SqlQuery(SqlShowLog(false, ""))->RowCount(), 0);
    }

    // Without the key the file is no database; with a wrong key the first
    // statement fails with code 26.
    void encryption()
    {
        TProgramFolder folder;
        QVERIFY(SqlInsert(SqlAddPlan(SamplePlan("secret plan name"))));
        QFile raw(folder.DbFile());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // A plain SQLite file begins with this header; the encrypted file does not, and neither
        // the name nor the table name appears as plain text.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains("secret plan name"));
        QVERIFY(!bytes.contains("tb_Plan"));

        sqlite3 *db = nullptr;
        // Opening succeeds without a key because the file is only read at the first statement,
        // which then fails with SQLITE_NOTADB.
        QCOMPARE(sqlite3_open_v2(folder.DbFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr),
                 SQLITE_NOTADB);
        sqlite3_close(db);

        folder.WriteConfig("[Main]\nDbKey=wrong key\n");
        const TSql sql = SqlGetPlanList(cPlanTypeDay);
        try {
            SqlQuery(sql);
            QFAIL("a wrong key read the database");
        } catch (const ESqliteException &e) {
            QCOMPARE(e.Code(), 26);
            // The parts of the message are separated by CR, and the statement text is quoted
            // before the final colon and detail.
            QVERIFY2(e.Message().startsWith("Error executing SQL.\rError [26]: File opened that is "
                                            "not a database file.\r\"" +
                                            sql.Text() + "\": "),
                     qPrintable(e.Message()));
            // The key from the setting never appears in the error text.
            QVERIFY(!e.Message().contains("wrong key"));
        }
    }

    // The key comes from the setting when the file holds one.
    void keyFromSetting()
    {
        TProgramFolder folder(false);
        // The file is built with a key other than the default, so the insert below only works if
        // the helpers take the key from the setting.
        folder.BuildDatabase("another key");
        folder.WriteConfig("[Main]\nDbKey=another key\n");
        QVERIFY(SqlInsert(SqlAddPlan(SamplePlan("p"))));
        QCOMPARE(ReadPlans(cPlanTypeDay).size(), 1);
    }

    void openFailures_data()
    {
        QTest::addColumn<bool>("withDataFolder");
        QTest::newRow("no Data folder") << false;
        QTest::newRow("no database file") << true;
    }
    // A missing database raises from every helper, shows no box of SqlExec's
    // own, and no file is created in its place.
    void openFailures()
    {
        QFETCH(bool, withDataFolder);
        // The first row lacks even the Data folder; the second has the folder but no database
        // file.
        TProgramFolder folder(false, withDataFolder);
        TErrorSink sink;
        const QString expected =
            QStringLiteral("Failed to open database \"%1\" : unable to open database file")
                .arg(folder.DbFile());
        try {
            SqlQuery(SqlGetHolidayList());
            QFAIL("a missing database was read");
        } catch (const ESqliteException &e) {
            QCOMPARE(e.Message(), expected);
        }
        QVERIFY_THROWS_EXCEPTION(ESqliteException, SqlExists(SqlIsHolidayExists("x")));
        QVERIFY_THROWS_EXCEPTION(ESqliteException, SqlExec(SqlDeleteAllLog()));
        // Open failures raise without passing through SqlExec's own report, so the sink stays
        // empty.
        QVERIFY(sink.Messages.isEmpty());
        QVERIFY(!QFile::exists(folder.DbFile()));
    }

    void existsRaisesOnFailingQuery()
    {
        TProgramFolder folder;
        // SqlExists raises on a failing statement rather than treating it as "no row".
        QVERIFY_THROWS_EXCEPTION(ESqliteException,
                                 SqlExists(TSql().Add(" select * ").Add(" from tb_Missing ")));
    }

    void execReportsAndReturnsFalse()
    {
        TProgramFolder folder;
        TErrorSink sink;
        // A failing statement is reported once through the handler, and SqlExec returns false.
        QVERIFY(!SqlExec(TSql().Add(" delete from tb_Missing ")));
        QCOMPARE(sink.Messages.size(), 1);
        QVERIFY2(sink.Messages[0].startsWith(
                     "Error executing SQL.\rError [1]: SQL error or missing database.\r"),
                 qPrintable(sink.Messages[0]));
        QVERIFY(sink.Messages[0].endsWith("no such table: tb_Missing"));

        // An update that matches no row is no failure.
        QVERIFY(SqlUpdate(SqlSetPlanStatusById(cStatusEnabled, "999")));
        QVERIFY(SqlDelete(SqlDeletePlans(cPlanTypeOnce, true, "999")));
        // The count stays at 1 because matching zero rows is not reported.
        QCOMPARE(sink.Messages.size(), 1);

        // A focused row whose ID cell is empty picks no row at all.
        QVERIFY(SqlInsert(SqlAddPlan(SamplePlan("kept"))));
        // The empty ID matches no row, so the kept plan survives.
        QVERIFY(SqlDelete(SqlDeletePlans(cPlanTypeDay, true, "")));
        QCOMPARE(ReadPlans(cPlanTypeDay).size(), 1);
    }

    // A lock held for a moment by another connection is waited for; one
    // held longer fails at once with the layer's message, since the wait
    // would freeze the window.
    void lockedDatabase_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("succeeds");
        // A hold of a third of the busy timeout ends while the helper is still waiting; 1500 ms
        // outlasts the wait.
        QTest::newRow("brief lock") << cBusyTimeoutMs / 3 << true;
        QTest::newRow("long lock") << 1500 << false;
    }
    void lockedDatabase()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, succeeds);
        TProgramFolder folder;
        TErrorSink sink;
        const QByteArray path = folder.DbFile().toUtf8();
        std::atomic<bool> locked{false};
        // The holder opens with the default key, takes an exclusive lock and sets the flag, then
        // holds the lock for holdMs before committing.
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
        // Polling every 5 ms ensures the insert below runs only once the lock is held.
        while (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool ran = SqlInsert(SqlAddLog("2017-05-01 08:00:00", SamplePlan("p"), cStatusDone));
        // Joining before any check means the lock is released, so the later query can read the
        // row.
        holder.join();
        QCOMPARE(ran, succeeds);
        if (succeeds) {
            QVERIFY(sink.Messages.isEmpty());
            QCOMPARE(SqlQuery(SqlShowLog(false, ""))->RowCount(), 1);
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
        QVERIFY(SqlInsert(SqlAddPlan(SamplePlan("kept"))));
        const QByteArray before = FileHash(folder.DbFile());
        // An existing database is reported as Kept, and its hash and rows are unchanged.
        QCOMPARE(BuildDatabase(folder.DbFile(), SchemaText(), "mub&kre"), TBuildResult::Kept);
        QCOMPARE(FileHash(folder.DbFile()), before);
        QCOMPARE(ReadPlans(cPlanTypeDay).size(), 1);

        const QString other = folder.DataPath() + "/Other.dll";
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }
        // Any existing file at the path counts, even one that is not a database; its bytes are
        // left exactly as they were.
        QCOMPARE(BuildDatabase(other, SchemaText(), "mub&kre"), TBuildResult::Kept);
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
    }
};

// The tests run under a core application with no GUI.
QTEST_GUILESS_MAIN(TestSqliteHelper)
#include "tst_SqliteHelper.moc"
