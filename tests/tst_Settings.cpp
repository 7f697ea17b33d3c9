// The configuration file helpers, the autostart entry and the settings
// window over real INI and .desktop files.
#include "app/TApplication.h"
#include "app/ufrmMain.h"
#include "engine/PowerSchedule.h"
#include "forms/ufrmSetting.h"
#include "helpers/IniHelper.h"
#include "platform/AppFolder.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "tests/TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

namespace {

QByteArray ReadFile(const QString &AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary config home for the autostart entry.
struct TConfigHome
{
    QTemporaryDir Dir;
    TConfigHome() { qputenv("XDG_CONFIG_HOME", Dir.path().toUtf8()); }
    QString Entry() const { return Dir.path() + "/autostart/keltoTimingPlayMusic.desktop"; }
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void readBool_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("-1") << QByteArray("Flag=-1") << false << true;
        QTest::newRow("1") << QByteArray("Flag=1") << false << true;
        QTest::newRow("0") << QByteArray("Flag=0") << true << false;
        QTest::newRow("hex") << QByteArray("Flag=0x10") << false << true;
        QTest::newRow("hex zero") << QByteArray("Flag=0x0") << true << false;
        QTest::newRow("yes is no integer") << QByteArray("Flag=yes") << false << false;
        QTest::newRow("yes keeps a true default") << QByteArray("Flag=yes") << true << true;
        QTest::newRow("spaces and case") << QByteArray("  flag   =   1  ") << false << true;
        QTest::newRow("empty") << QByteArray("Flag=") << true << true;
        QTest::newRow("missing") << QByteArray("Other=1") << false << false;
    }
    void readBool()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        TProgramFolder folder(false);
        folder.WriteConfig("[MAIN]\r\n" + line + "\r\n");
        QCOMPARE(IniReadBool("Main", "Flag", defaultValue), expected);
    }

    void readTime_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("as written") << QByteArray("07:30:00") << QTime(7, 30, 0);
        QTest::newRow("one-digit hour") << QByteArray("7:30:05") << QTime(7, 30, 5);
        QTest::newRow("no seconds") << QByteArray("22:15") << QTime(22, 15, 0);
        QTest::newRow("empty") << QByteArray("") << QTime(1, 2, 3);
        QTest::newRow("not a time") << QByteArray("25:00:00") << QTime(1, 2, 3);
        QTest::newRow("words") << QByteArray("noon") << QTime(1, 2, 3);
    }
    void readTime()
    {
        QFETCH(QByteArray, value);
        QFETCH(QTime, expected);
        TProgramFolder folder(false);
        folder.WriteConfig("[Main]\nShutTime1=" + value + "\n");
        QCOMPARE(IniReadTime("Main", "ShutTime1", cConfigFile, QTime(1, 2, 3)), expected);
    }

    // A write keeps the other keys and sections, updates a key written in
    // another case, and never creates the Data folder.
    void writes()
    {
        TProgramFolder folder(false);
        QCOMPARE(IniReadString("Main", "Missing", "default"), QStringLiteral("default"));
        QVERIFY(IniWriteString("Main", "Autorun", "-1"));
        QCOMPARE(IniReadString("Main", "Autorun", ""), QStringLiteral("-1"));
        folder.WriteConfig("[Other]\nKeep=yes\n[main]\nSHUTDOWN1 = 0\nDbKey=mub&kre\n");
        QVERIFY(IniWriteString("Main", "Shutdown1", "-1"));
        QVERIFY(IniWriteString("Main", "ShutTime1", "07:30:00"));
        QCOMPARE(IniReadString("Other", "Keep", ""), QStringLiteral("yes"));
        QCOMPARE(IniReadString("Main", "DbKey", ""), QStringLiteral("mub&kre"));
        QVERIFY(IniReadBool("Main", "Shutdown1", false));
        QCOMPARE(QString::fromUtf8(ReadFile(folder.ConfigFile())).count("hutdown1", Qt::CaseInsensitive), 1);
        QCOMPARE(IniReadTime("Main", "ShutTime1"), QTime(7, 30, 0));

        TProgramFolder bare(false, false);
        QVERIFY(!IniWriteString("Main", "Autorun", "0"));
        QVERIFY(!QFile::exists(bare.DataPath()));
    }

    // The autostart entry starts the executable, quoted, and passes the
    // validator; removing it deletes the file.
    void autostartEntry()
    {
        TConfigHome home;
        const QString exe = "/opt/青禾 \"music\"/$bin/TimingPlayMusic";
        QVERIFY(RegWriteString(cRunKey, cRunValueName, exe));
        const QString text = QString::fromUtf8(ReadFile(home.Entry()));
        QVERIFY2(text.contains("Exec=\"/opt/青禾 \\\\\"music\\\\\"/\\\\$bin/TimingPlayMusic\"\n"), qPrintable(text));
        QProcess validate;
        validate.start("desktop-file-validate", {home.Entry()});
        QVERIFY(validate.waitForFinished(10000));
        QCOMPARE(validate.exitCode(), 0);
        QVERIFY(RegDeleteValue(cRunKey, cRunValueName));
        QVERIFY(!QFile::exists(home.Entry()));
        QVERIFY(!RegDeleteValue(cRunKey, cRunValueName));
    }

    // With no file: every box unchecked, every time 00:00:00 and disabled.
    void windowWithoutFile()
    {
        TProgramFolder folder(false);
        TfrmSetting setting(nullptr);
        setting.show();
        QVERIFY(!setting.chkAutorun->isChecked());
        for (size_t i = 0; i < 3; ++i) {
            QVERIFY(!setting.chkShutdown[i]->isChecked());
            QVERIFY(!setting.tpShutdown[i]->isEnabled());
            QCOMPARE(setting.tpShutdown[i]->time(), QTime(0, 0, 0));
            QVERIFY(!setting.chkRestart[i]->isChecked());
            QVERIFY(!setting.tpRestart[i]->isEnabled());
        }
        QCOMPARE(setting.size(), QSize(404, 403));
        QCOMPARE(setting.chkShutdown[0]->text(), QStringLiteral("定时关机1  (24小时制):"));
        QCOMPARE(setting.chkRestart[2]->text(), QStringLiteral("定时重启3  (24小时制):"));
        QCOMPARE(setting.lblMsg->text(), QStringLiteral("提示: -"));
        // Tab order: the first restart slot, then Save and Cancel.
        const auto next = [](QWidget *AWidget) {
            QWidget *w = AWidget->nextInFocusChain();
            while (AWidget->isAncestorOf(w))
                w = w->nextInFocusChain();
            return w;
        };
        QCOMPARE(next(setting.tpRestart[0]), setting.btnSave);
        QCOMPARE(next(setting.btnSave), setting.btnClose);
        QCOMPARE(next(setting.btnClose), setting.chkRestart[1]);
    }

    // Save writes the thirteen keys, the autostart entry and the message,
    // and the main window takes the new schedule at once.
    void save()
    {
        TProgramFolder folder;
        TConfigHome home;
        TFixedClock clock(QDateTime(QDate(2017, 5, 1), QTime(7, 29, 0)));
        SetClock(&clock);
        {
            TfrmMain frm;
            frm.show();
            QStringList commands;
            frm.PowerSchedule()->RunCommand = [&](const QString &ACommand) { commands << ACommand; };
            TBoxAnswerer boxes;
            boxes.Queue(QMessageBox::Yes);
            TfrmSetting *setting = frm.Setting();
            setting->show();
            setting->chkAutorun->setChecked(true);
            setting->chkShutdown[1]->setChecked(true);
            QVERIFY(setting->tpShutdown[1]->isEnabled());
            setting->tpShutdown[1]->setTime(QTime(7, 30, 0));
            setting->tpRestart[2]->setTime(QTime(23, 0, 5));
            QTest::mouseClick(setting->btnSave, Qt::LeftButton);
            QCOMPARE(setting->lblMsg->text(), QStringLiteral("提示: 07:29:00 设置保存成功！"));
            QVERIFY(setting->isVisible());
            const QString ini = QString::fromUtf8(ReadFile(folder.ConfigFile()));
            for (const char *line : {"Autorun=-1", "Shutdown1=0", "Shutdown2=-1", "Shutdown3=0", "ShutTime1=00:00:00",
                                     "ShutTime2=07:30:00", "Restart1=0", "Restart3=0", "RestTime3=23:00:05"})
                QVERIFY2(ini.contains(QString::fromLatin1(line)), line);
            QVERIFY(QString::fromUtf8(ReadFile(home.Entry())).contains(AppExeName()));

            // A shutdown saved for the next minute fires then, with no restart.
            clock.SetNow(QDateTime(QDate(2017, 5, 1), QTime(7, 30, 0)));
            frm.tmrShutdownTimer();
            QCOMPARE(commands, (QStringList{"shutdown -s -f"}));
            QCOMPARE(boxes.Seen.size(), 1);
            QCOMPARE(boxes.Seen[0].Text, QStringLiteral("您设置了【定时关机】功能\n\n电脑将在【一分钟内关闭】\n\n"
                                                        "如须取消这次关机操作，请选择【否】 "));

            // Unchecked, Save removes the entry and writes "0".
            setting->chkAutorun->setChecked(false);
            QTest::mouseClick(setting->btnSave, Qt::LeftButton);
            QVERIFY(!QFile::exists(home.Entry()));
            QVERIFY(QString::fromUtf8(ReadFile(folder.ConfigFile())).contains("Autorun=0"));
            QCOMPARE(boxes.Seen.size(), 1);
        }
        SetClock(nullptr);
    }

    // Where the entry cannot be written: one error box, the box unchecked,
    // and the rest saved.
    void autostartRefused()
    {
        TProgramFolder folder(false);
        QTemporaryDir dir;
        // A file where the config folder should be: nothing can go under it.
        const QString blocked = dir.path() + "/blocked";
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
        TBoxAnswerer boxes;
        TfrmSetting setting(nullptr);
        setting.show();
        setting.chkAutorun->setChecked(true);
        setting.chkRestart[0]->setChecked(true);
        setting.btnSaveClick();
        QCOMPARE(boxes.Seen.size(), 1);
        QCOMPARE(boxes.Seen[0].Text, QStringLiteral("设置【开机自动启动】失败，可能被360、金山等软件阻止！"));
        QCOMPARE(boxes.Seen[0].Title, QStringLiteral("错误"));
        QVERIFY(!setting.chkAutorun->isChecked());
        QVERIFY(!IniReadBool("Main", "Autorun", true));
        QVERIFY(IniReadBool("Main", "Restart1", false));
    }

    // "全部取消" then "取消" leaves the file as it was; Escape closes
    // without saving; Enter saves.
    void resetAndKeys()
    {
        TProgramFolder folder(false);
        TConfigHome home;
        folder.WriteConfig("[Main]\nShutdown1=-1\nShutTime1=22:00:00\nRestart2=1\nRestTime2=05:00:00\n");
        const QByteArray before = ReadFile(folder.ConfigFile());
        TfrmSetting setting(nullptr);
        setting.show();
        QVERIFY(setting.chkShutdown[0]->isChecked());
        QVERIFY(setting.tpShutdown[0]->isEnabled());
        QCOMPARE(setting.tpRestart[1]->time(), QTime(5, 0, 0));
        QTest::mouseClick(setting.btnReset, Qt::LeftButton);
        QVERIFY(!setting.chkShutdown[0]->isChecked());
        QVERIFY(!setting.tpShutdown[0]->isEnabled());
        QCOMPARE(setting.tpShutdown[0]->time(), QTime(22, 0, 0));
        QTest::mouseClick(setting.btnClose, Qt::LeftButton);
        QVERIFY(!setting.isVisible());
        QCOMPARE(ReadFile(folder.ConfigFile()), before);

        // Shown again, it reads the file anew.
        setting.show();
        QVERIFY(setting.chkShutdown[0]->isChecked());
        QTest::keyClick(&setting, Qt::Key_Escape);
        QVERIFY(!setting.isVisible());
        QCOMPARE(ReadFile(folder.ConfigFile()), before);

        // Enter on a focused Cancel closes without saving.
        setting.show();
        QApplication::setActiveWindow(&setting);
        QVERIFY(QTest::qWaitForWindowActive(&setting));
        setting.chkShutdown[0]->setChecked(false);
        setting.btnClose->setFocus();
        QTest::keyClick(setting.btnClose, Qt::Key_Return);
        QVERIFY(!setting.isVisible());
        QCOMPARE(ReadFile(folder.ConfigFile()), before);

        setting.show();
        QApplication::setActiveWindow(&setting);
        QVERIFY(QTest::qWaitForWindowActive(&setting));
        setting.chkShutdown[0]->setChecked(false);
        setting.chkRestart[0]->setFocus();
        QTest::keyClick(&setting, Qt::Key_Return);
        QVERIFY(!IniReadBool("Main", "Shutdown1", true));
        QVERIFY(setting.lblMsg->text().endsWith(" 设置保存成功！"));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Settings.moc"
