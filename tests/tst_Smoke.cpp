// The real program in a prepared program folder: a one-time plan due a few
// seconds after start plays and leaves its log entry.
#include "helpers/SqlStatements.h"
#include "helpers/SqliteHelper.h"
#include "tests/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void planPlaysAndIsLogged()
    {
        TProgramFolder folder;
        const QString exe = folder.Path() + "/TimingPlayMusic";
        QVERIFY(QFile::copy(QStringLiteral(TPM_PROGRAM_EXE), exe));
        QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString musicDir = folder.Path() + "/上课 铃's";
        QVERIFY(QDir().mkpath(musicDir));
        const QString music = musicDir + "/bell.mp3";
        QVERIFY(QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), music));

        const QDateTime due = QDateTime::currentDateTime().addSecs(4);
        const QDateTime end = due.addSecs(60);
        if (end.date() != QDate::currentDate())
            QSKIP("too close to midnight");
        const TPlan plan{"", cPlanTypeOnce, "", "smoke 'test'", due.date().toString("yyyy-MM-dd"),
                         due.time().toString("HH:mm:ss"), end.time().toString("HH:mm:ss"), music,
                         cNoLimit, cNoLimit};
        QVERIFY(SqlInsert(SqlAddPlan(plan)));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SDL_AUDIODRIVER", "dummy");
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(exe, {});
        QVERIFY(program.waitForStarted(5000));

        // The log entry is written first, the plan's final status right
        // after it.
        QString logged;
        QString status;
        for (int i = 0; i < 100 && status != cStatusDone; ++i) {
            QTest::qWait(200);
            auto table = SqlQuery(SqlShowLog(false, ""));
            if (!table->Eof())
                logged = table->FieldAsString("PlanName") + ' ' + table->FieldAsString("Status") + ' ' +
                         table->FieldAsString("MusicUrl");
            status = SqlQuery(TSql().Add("select Status from tb_Plan"))->FieldAsString("Status");
        }
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(logged, "smoke 'test' 成功完成 " + music);
        QCOMPARE(status, cStatusDone);
        QCOMPARE(SqlQuery(SqlShowLog(false, ""))->RowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_Smoke.moc"
