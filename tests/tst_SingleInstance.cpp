// One program per program folder, whatever the folders allow: a second start
// gives way only to a first one that answers, and a lock that cannot be made
// is said, never taken for a running program.
#include "gui/SingleInstance.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>

namespace {

// A tmpfs so small that a lock file's few bytes no longer fit once it is
// filled; unmounted when it goes.
class TFullFolder
{
public:
    TFullFolder()
    {
        if (mount("tmpfs", FDir.path().toLocal8Bit().constData(), "tmpfs", 0, "size=4k") != 0)
            return;
        FMounted = true;
        QFile fill(FDir.path() + "/fill");
        if (fill.open(QIODevice::WriteOnly))
            while (fill.write(QByteArray(1024, 'x')) > 0 && fill.flush())
                ;
    }
    ~TFullFolder()
    {
        if (FMounted)
            umount(FDir.path().toLocal8Bit().constData());
    }
    bool Mounted() const { return FMounted; }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
    bool FMounted = false;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    // Where the lock can be made and where it cannot (a folder that is not
    // there, a full disk): the first start runs, saying so when it has no
    // lock, and a second start finds it answering and gives way.
    void firstAndSecond_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("problem");
        QTest::newRow("runtime folder") << "plain"
                                        << "";
        QTest::newRow("no lock folder") << "missing"
                                        << "文件夹不存在";
        QTest::newRow("full disk") << "full"
                                   << "No space left on device";
    }
    void firstAndSecond()
    {
        QFETCH(QString, place);
        QFETCH(QString, problem);
        TProgramFolder folder;
        QTemporaryDir plain;
        TFullFolder full;
        QString lockFolder = plain.path();
        if (place == "missing")
            lockFolder = plain.path() + "/gone";
        if (place == "full") {
            if (!full.Mounted())
                QSKIP("no tmpfs can be mounted here");
            lockFolder = full.Path();
        }
        TSingleInstance first(folder.Path(), lockFolder);
        QCOMPARE(first.Check(), TSingleInstance::TStart::First);
        QVERIFY2(problem.isEmpty() ? first.LockProblem().isEmpty()
                                   : first.LockProblem().contains(problem),
                 qPrintable(first.LockProblem()));
        if (!problem.isEmpty())
            QVERIFY(first.LockProblem().contains(QDir::toNativeSeparators(folder.Path())));
        QCOMPARE(QFile::exists(TSingleInstance::LockFileName(folder.Path(), lockFolder)),
                 problem.isEmpty());
        TSingleInstance second(folder.Path(), lockFolder);
        QCOMPARE(second.Check(), TSingleInstance::TStart::Running);
        // Another folder is another program.
        TProgramFolder other;
        TSingleInstance third(other.Path(), plain.path());
        QCOMPARE(third.Check(), TSingleInstance::TStart::First);
    }

    // A data folder the user cannot write changes nothing: the lock lies
    // elsewhere, and the second start still gives way.
    void readOnlyDataFolder()
    {
        TProgramFolder folder;
        QTemporaryDir lockFolder;
        QCOMPARE(
            QProcess::execute("chown", {"-R", "65534:65534", folder.Path(), lockFolder.path()}), 0);
        const TAsUnprivileged plainUser;
        QVERIFY(QFile::setPermissions(folder.DataPath(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::ExeOwner));
        TSingleInstance first(folder.Path(), lockFolder.path());
        QCOMPARE(first.Check(), TSingleInstance::TStart::First);
        QCOMPARE(first.LockProblem(), QString());
        TSingleInstance second(folder.Path(), lockFolder.path());
        QCOMPARE(second.Check(), TSingleInstance::TStart::Running);
        QFile::setPermissions(folder.Path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(folder.DataPath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A live process holds the lock but never answers: this start does not
    // run beside it, and says why rather than pass for a second start.
    void heldButSilent()
    {
        TProgramFolder folder;
        QTemporaryDir lockFolder;
        QLockFile held(TSingleInstance::LockFileName(folder.Path(), lockFolder.path()));
        QVERIFY(held.tryLock(0));
        TSingleInstance start(folder.Path(), lockFolder.path());
        QCOMPARE(start.Check(), TSingleInstance::TStart::NotAnswering);
        QVERIFY(NotAnsweringText(folder.Path()).contains(folder.Path()));
    }

    // A lock left by a program that was killed is taken over.
    void staleLock()
    {
        TProgramFolder folder;
        QTemporaryDir lockFolder;
        QFile lock(TSingleInstance::LockFileName(folder.Path(), lockFolder.path()));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999\nTimingPlayMusic\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        TSingleInstance start(folder.Path(), lockFolder.path());
        QCOMPARE(start.Check(), TSingleInstance::TStart::First);
        QCOMPARE(start.LockProblem(), QString());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
