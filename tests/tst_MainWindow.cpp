// The main window's start-up, clock and close question.
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "gui/ClockPanel.h"
#include "gui/GridView.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "tests/BoxAnswerer.h"
#include "tests/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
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

struct TColumnSpec
{
    QString Caption;
    int Width;
    bool Visible;
};

const QList<TColumnSpec> cPlanColumnSpecs{
    {"序号", 70, true},          {"ID", 80, false},           {"计划类型", 120, false},
    {"计划状态", 80, true},      {"计划名称", 150, true},     {"播放日期", 100, true},
    {"开始时间", 100, true},     {"结束时间", 100, true},     {"播放内容", 270, true},
    {"开始限制日期", 125, true}, {"结束限制日期 ", 125, true}};
const QList<TColumnSpec> cHolidayColumnSpecs{{"序号", 70, true},      {"ID", 70, false},
                                             {"状态", 70, true},      {"节假日名称", 150, true},
                                             {"开始日期", 160, true}, {"结束日期", 160, true}};
const QList<TColumnSpec> cLogColumnSpecs{
    {"序号", 70, true},       {"ID", 80, false},           {"消息生成时间", 135, true},
    {"计划类型", 120, false}, {"计划状态", 110, true},     {"计划名称", 150, true},
    {"播放日期", 100, true},  {"开始时间", 100, true},     {"结束时间", 100, true},
    {"播放内容", 100, true},  {"开始限制日期", 125, true}, {"结束限制日期 ", 125, true}};

// A menu's items as text: captions, "-" for a separator, "*" after a caption
// with an image.
QStringList MenuItems(const QMenu *AMenu)
{
    QStringList items;
    for (const QAction *action : AMenu->actions()) {
        if (action->isSeparator())
            items << "-";
        else
            items << action->text() + (action->icon().isNull() ? "" : "*");
    }
    return items;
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
        QTRY_COMPARE_WITH_TIMEOUT(frm.pnlTime->text(), QStringLiteral("2017年05月01日\n07:05:09"),
                                  3000);
        fixed.SetNow(QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59)));
        frm.tmrDateTimeTimer();
        QCOMPARE(frm.pnlTime->text(), QStringLiteral("2017年12月31日\n23:59:59"));
    }

    void gridColumns()
    {
        TProgramFolder folder;
        TfrmMain frm;
        const struct
        {
            TGridView *Grid;
            const QList<TColumnSpec> &Columns;
        } grids[] = {{frm.vstOnce, cPlanColumnSpecs},    {frm.vstDay, cPlanColumnSpecs},
                     {frm.vstWeek, cPlanColumnSpecs},    {frm.vstMonth, cPlanColumnSpecs},
                     {frm.vstPlaying, cPlanColumnSpecs}, {frm.vstHoliday, cHolidayColumnSpecs},
                     {frm.vstLog, cLogColumnSpecs}};
        for (const auto &g : grids) {
            TGridModel *model = g.Grid->Model();
            QCOMPARE(model->columnCount(), g.Columns.size());
            for (int c = 0; c < g.Columns.size(); ++c) {
                const QString where = g.Grid->objectName() + " column " + QString::number(c);
                QVERIFY2(model->headerData(c, Qt::Horizontal).toString() == g.Columns[c].Caption,
                         qPrintable(where));
                QVERIFY2(g.Grid->header()->sectionSize(c) == g.Columns[c].Width ||
                             !g.Columns[c].Visible,
                         qPrintable(where));
                QVERIFY2(g.Grid->isColumnHidden(c) == !g.Columns[c].Visible, qPrintable(where));
            }
        }
        // Hidden columns still hold their cells.
        frm.FVSTOnce->AddRow(1);
        frm.FVSTOnce->SetCell(1, 0, "17");
        frm.FVSTOnce->SetCell(2, 0, "一次性定时播放");
        QCOMPARE(frm.FVSTOnce->GetCell(1, 0), QStringLiteral("17"));
        QCOMPARE(frm.vstOnce->Model()->data(frm.vstOnce->Model()->index(0, 2)).toString(),
                 QStringLiteral("一次性定时播放"));
    }

    void layout()
    {
        TProgramFolder folder;
        TfrmMain frm;
        const QStringList tabs{"【一次性定时播放(不排除节假日)】", "【每天定时播放】",
                               "【每周定时播放】", "【每月定时播放】", "〖排除节假日〗"};
        QCOMPARE(frm.pgcPlan->count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(frm.pgcPlan->tabText(i), tabs[i]);
        QCOMPARE(frm.pgcPlan->widget(4)->findChild<TGridView *>(), frm.vstHoliday);

        QCOMPARE(frm.gbTime->title(), QStringLiteral("当前时间"));
        QCOMPARE(frm.gbPlay->title(), QStringLiteral("播放控制"));
        QCOMPARE(frm.gbRemainingPlan->title(), QStringLiteral("当前计划－结束时间"));
        QCOMPARE(frm.gbAllTime->title(), QStringLiteral("当前音乐－持续时间"));
        QCOMPARE(frm.gbRemainingTime->title(), QStringLiteral("当前音乐－剩余时间"));
        QVERIFY(frm.gbAllTime->title().contains(QChar(0xFF0D)));
        for (QLabel *label : {frm.lblRemainingPlan, frm.lblAllTime, frm.lblRemainingTime})
            QCOMPARE(label->text(), QStringLiteral("00:00:00"));
        QCOMPARE(frm.btnSetting->text(), QStringLiteral("系统设置"));
        QCOMPARE(frm.lblPlanTip->text(),
                 QStringLiteral("↓ 播放计划 (编辑: 请在列表框中点击鼠标右键或双击)"));
        QCOMPARE(frm.lblPlayTip->text(),
                 QStringLiteral("↓ 正在执行的计划 (停止: 请在列表框中点击鼠标右键)"));
        QCOMPARE(frm.lblLogTip->text(),
                 QStringLiteral("↓ 今天运行日志 (筛选: 请在列表框中点击鼠标右键)"));

        const QPushButton *buttons[] = {frm.btnPlay, frm.btnPause, frm.btnStop};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons[i]->property("Tag").toInt(), i + 1);
            QVERIFY(!buttons[i]->isEnabled());
            QVERIFY(!buttons[i]->icon().isNull());
            QVERIFY(buttons[i]->text().isEmpty());
        }
        const struct
        {
            QSlider *Bar;
            QLabel *Label;
            QString Caption;
            QString Hint;
        } channels[] = {{frm.trckbrLeft, frm.lblVolumeLeft, "左声道", "调整左声道"},
                        {frm.trckbrRight, frm.lblVolumeRight, "右声道", "调整右声道"}};
        for (const auto &ch : channels) {
            QCOMPARE(ch.Bar->minimum(), 0);
            QCOMPARE(ch.Bar->maximum(), 255);
            QCOMPARE(ch.Bar->toolTip(), ch.Hint);
            QCOMPARE(ch.Label->text(), ch.Caption);
        }
    }

    void menus()
    {
        TProgramFolder folder;
        TfrmMain frm;
        const QStringList planItems{"试听*", "-",     "添加*", "修改*",    "删除*",    "-",
                                    "启用*", "禁用*", "-",     "启用全部", "禁用全部", "删除全部"};
        for (QMenu *menu : {frm.pmOnce, frm.pmDay, frm.pmWeek, frm.pmMonth})
            QCOMPARE(MenuItems(menu), planItems);
        QCOMPARE(MenuItems(frm.pmHoliday),
                 (QStringList{"添加*", "修改*", "删除*", "-", "启用*", "禁用*", "-", "启用全部",
                              "禁用全部", "删除全部"}));
        QCOMPARE(MenuItems(frm.pmPlaying), QStringList{"停止所选计划*"});
        QCOMPARE(MenuItems(frm.pmLog),
                 (QStringList{"显示今天运行日志*", "显示全部运行日志*", "删除全部运行日志*"}));

        const QList<QAction *> top = frm.mm1->actions();
        QCOMPARE(top.size(), 3);
        QCOMPARE(top[0]->text(), QStringLiteral("官方网站"));
        QCOMPARE(top[1]->text(), QStringLiteral("联系客服"));
        QVERIFY(top[1]->menu());
        QCOMPARE(MenuItems(top[1]->menu()), (QStringList{"联系【旺旺客服】", "联系【QQ  客服】"}));
        QCOMPARE(top[2]->text(), QStringLiteral("创建桌面快捷方式"));
    }

    // Status colours go by the whole text of a cell, in any column.
    void colours_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        const QColor normal; // the grid's own text colour
        QTest::newRow("plan enabled") << "vstOnce" << 3 << "已启用" << QColor(0, 128, 0);
        QTest::newRow("plan disabled") << "vstDay" << 3 << "已禁用" << QColor(255, 0, 0);
        QTest::newRow("plan named enabled") << "vstWeek" << 4 << "已启用" << QColor(0, 128, 0);
        QTest::newRow("plan waiting not coloured") << "vstMonth" << 3 << "等待播放" << normal;
        QTest::newRow("holiday disabled") << "vstHoliday" << 2 << "已禁用" << QColor(255, 0, 0);
        QTest::newRow("queue waiting") << "vstPlaying" << 3 << "等待播放" << QColor(0, 0, 255);
        QTest::newRow("queue playing") << "vstPlaying" << 3 << "正在播放" << QColor(0, 128, 0);
        QTest::newRow("queue enabled not coloured") << "vstPlaying" << 4 << "已启用" << normal;
        QTest::newRow("log done not coloured") << "vstLog" << 4 << "成功完成" << normal;
        QTest::newRow("log stopped not coloured") << "vstLog" << 4 << "用户终止播放" << normal;
        QTest::newRow("near text not coloured") << "vstOnce" << 3 << "已启用 " << normal;
    }
    void colours()
    {
        QFETCH(QString, grid);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        TProgramFolder folder;
        TfrmMain frm;
        auto *view = frm.findChild<TGridView *>(grid);
        QVERIFY(view);
        view->Model()->AddRow(1);
        view->Model()->SetCell(column, 0, text);
        const QColor normalColor = view->palette().color(QPalette::Text);
        QCOMPARE(view->TextColorAt(0, column), expected.isValid() ? expected : normalColor);
    }

    void hotRow()
    {
        TProgramFolder folder;
        TfrmMain frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        for (TGridView *view : {frm.vstPlaying, frm.vstLog}) {
            view->Model()->AddRow(3);
            const QPoint row1 = view->visualRect(view->Model()->index(1, 4)).center();
            QTest::mouseMove(view->viewport(), row1);
            QTRY_COMPARE(view->HotRow(), 1);
            QCOMPARE(view->RowColorAt(1), QColor(174, 211, 142));
            QVERIFY(!view->RowColorAt(0).isValid());
        }
    }

    // The track bars show and set the two halves of the output volume.
    void channelVolume()
    {
        TProgramFolder folder;
        WaveOutSetVolume(0x40008000u);
        TfrmMain frm;
        QCOMPARE(frm.trckbrLeft->value(), 128);
        QCOMPARE(frm.trckbrRight->value(), 64);
        QCOMPARE(WaveOutGetVolume(), 0x40008000u);
        WaveOutSetVolume(0xFFFFFFFFu);
        frm.trckbrLeft->setValue(200);
        QCOMPARE(WaveOutGetVolume(), 0xFFFFC800u);
        frm.trckbrLeft->setValue(128);
        QCOMPARE(WaveOutGetVolume(), 0xFFFF8000u);
        frm.trckbrRight->setValue(0);
        QCOMPARE(WaveOutGetVolume(), 0x00008000u);
        WaveOutSetVolume(0xFFFFFFFFu);
    }

    // At show the grids come from the database: plans by kind, holidays,
    // one-time plans left waiting, today's log.
    void loadsAtShow()
    {
        TProgramFolder folder;
        TFixedClock fixed(QDateTime(QDate(2017, 5, 1), QTime(7, 0, 0)));
        SetClock(&fixed);
        const auto add = [](const QString &AType, const QString &AName, const QString &ABegin) {
            QVERIFY(Store().Plans.AddPlan(TPlan{"", AType, "", AName, "x", ABegin, "23:00:00",
                                                "/m.mp3", cNoLimit, cNoLimit}));
        };
        add(cPlanTypeDay, "day late", "09:00:00");
        add(cPlanTypeDay, "day early", "08:00:00");
        add(cPlanTypeWeek, "week", "08:00:00");
        add(cPlanTypeOnce, "waiting", "06:00:00");
        QVERIFY(Store().Plans.SetPlanStatusById(cStatusWaiting, "4"));
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "h", "2017-10-01", "2017-10-07"}));
        QVERIFY(Store().Log.AddLog("2017-05-01 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "logged", "", "", "", "", "", ""},
                                   cStatusDone));
        QVERIFY(Store().Log.AddLog("2017-04-30 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "old", "", "", "", "", "", ""},
                                   cStatusDone));

        TfrmMain frm;
        frm.show();
        QCOMPARE(frm.FVSTDay->RowCount(), 2);
        QCOMPARE(frm.FVSTDay->GetCell(4, 0), QStringLiteral("day early"));
        QCOMPARE(frm.FVSTDay->GetCell(0, 1), QStringLiteral("2"));
        QCOMPARE(frm.FVSTWeek->RowCount(), 1);
        QCOMPARE(frm.FVSTOnce->RowCount(), 0);
        QCOMPARE(frm.FVSTHoliday->GetCell(3, 0), QStringLiteral("h"));
        QCOMPARE(frm.FVSTPlaying->GetCell(4, 0), QStringLiteral("waiting"));
        QCOMPARE(frm.FVSTLog->RowCount(), 1);
        QCOMPARE(frm.FVSTLog->GetCell(5, 0), QStringLiteral("logged"));
        QCOMPARE(frm.pgcPlan->currentIndex(), 0);

        // The log menu by its captions.
        const QList<QAction *> items = frm.pmLog->actions();
        items[1]->trigger();
        QCOMPARE(frm.lblLogTip->text(),
                 QStringLiteral("↓ 全部运行日志 (筛选: 请在列表框中点击鼠标右键)"));
        QCOMPARE(frm.FVSTLog->RowCount(), 2);
        items[2]->trigger();
        QCOMPARE(frm.FVSTLog->RowCount(), 0);
        QCOMPARE(frm.lblLogTip->text(),
                 QStringLiteral("↓ 全部运行日志 (筛选: 请在列表框中点击鼠标右键)"));
        QCOMPARE(int(Store().Log.ShowLog(false, "").size()), 0);
        items[0]->trigger();
        QCOMPARE(frm.lblLogTip->text(),
                 QStringLiteral("↓ 今天运行日志 (筛选: 请在列表框中点击鼠标右键)"));
    }

    // Without a database the window still comes up: one error box, empty
    // grids, and the clock goes on.
    void missingDatabaseAtShow()
    {
        TProgramFolder folder(false);
        TBoxAnswerer answerer;
        TfrmMain frm;
        frm.show();
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, 5000);
        QVERIFY(answerer.Seen[0].Text.startsWith("Failed to open database"));
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("错误"));
        QCOMPARE(frm.FVSTOnce->RowCount(), 0);
        const QString before = frm.pnlTime->text();
        QTRY_VERIFY_WITH_TIMEOUT(frm.pnlTime->text() != before, 3000);
        QVERIFY(frm.isVisible());
        QVERIFY(frm.tmrCheckPlan->isActive());
    }

    // With the real timers: a plan whose file cannot be played is logged as
    // failed and reported in one box, and the plan behind it plays.
    void unplayableFileThroughTheTimers()
    {
        TProgramFolder folder;
        const QDateTime due = QDateTime::currentDateTime().addSecs(2);
        const QString begin = due.time().toString("HH:mm:ss");
        const QString end = due.addSecs(60).time().toString("HH:mm:ss");
        if (due.date() != QDate::currentDate() || end < begin)
            QSKIP("too close to midnight");
        const QString date = due.date().toString("yyyy-MM-dd");
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeOnce, "", "broken", date, begin, end,
                                            folder.Path() + "/missing.mp3", cNoLimit, cNoLimit}));
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "fine", cPlayDateDaily, begin,
                                            end, QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3"),
                                            cNoLimit, cNoLimit}));
        TBoxAnswerer answerer;
        TfrmMain frm;
        frm.show();
        QTRY_VERIFY_WITH_TIMEOUT(frm.FVSTPlaying->GetCell(PlanCell::Status, 0) == cStatusPlaying &&
                                     frm.FVSTPlaying->GetCell(PlanCell::PlanName, 0) == "fine",
                                 8000);
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, 3000);
        QTest::qWait(1000);
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(frm.FVSTLog->GetCell(LogCell::Status, 0), QStringLiteral("播放失败"));
        QCOMPARE(frm.FVSTLog->GetCell(LogCell::PlanName, 0), QStringLiteral("broken"));
        QVERIFY(frm.btnPause->isEnabled());
        QCOMPARE(frm.lblRemainingPlan->text(), end);
        QVERIFY(frm.lblAllTime->text() == "00:00:03");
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
        QCOMPARE(answerer.Seen[0].Text,
                 QStringLiteral("是否要关闭软件？\n\n选择【是】关闭软件，选择【否】取消操作"));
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
