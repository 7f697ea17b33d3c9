// The main window's start-up, clock and close question.
#include "app/TApplication.h"
#include "app/ufrmMain.h"
#include "helpers/FormatHelper.h"
#include "platform/Clock.h"
#include "tests/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// Names, sizes and contents of every file under AFolder.
QStringList Snapshot(const QString &AFolder)
{
    QStringList entries;
    QDir dir(AFolder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        entries << info.fileName() + ' ' +
                       QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return entries;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Start from the formats of a user who has never run the program.
        FormatSettings().ShortDateFormat = QStringLiteral("d/M/yy");
        FormatSettings().LongTimeFormat = QStringLiteral("h:mm:ss AP");
    }
    void cleanup() { SetClock(nullptr); }

    void creation()
    {
        TProgramFolder folder;
        TfrmMain frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("青禾定时播放音乐软件 V2017.5"));
        QCOMPARE(frm.FPrevShortDate, QStringLiteral("d/M/yy"));
        QCOMPARE(FormatSettings().ShortDateFormat, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(FormatSettings().LongTimeFormat, QStringLiteral("HH:mm:ss"));
        QCOMPARE(frm.pnlTime->text(), QStringLiteral("2015年03月18日\n08:08:08"));

        struct TTimerCase
        {
            QTimer *Timer;
            int Interval;
            bool Active;
        };
        const TTimerCase timers[] = {{frm.tmrDateTime, 1000, true},
                                     {frm.tmrCheckPlan, 333, true},
                                     {frm.tmrCheckPlaying, 333, true},
                                     {frm.tmrMusicPlayTime, 1000, false},
                                     {frm.tmrShutdown, 1000, true}};
        for (const TTimerCase &t : timers) {
            QCOMPARE(t.Timer->interval(), t.Interval);
            QCOMPARE(t.Timer->isActive(), t.Active);
        }
    }

    void clock()
    {
        TProgramFolder folder;
        TFixedClock fixed(QDateTime(QDate(2017, 5, 1), QTime(7, 5, 9)));
        SetClock(&fixed);
        TfrmMain frm;
        frm.show();
        // The real timer ticks the panel within a second or so.
        QTRY_COMPARE_WITH_TIMEOUT(frm.pnlTime->text(), QStringLiteral("2017年05月01日\n07:05:09"), 3000);
        fixed.SetNow(QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59)));
        frm.tmrDateTimeTimer();
        QCOMPARE(frm.pnlTime->text(), QStringLiteral("2017年12月31日\n23:59:59"));
    }

    // No keeps the window and its timers going; Yes closes it without
    // writing anything into the program folder.
    void closeQuestion()
    {
        TProgramFolder folder;
        const QStringList before = Snapshot(folder.DataPath());
        TfrmMain frm;
        frm.show();
        TBoxAnswerer answerer;
        answerer.Queue(QMessageBox::No);
        QVERIFY(!frm.close());
        QVERIFY(frm.isVisible());
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("确认"));
        QCOMPARE(answerer.Seen[0].Text, QStringLiteral("是否要关闭软件？\n\n选择【是】关闭软件，选择【否】取消操作"));
        QVERIFY(frm.tmrDateTime->isActive());
        QVERIFY(frm.tmrCheckPlan->isActive());
        QVERIFY(frm.tmrShutdown->isActive());

        answerer.Queue(QMessageBox::Yes);
        QVERIFY(frm.close());
        QVERIFY(!frm.isVisible());
        QCOMPARE(answerer.Seen.size(), 2);
        QCOMPARE(Snapshot(folder.DataPath()), before);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MainWindow.moc"
