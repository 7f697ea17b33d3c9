// Where the program keeps its Data folder: beside the executable, or in the
// user's data folder made from the delivered database, in a real installed
// tree with real databases, as a plain user.
#include "core/DataStore.h"
#include "platform/AppFolder.h"
#include "tests/TestSupport.h"
#include "tools/DatabaseBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uid_t cNobody = 65534;
const QString cNone = QStringLiteral("<none>");
// The holiday each database is made with, to tell them apart.
const QString cFromDelivered = QStringLiteral("随软件");
const QString cFromUser = QStringLiteral("用户");
const QString cFromBeside = QStringLiteral("程序旁");

// The user running the program owns APath; without root the files are the
// test's own already.
bool GiveToUser(const QString &APath)
{
    return geteuid() != 0 || chown(QFile::encodeName(APath).constData(), cNobody, cNobody) == 0;
}

bool SetMode(const QString &APath, int AMode)
{
    return chmod(QFile::encodeName(APath).constData(), mode_t(AMode)) == 0;
}

QByteArray ReadFile(const QString &AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TDataStore OpenStore(const QString &AFile)
{
    return TDataStore(AFile, [] { return cDefaultDbKey.toUtf8(); });
}

// A real database with one holiday named AOrigin.
void MakeDatabase(const QString &AFile, const QString &AOrigin)
{
    QDir().mkpath(QFileInfo(AFile).path());
    QString error;
    if (BuildDatabase(AFile, SchemaText(), cDefaultDbKey.toUtf8(), &error) != TBuildResult::Created)
        qFatal("cannot build %s: %s", qPrintable(AFile), qPrintable(error));
    TDataStore store = OpenStore(AFile);
    if (!store.Holidays.AddHoliday({"", cStatusEnabled, AOrigin, "2017-05-01", "2017-05-03"}))
        qFatal("cannot write %s", qPrintable(AFile));
}

QStringList HolidayNames(const QString &AFile)
{
    TDataStore store = OpenStore(AFile);
    QStringList names;
    for (const THoliday &holiday : store.Holidays.GetHolidayList())
        names << holiday.HolidayName;
    return names;
}

// Every file and folder under APath, with its size.
QStringList Tree(const QString &APath)
{
    QStringList entries;
    QDirIterator it(APath, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << it.filePath() + ' ' + QString::number(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

// An installed program's tree in a temporary folder: <prefix>/bin is the
// program folder, the delivered database in <prefix>/share, and a home with
// the user's data folder in it.
struct TInstallTree
{
    QTemporaryDir Root;
    QString Program() const { return Root.path() + "/usr/bin"; }
    QString Delivered() const { return Root.path() + "/usr/share/timingplaymusic/Data.dll"; }
    QString Beside() const { return Program() + "/Data"; }
    QString Home() const { return Root.path() + "/home"; }
    QString User() const { return Home() + "/.local/share/TimingPlayMusic"; }
};

} // namespace

class TestAppFolder : public QObject
{
    Q_OBJECT
private slots:
    // Modes are octal; -1 stands for a missing folder or file. userData is
    // what the user's data folder holds before the start ("db", "config"
    // or nothing); place is "program" or "user". The database found in the
    // place is told by its holiday (cNone: no database). error is the path
    // that the reason must name: "delivered", "user" or none.
    void place_data()
    {
        QTest::addColumn<int>("programMode");
        QTest::addColumn<int>("besideMode");
        QTest::addColumn<int>("deliveredMode");
        QTest::addColumn<QString>("userData");
        QTest::addColumn<int>("homeMode");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("error");
        QTest::newRow("writable folder, no Data yet")
            << 0777 << -1 << -1 << "" << 0755 << "program" << cNone << "";
        QTest::newRow("writable folder with its Data")
            << 0777 << 0777 << -1 << "" << 0755 << "program" << cFromBeside << "";
        QTest::newRow("read-only folder, writable Data")
            << 0555 << 0777 << -1 << "" << 0755 << "program" << cFromBeside << "";
        QTest::newRow("installed, first start")
            << 0555 << -1 << 0644 << "" << 0755 << "user" << cFromDelivered << "";
        QTest::newRow("installed, read-only delivered file")
            << 0555 << -1 << 0444 << "" << 0755 << "user" << cFromDelivered << "";
        QTest::newRow("installed, the user's database kept")
            << 0555 << -1 << 0644 << "db" << 0755 << "user" << cFromUser << "";
        QTest::newRow("installed, settings kept, database added")
            << 0555 << -1 << 0644 << "config" << 0755 << "user" << cFromDelivered << "";
        QTest::newRow("installed in a folder it may write")
            << 0777 << -1 << 0644 << "" << 0755 << "user" << cFromDelivered << "";
        QTest::newRow("read-only folder, read-only Data")
            << 0555 << 0555 << 0644 << "" << 0755 << "user" << cFromDelivered << "";
        QTest::newRow("read-only folder, nothing delivered")
            << 0555 << -1 << -1 << "" << 0755 << "user" << cNone << "delivered";
        QTest::newRow("installed, the user's folder cannot be made")
            << 0555 << -1 << 0644 << "" << 0555 << "user" << cNone << "user";
    }
    void place()
    {
        QFETCH(int, programMode);
        QFETCH(int, besideMode);
        QFETCH(int, deliveredMode);
        QFETCH(QString, userData);
        QFETCH(int, homeMode);
        QFETCH(QString, place);
        QFETCH(QString, database);
        QFETCH(QString, error);

        TInstallTree tree;
        QVERIFY(QDir().mkpath(tree.Program()));
        QVERIFY(QDir().mkpath(tree.Home()));
        if (besideMode >= 0) {
            MakeDatabase(tree.Beside() + "/Data.dll", cFromBeside);
            QVERIFY(SetMode(tree.Beside() + "/Data.dll", 0666));
            QVERIFY(SetMode(tree.Beside(), besideMode));
        }
        if (deliveredMode >= 0) {
            MakeDatabase(tree.Delivered(), cFromDelivered);
            QVERIFY(SetMode(tree.Delivered(), deliveredMode));
        }
        const QByteArray config("[Main]\r\nAutorun=-1\r\n");
        if (!userData.isEmpty()) {
            QVERIFY(QDir().mkpath(tree.User() + "/Data"));
            if (userData == "db")
                MakeDatabase(tree.User() + "/Data/Data.dll", cFromUser);
            else {
                QFile file(tree.User() + "/Data/Config.ini");
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(config);
            }
        }
        // The user owns their home; the rest belongs to root.
        for (QDirIterator it(tree.Home(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            QVERIFY(GiveToUser(it.next()));
        // A home the user cannot write to stays root's.
        if (homeMode != 0555)
            QVERIFY(GiveToUser(tree.Home()));
        QVERIFY(SetMode(tree.Home(), homeMode));
        QVERIFY(SetMode(tree.Root.path(), 0755));
        QVERIFY(SetMode(tree.Program(), programMode));
        const QStringList programBefore = Tree(tree.Program());

        const QString expectedFolder = place == "program" ? tree.Program() : tree.User();
        TDataPlace found;
        QStringList names;
        bool written = false;
        {
            TAsUnprivileged user;
            found = PrepareDataPlace(tree.Program(), tree.User());
            const QString file = found.Folder + "/Data/Data.dll";
            if (QFile::exists(file)) {
                names = HolidayNames(file);
                // The user can keep plans in it.
                written = OpenStore(file).Holidays.AddHoliday(
                    {"", cStatusEnabled, "新的", "2017-06-01", "2017-06-02"});
            }
        }

        QCOMPARE(found.Folder, expectedFolder);
        QCOMPARE(names.value(0, cNone), database);
        QCOMPARE(names.size(), database == cNone ? 0 : 1);
        QCOMPARE(written, database != cNone);
        if (error.isEmpty()) {
            QCOMPARE(found.Error, QString());
        } else {
            const QString named = error == "delivered" ? tree.Delivered() : tree.User() + "/Data";
            QVERIFY2(found.Error.contains(named), qPrintable(found.Error));
        }
        if (userData == "config")
            QCOMPARE(ReadFile(tree.User() + "/Data/Config.ini"), config);
        // Only the place chosen changes.
        if (place == "user") {
            QCOMPARE(Tree(tree.Program()), programBefore);
        } else {
            QVERIFY(!QFileInfo::exists(tree.User()));
        }
    }
};

QTEST_GUILESS_MAIN(TestAppFolder)
#include "tst_AppFolder.moc"
