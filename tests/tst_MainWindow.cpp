// The main window's start-up, clock and close question.
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "engine/StartTimer.h"
#include "gui/ClockPanel.h"
#include "gui/GridView.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "tests/BoxAnswerer.h"
#include "tests/Controls.h"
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
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Names, sizes and contents of every file under AFolder.
QStringList Snapshot(const QString &AFolder)
{
    // One entry per file, hidden ones included, ordered by name: the name, a space and the hex
    // SHA-256 of the contents. Two snapshots are equal only if no file was added, removed or
    // changed; subfolders are not listed.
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

// Expected caption, width and visibility of one grid column, in logical column order.
struct TColumnSpec
{
    QString Caption;
    int Width;
    bool Visible;
};

// Shared by the once, day, week, month and playing grids: eleven columns, with ID and plan type
// hidden.
const QList<TColumnSpec> cPlanColumnSpecs{
    {"序号", 70, true},          {"ID", 80, false},           {"计划类型", 120, false},
    {"计划状态", 80, true},      {"计划名称", 150, true},     {"播放日期", 100, true},
    {"开始时间", 100, true},     {"结束时间", 100, true},     {"播放内容", 270, true},
    {"开始限制日期", 125, true}, {"结束限制日期 ", 125, true}};
// Holiday grid columns; only ID is hidden.
const QList<TColumnSpec> cHolidayColumnSpecs{{"序号", 70, true},      {"ID", 70, false},
                                             {"状态", 70, true},      {"节假日名称", 150, true},
                                             {"开始日期", 160, true}, {"结束日期", 160, true}};
// Log grid columns: the plan columns with a creation time after ID, then four play columns at the
// end. gridColumns lets the creation and actual-start widths be exceeded.
const QList<TColumnSpec> cLogColumnSpecs{{"序号", 70, true},
                                         {"ID", 80, false},
                                         {"消息生成时间", 135, true},
                                         {"计划类型", 120, false},
                                         {"计划状态", 110, true},
                                         {"计划名称", 150, true},
                                         {"播放日期", 100, true},
                                         {"开始时间", 100, true},
                                         {"结束时间", 100, true},
                                         {"播放内容", 100, true},
                                         {"开始限制日期", 125, true},
                                         {"结束限制日期 ", 125, true},
                                         // Proof of play, after the columns the log always had.
                                         {"实际开始时间", 190, true},
                                         {"播放时长", 90, true},
                                         {"迟播", 110, true},
                                         {"播放位置", 220, true}};

// A menu's items as text: captions, "-" for a separator, "*" after a caption
// with an image.
QStringList MenuItems(const QMenu *AMenu)
{
    // Separators become "-", and a "*" follows any caption whose action icon is not null, so tests
    // can check which items carry an image.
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
    // Checks the state right after construction, before the window is shown.
    void creation()
    {
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        QCOMPARE(frm.windowTitle(), QStringLiteral("青禾定时播放音乐软件 V2017.5"));
        // Before the first tick the clock panel already shows a date over a time, on two lines.
        QCOMPARE(Control<TClockPanel>(&frm, "pnlTime")->text(),
                 QStringLiteral("2015年03月18日\n08:08:08"));

        struct TTimerCase
        {
            const char *Timer;
            int Interval;
            bool Active;
        };
        // Interval in milliseconds and whether the timer runs once the form is built; only the
        // music play-time timer starts stopped.
        const TTimerCase timers[] = {{"tmrDateTime", 1000, true},
                                     {"tmrCheckPlan", 333, true},
                                     {"tmrCheckPlaying", 333, true},
                                     {"tmrMusicPlayTime", 1000, false},
                                     {"tmrShutdown", 1000, true}};
        for (const TTimerCase &t : timers) {
            const QTimer *timer = Control<QTimer>(&frm, t.Timer);
            QCOMPARE(timer->interval(), t.Interval);
            QCOMPARE(timer->isActive(), t.Active);
        }
    }

    void clock()
    {
        TProgramFolder folder;
        // The form reads time from this clock, so the panel shows exactly what SetNow sets.
        TFixedClock fixed(QDateTime(QDate(2017, 5, 1), QTime(7, 5, 9)));
        TfrmMain frm(folder.Context(fixed));
        QVERIFY(ShowLoaded(frm));
        const TClockPanel *clock = Control<TClockPanel>(&frm, "pnlTime");
        // The real timer ticks the panel within a second or so.
        QTRY_COMPARE_WITH_TIMEOUT(clock->text(), QStringLiteral("2017年05月01日\n07:05:09"), 3000);
        fixed.SetNow(QDateTime(QDate(2017, 12, 31), QTime(23, 59, 59)));
        // Calling the slot directly updates the panel at once instead of waiting for the next real
        // tick.
        frm.tmrDateTimeTimer();
        QCOMPARE(clock->text(), QStringLiteral("2017年12月31日\n23:59:59"));
    }

    void gridColumns()
    {
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        // Each grid's object name with its expected columns; keeping a reference lets the loop
        // tell the log grid apart by address.
        const struct
        {
            const char *Grid;
            const QList<TColumnSpec> &Columns;
        } grids[] = {{"vstOnce", cPlanColumnSpecs},    {"vstDay", cPlanColumnSpecs},
                     {"vstWeek", cPlanColumnSpecs},    {"vstMonth", cPlanColumnSpecs},
                     {"vstPlaying", cPlanColumnSpecs}, {"vstHoliday", cHolidayColumnSpecs},
                     {"vstLog", cLogColumnSpecs}};
        for (const auto &g : grids) {
            const TGridView *grid = Control<TGridView>(&frm, g.Grid);
            TGridModel *model = grid->Model();
            // Each grid has its own adapter.
            QVERIFY2(frm.Adapter(g.Grid) && frm.Adapter(g.Grid)->Tree() == model, g.Grid);
            QCOMPARE(model->columnCount(), g.Columns.size());
            for (int c = 0; c < g.Columns.size(); ++c) {
                const QString where = grid->objectName() + " column " + QString::number(c);
                QVERIFY2(model->headerData(c, Qt::Horizontal).toString() == g.Columns[c].Caption,
                         qPrintable(where));
                // The log's date-times may grow to their text in the
                // machine's font.
                const bool grows = &g.Columns == &cLogColumnSpecs &&
                                   (c == LogCell::CreateTime || c == LogCell::StartTime);
                // Widths are checked only for visible columns, and the log's creation and
                // actual-start columns may be wider than the spec but not narrower.
                QVERIFY2(grid->header()->sectionSize(c) == g.Columns[c].Width ||
                             (grows && grid->header()->sectionSize(c) > g.Columns[c].Width) ||
                             !g.Columns[c].Visible,
                         qPrintable(where));
                QVERIFY2(grid->isColumnHidden(c) == !g.Columns[c].Visible, qPrintable(where));
            }
        }
        // Hidden columns still hold their cells.
        TVirtualTreeAdapter *once = frm.Adapter("vstOnce");
        once->AddRow(1);
        once->SetCell(1, 0, "17");
        once->SetCell(2, 0, "一次性定时播放");
        QCOMPARE(once->GetCell(1, 0), QStringLiteral("17"));
        const TGridModel *onceModel = Control<TGridView>(&frm, "vstOnce")->Model();
        QCOMPARE(onceModel->data(onceModel->index(0, 2)).toString(),
                 QStringLiteral("一次性定时播放"));
    }

    void listsReadAhead_data()
    {
        QTest::addColumn<bool>("writtenMeanwhile");
        QTest::newRow("as read") << false;
        QTest::newRow("a plan written meanwhile") << true;
    }
    // The lists are read as the database is opened, while the window is
    // built. A plan another program writes before the window shows them is
    // shown all the same.
    void listsReadAhead()
    {
        QFETCH(bool, writtenMeanwhile);
        TProgramFolder folder;
        // Builds an enabled daily plan with the given name, its begin time used as both begin and
        // end, playing one file with no date limits; the id is left empty.
        const auto plan = [](const QString &AName, const QString &ABegin) {
            return TPlan{"",     cPlanTypeDay, cStatusEnabled,           AName,    cPlayDateDaily,
                         ABegin, ABegin,       QStringLiteral("/m.mp3"), cNoLimit, cNoLimit};
        };
        // The key is passed as a function that returns the default key's bytes.
        const auto key = [] { return cDefaultDbKey.toUtf8(); };
        // A separate TDataStore writes the first plan before the form exists, as another program
        // would.
        QVERIFY(TDataStore(folder.DbFile(), key).Plans.AddPlan(plan("早铃", "07:00:00")));
        TfrmMain frm(folder.Context());
        // Time for the key and the reads, off this thread.
        QThread::msleep(500);
        if (writtenMeanwhile)
            QVERIFY(TDataStore(folder.DbFile(), key).Plans.AddPlan(plan("午铃", "12:00:00")));
        QVERIFY(ShowLoaded(frm));
        const TVirtualTreeAdapter *day = frm.Adapter("vstDay");
        QStringList names;
        for (int r = 0; r < day->RowCount(); ++r)
            names << day->GetCell(PlanCell::PlanName, r);
        // The day grid orders plans by begin time, so 07:00 comes before 12:00.
        const QStringList expected =
            writtenMeanwhile ? QStringList{"早铃", "午铃"} : QStringList{"早铃"};
        QCOMPARE(names, expected);
    }

    void layout()
    {
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        // The make-up workdays come last, after the tabs the window always had.
        const QStringList tabs{"【一次性定时播放(不排除节假日)】",
                               "【每天定时播放】",
                               "【每周定时播放】",
                               "【每月定时播放】",
                               "〖排除节假日〗",
                               "〖调休上班日〗"};
        const QTabWidget *pages = Control<QTabWidget>(&frm, "pgcPlan");
        // Exactly six pages, checked caption by caption in order.
        QCOMPARE(pages->count(), tabs.size());
        for (int i = 0; i < tabs.size(); ++i)
            QCOMPARE(pages->tabText(i), tabs[i]);
        // The make-up workday grid sits on the sixth page and the holiday grid on the fifth;
        // findChild returns the first grid found under each page.
        QCOMPARE(pages->widget(5)->findChild<TGridView *>(),
                 Control<TGridView>(&frm, "vstWorkday"));
        QCOMPARE(pages->widget(4)->findChild<TGridView *>(),
                 Control<TGridView>(&frm, "vstHoliday"));

        const auto title = [&](const char *ABox) {
            return Control<QGroupBox>(&frm, ABox)->title();
        };
        const auto text = [&](const char *ALabel) { return Control<QLabel>(&frm, ALabel)->text(); };
        QCOMPARE(title("gbTime"), QStringLiteral("当前时间"));
        QCOMPARE(title("gbPlay"), QStringLiteral("播放控制"));
        QCOMPARE(title("gbRemainingPlan"), QStringLiteral("当前计划－结束时间"));
        QCOMPARE(title("gbAllTime"), QStringLiteral("当前音乐－持续时间"));
        QCOMPARE(title("gbRemainingTime"), QStringLiteral("当前音乐－剩余时间"));
        // The titles use U+FF0D, the fullwidth hyphen-minus, between their halves; this pins that
        // character, so an ASCII hyphen fails.
        QVERIFY(title("gbAllTime").contains(QChar(0xFF0D)));
        // The three countdown labels start at 00:00:00.
        for (const char *label : {"lblRemainingPlan", "lblAllTime", "lblRemainingTime"})
            QCOMPARE(text(label), QStringLiteral("00:00:00"));
        QCOMPARE(Control<QPushButton>(&frm, "btnSetting")->text(), QStringLiteral("系统设置"));
        QCOMPARE(text("lblPlanTip"),
                 QStringLiteral("↓ 播放计划 (编辑: 请在列表框中点击鼠标右键或双击)"));
        QCOMPARE(text("lblPlayTip"),
                 QStringLiteral("↓ 正在执行的计划 (停止: 请在列表框中点击鼠标右键)"));
        QCOMPARE(text("lblLogTip"),
                 QStringLiteral("↓ 今天运行日志 (筛选: 请在列表框中点击鼠标右键)"));

        // Play, pause and stop carry Tag 1, 2 and 3 in that order, start disabled and show only an
        // icon, with no text.
        const char *buttons[] = {"btnPlay", "btnPause", "btnStop"};
        for (int i = 0; i < 3; ++i) {
            const QPushButton *button = Control<QPushButton>(&frm, buttons[i]);
            QCOMPARE(button->property("Tag").toInt(), i + 1);
            QVERIFY(!button->isEnabled());
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->text().isEmpty());
        }
        // Each channel's track bar with its label, caption and tooltip.
        const struct
        {
            const char *Bar;
            const char *Label;
            QString Caption;
            QString Hint;
        } channels[] = {{"trckbrLeft", "lblVolumeLeft", "左声道", "调整左声道"},
                        {"trckbrRight", "lblVolumeRight", "右声道", "调整右声道"}};
        for (const auto &ch : channels) {
            const QSlider *bar = Control<QSlider>(&frm, ch.Bar);
            // One byte per channel, 0 to 255; channelVolume shows how a value reaches the player.
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 255);
            QCOMPARE(bar->toolTip(), ch.Hint);
            QCOMPARE(text(ch.Label), ch.Caption);
        }
    }

    void menus()
    {
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        // The four plan menus share this list: separators as "-", items with images marked "*",
        // and the three "all" items without one.
        const QStringList planItems{"试听*", "-",     "添加*", "修改*",    "删除*",    "-",
                                    "启用*", "禁用*", "-",     "启用全部", "禁用全部", "删除全部"};
        const auto items = [&](const char *AMenu) {
            return MenuItems(Control<QMenu>(&frm, AMenu));
        };
        for (const char *menu : {"pmOnce", "pmDay", "pmWeek", "pmMonth"})
            QCOMPARE(items(menu), planItems);
        // The holidays' own items, then the import they share with the
        // make-up workdays.
        const QStringList holidayItems{
            "添加*",    "修改*",    "删除*",    "-", "启用*",           "禁用*",    "-",
            "启用全部", "禁用全部", "删除全部", "-", "从日历文件导入…", "订阅日历…"};
        // Holidays and make-up workdays show the same thirteen items, the two import entries last.
        QCOMPARE(items("pmHoliday"), holidayItems);
        QCOMPARE(items("pmWorkday"), holidayItems);
        // The playing grid's menu holds only the stop item.
        QCOMPARE(items("pmPlaying"), QStringList{"停止所选计划*"});
        QCOMPARE(items("pmLog"), (QStringList{"显示今天运行日志*", "显示全部运行日志*",
                                              "删除全部运行日志*", "-", "导出为CSV文件…"}));

        // The menu bar has exactly six top-level actions; only the second and sixth are checked
        // for their submenus.
        const QList<QAction *> top = Control<QMenuBar>(&frm, "mm1")->actions();
        QCOMPARE(top.size(), 6);
        QCOMPARE(top[0]->text(), QStringLiteral("官方网站"));
        QCOMPARE(top[1]->text(), QStringLiteral("联系客服"));
        QVERIFY(top[1]->menu());
        QCOMPARE(MenuItems(top[1]->menu()), (QStringList{"联系【旺旺客服】", "联系【QQ  客服】"}));
        QCOMPARE(top[2]->text(), QStringLiteral("创建桌面快捷方式"));
        QCOMPARE(top[3]->text(), QStringLiteral("某天的播放安排"));
        QCOMPARE(top[4]->text(), QStringLiteral("网络广播"));
        QCOMPARE(top[5]->text(), QStringLiteral("计划文件"));
        QCOMPARE(MenuItems(top[5]->menu()),
                 (QStringList{"导出全部计划和节假日…", "导入计划和节假日…"}));
    }

    // Status colours go by the whole text of a cell, in any column.
    void colours_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("expected");
        // A default QColor is invalid; colours() then expects the view's palette text colour,
        // meaning the cell is not coloured.
        const QColor normal; // the grid's own text colour
        // Enabled is green (0, 128, 0) and disabled red (255, 0, 0); in the queue, waiting is blue
        // (0, 0, 255) and playing green.
        QTest::newRow("plan enabled") << "vstOnce" << 3 << "已启用" << QColor(0, 128, 0);
        QTest::newRow("plan disabled") << "vstDay" << 3 << "已禁用" << QColor(255, 0, 0);
        QTest::newRow("plan named enabled") << "vstWeek" << 4 << "已启用" << QColor(0, 128, 0);
        QTest::newRow("plan waiting not coloured") << "vstMonth" << 3 << "等待播放" << normal;
        QTest::newRow("holiday disabled") << "vstHoliday" << 2 << "已禁用" << QColor(255, 0, 0);
        // The queue colours waiting and playing but not the enabled text that colours the plan
        // grids.
        QTest::newRow("queue waiting") << "vstPlaying" << 3 << "等待播放" << QColor(0, 0, 255);
        QTest::newRow("queue playing") << "vstPlaying" << 3 << "正在播放" << QColor(0, 128, 0);
        QTest::newRow("queue enabled not coloured") << "vstPlaying" << 4 << "已启用" << normal;
        QTest::newRow("log done not coloured") << "vstLog" << 4 << "成功完成" << normal;
        QTest::newRow("log stopped not coloured") << "vstLog" << 4 << "用户终止播放" << normal;
        // A trailing space is enough to break the whole-text match.
        QTest::newRow("near text not coloured") << "vstOnce" << 3 << "已启用 " << normal;
    }
    void colours()
    {
        QFETCH(QString, grid);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QColor, expected);
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        // Looked up by object name; QVERIFY stops this data row if no such grid exists.
        auto *view = frm.findChild<TGridView *>(grid);
        QVERIFY(view);
        // The row is added straight through the model, not through the adapter.
        view->Model()->AddRow(1);
        view->Model()->SetCell(column, 0, text);
        const QColor normalColor = view->palette().color(QPalette::Text);
        // TextColorAt gives the colour the cell at row 0 is drawn in.
        QCOMPARE(view->TextColorAt(0, column), expected.isValid() ? expected : normalColor);
    }

    // In these two grids the hot row takes a fixed green that RowColorAt must return, while other
    // rows have no colour.
    void hotRow()
    {
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        for (TGridView *view :
             {Control<TGridView>(&frm, "vstPlaying"), Control<TGridView>(&frm, "vstLog")}) {
            view->Model()->AddRow(3);
            // The pointer is aimed at the centre of row 1's column 4.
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
        TfrmMain frm(folder.Context());
        // The form's playback owns the player whose volume the bars drive.
        TAudioPlayer &player = frm.Playback()->Player();
        QSlider *left = Control<QSlider>(&frm, "trckbrLeft");
        QSlider *right = Control<QSlider>(&frm, "trckbrRight");
        // Both bars start at full, 255.
        QCOMPARE(left->value(), 255);
        QCOMPARE(right->value(), 255);
        // The left value sits in the low 16 bits and the right in the high 16, each as value ×
        // 256: 0x40008000 has 0x8000 low and 0x4000 high, so LoadChannelVolume sets left 128 and
        // right 64.
        player.WaveOutSetVolume(0x40008000u);
        frm.LoadChannelVolume();
        QCOMPARE(left->value(), 128);
        QCOMPARE(right->value(), 64);
        // Loading only reads: the player's volume is unchanged.
        QCOMPARE(player.WaveOutGetVolume(), 0x40008000u);
        player.WaveOutSetVolume(0xFFFFFFFFu);
        // Moving a bar rewrites only its own half: left 200 is 0xC8, so the low word becomes
        // 0xC800 and the high word stays 0xFFFF.
        left->setValue(200);
        QCOMPARE(player.WaveOutGetVolume(), 0xFFFFC800u);
        left->setValue(128);
        QCOMPARE(player.WaveOutGetVolume(), 0xFFFF8000u);
        // Right at 0 clears the high word and keeps left's 0x8000.
        right->setValue(0);
        QCOMPARE(player.WaveOutGetVolume(), 0x00008000u);
    }

    // The volumes, a column's width and the log pane's height set by the
    // user come back at the next start; entries that are no numbers, or
    // out of range, are left alone and the defaults are used.
    void keptAcrossRestart_data()
    {
        // config is written as the config file before the first start, empty for none; change says
        // whether the test moves the first window's controls; the other three are what the second
        // window must show.
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("nameWidth");
        // Values set through the first window's controls and saved when it closes.
        QTest::newRow("changed by the user") << QByteArray() << true << 100 << 30 << 222;
        // CRLF lines in sections; the day grid's list holds eleven widths, the fifth (plan name)
        // being 333.
        QTest::newRow("written by hand")
            << QByteArray("[Main]\r\nVolumeLeft=7\r\nVolumeRight=0\r\n[Layout]\r\n"
                          "Columns_vstDay=70,80,120,80,333,100,100,100,270,125,125\r\n")
            << false << 7 << 0 << 333;
        // "loud" is no number, 256 is above the bars' 255, two widths do not fit eleven columns,
        // and the splitter sizes are negative or not numbers, so the defaults apply: 255, 255 and
        // the plan name's 150.
        QTest::newRow("damaged entries")
            << QByteArray("[Main]\r\nVolumeLeft=loud\r\nVolumeRight=256\r\n[Layout]\r\n"
                          "Columns_vstDay=1,2\r\nSplitter_spltr2=-5,x\r\n")
            << false << 255 << 255 << 150;
    }
    void keptAcrossRestart()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, change);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, nameWidth);
        TProgramFolder folder;
        if (!config.isEmpty())
            folder.WriteConfig(config);
        int logHeight = 0;
        {
            // The first window lives in this block, so it is closed and destroyed before the
            // second one is built from the same folder.
            TfrmMain frm(folder.Context());
            frm.resize(1000, 900);
            QVERIFY(ShowLoaded(frm));
            QVERIFY(QTest::qWaitForWindowExposed(&frm));
            if (change) {
                Control<QSlider>(&frm, "trckbrLeft")->setValue(left);
                Control<QSlider>(&frm, "trckbrRight")->setValue(right);
                Control<TGridView>(&frm, "vstDay")
                    ->header()
                    ->resizeSection(PlanCell::PlanName, nameWidth);
                // Drag the handle between the plans and the log 40 px up.
                auto *splitter = Control<QSplitter>(&frm, "spltr2");
                // sizes() index 1 is the log pane below the handle; value() yields 0 if there is
                // none.
                const int before = splitter->sizes().value(1);
                // handle(1) is the handle between pane 0 and pane 1.
                QWidget *handle = splitter->handle(1);
                const QPoint middle = handle->rect().center();
                // Press, move and release on the handle drag it 40 pixels up, which makes the
                // lower pane 40 pixels taller.
                QTest::mousePress(handle, Qt::LeftButton, {}, middle);
                QTest::mouseMove(handle, middle - QPoint(0, 40));
                QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(0, 40));
                QCOMPARE(splitter->sizes().value(1), before + 40);
            }
            // Taken in every data row, changed or not, so the second window is compared with what
            // the first one ended with.
            logHeight = Control<QSplitter>(&frm, "spltr2")->sizes().value(1);
            // The queued Yes lets close() pass the confirmation question, so the window really
            // closes.
            TBoxAnswerer answerer;
            answerer.Queue(QMessageBox::Yes);
            QVERIFY(frm.close());
        }
        // Larger than the first window; the checks below read the restored state.
        TfrmMain frm(folder.Context());
        frm.resize(1100, 980);
        QVERIFY(ShowLoaded(frm));
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(Control<QSlider>(&frm, "trckbrLeft")->value(), left);
        QCOMPARE(Control<QSlider>(&frm, "trckbrRight")->value(), right);
        const quint32 volume = frm.Playback()->Player().WaveOutGetVolume();
        // Bits 8 to 15 hold the left bar's value and bits 24 to 31 the right's, as in
        // channelVolume.
        QCOMPARE(int((volume >> 8) & 0xFF), left);
        QCOMPARE(int((volume >> 24) & 0xFF), right);
        QCOMPARE(Control<TGridView>(&frm, "vstDay")->header()->sectionSize(PlanCell::PlanName),
                 nameWidth);
        // The log pane keeps its height in a taller window.
        QCOMPARE(Control<QSplitter>(&frm, "spltr2")->sizes().value(1), logHeight);
        // The config file is required to exist only when the user changed something.
        if (change)
            QVERIFY(QFile(folder.ConfigFile()).exists());
    }

    // On a 1366 x 768 screen (the window maximised under a panel) every
    // pane shows its header and at least four rows.
    void smallScreen()
    {
        TProgramFolder folder;
        TfrmMain frm(folder.Context());
        // 740 pixels of height, as a maximised window has on a 768-pixel screen under a panel.
        frm.resize(1366, 740);
        QVERIFY(ShowLoaded(frm));
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        for (const char *name : {"vstOnce", "vstPlaying", "vstLog"}) {
            const TGridView *grid = Control<TGridView>(&frm, name);
            QCOMPARE(grid->header()->height(), 30);
            // Four 30-pixel rows need at least 120 pixels of viewport; the message gives the
            // grid's name and its height.
            QVERIFY2(
                grid->viewport()->height() >= 4 * 30,
                qPrintable(QStringLiteral("%1: %2 px").arg(name).arg(grid->viewport()->height())));
        }
        // The log shows its date-times whole, and the proof of play stands
        // in view beside the plan's name without scrolling.
        const TGridView *log = Control<TGridView>(&frm, "vstLog");
        const QHeaderView *header = log->header();
        // Measured in the grid's own font, so the check follows the machine's font; the sections
        // must exceed the text by more than 6 pixels.
        const QFontMetrics metrics(log->font());
        QVERIFY(header->sectionSize(LogCell::CreateTime) >
                metrics.horizontalAdvance("2017-05-01 06:30:00") + 6);
        QVERIFY(header->sectionSize(LogCell::StartTime) >
                metrics.horizontalAdvance("2017-05-01 06:30:00.004") + 6);
        // Each of these columns must end within the viewport's width, so it shows without
        // scrolling; the message names the column by its caption.
        for (const int col :
             {LogCell::PlanName, LogCell::StartTime, LogCell::PlayedFor, LogCell::Late})
            QVERIFY2(header->sectionViewportPosition(col) + header->sectionSize(col) <=
                         log->viewport()->width(),
                     qPrintable(log->Model()->Column(col).Caption));
        // Actual start must sit right after plan name in visual order, though it comes much later
        // logically.
        QCOMPARE(header->visualIndex(LogCell::StartTime),
                 header->visualIndex(LogCell::PlanName) + 1);
    }

    // The side panel names the next plan due today, or says none is, and
    // the holiday that silences the repeating plans; a one-time plan whose
    // second went by unplayed reads as such in its grid.
    void nextPlanAcrossDays()
    {
        TProgramFolder folder;
        TFixedClock fixed(QDateTime(QDate(2017, 5, 1), QTime(7, 0, 0)));
        // Adds a plan with an empty status ending at 23:00:00; QVERIFY in the lambda fails the
        // test at the add that failed.
        const auto add = [](const QString &AType, const QString &AName, const QString &ADate,
                            const QString &ABegin) {
            QVERIFY(Store().Plans.AddPlan(TPlan{"", AType, "", AName, ADate, ABegin, "23:00:00",
                                                "/m.mp3", cNoLimit, cNoLimit}));
        };
        // A daily plan at 08:00, a one-time plan at 06:00 already past at 07:00, one at 10:00 the
        // same day, and one at 09:30 on the next day; the holiday covers the next two days.
        add(cPlanTypeDay, "早操", "每天", "08:00:00");
        add(cPlanTypeOnce, "过期", "2017-05-01", "06:00:00");
        add(cPlanTypeOnce, "今天", "2017-05-01", "10:00:00");
        add(cPlanTypeOnce, "考试铃", "2017-05-02", "09:30:00");
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "劳动节", "2017-05-02", "2017-05-03"}));
        TfrmMain frm(folder.Context(fixed));
        QVERIFY(ShowLoaded(frm));
        const QLabel *next = Control<QLabel>(&frm, "lblNextPlan");
        const TGridView *once = Control<TGridView>(&frm, "vstOnce");
        // Returns the status text the grid would display for the first row with the given name,
        // through OnDisplayText, rather than the stored cell.
        const auto shownStatus = [&](const QString &AName) {
            for (int row = 0; row < once->Model()->RowCount(); ++row)
                if (once->Model()->GetCell(PlanCell::PlanName, row) == AName)
                    return once->OnDisplayText(once, row, PlanCell::Status,
                                               once->Model()->GetCell(PlanCell::Status, row));
            return QStringLiteral("(not in the grid)");
        };
        // Appended under the next plan on holiday days: only one-time plans play today.
        const QString holiday = "\n今天是节假日【劳动节】，只播放一次性计划";
        struct TStep
        {
            QDateTime At;
            QString Next;
            QString Passed; // shown status of "过期"
            QString Today;  // shown status of "今天"
        };
        // First day: at 07:00 the daily plan is next, at 08:30 the 10:00 one-time plan, at 10:30
        // nothing. On the holidays daily plans are silenced, so only the 09:30 one-time plan
        // shows, then nothing. Afterwards the daily plan is next again; each one-time plan reads
        // expired once its second has passed.
        const TStep steps[] = {
            {At(QDate(2017, 5, 1), "07:00:00"), "08:00:00  早操", "已过期", "已启用"},
            {At(QDate(2017, 5, 1), "08:30:00"), "10:00:00  今天", "已过期", "已启用"},
            {At(QDate(2017, 5, 1), "10:30:00"), "今天没有要播放的计划", "已过期", "已过期"},
            {At(QDate(2017, 5, 2), "07:00:00"), "09:30:00  考试铃" + holiday, "已过期", "已过期"},
            {At(QDate(2017, 5, 3), "07:00:00"), "今天没有要播放的计划" + holiday, "已过期",
             "已过期"},
            {At(QDate(2017, 5, 4), "07:00:00"), "08:00:00  早操", "已过期", "已过期"},
        };
        for (const TStep &step : steps) {
            fixed.SetNow(step.At);
            // Called after each SetNow to refresh the label and the shown statuses.
            frm.ShowNextPlan();
            QCOMPARE(next->text(), step.Next);
            QCOMPARE(shownStatus("过期"), step.Passed);
            QCOMPARE(shownStatus("今天"), step.Today);
            // Stored as it was: display only.
            QCOMPARE(Store()
                         .Database
                         .Query(TSql().Add("select Status from tb_Plan where PlanName=?",
                                           QString("今天")))
                         ->FieldAsString("Status"),
                     cStatusEnabled);
        }
        // A plan added for today is shown at once.
        fixed.SetNow(At(QDate(2017, 5, 4), "08:30:00"));
        // 08:30 on the day after the holidays: the 08:00 plan is past and nothing else remains.
        frm.ShowNextPlan();
        QCOMPARE(next->text(), QStringLiteral("今天没有要播放的计划"));
        add(cPlanTypeDay, "午休", "每天", "12:00:00");
        // GetPlanList reloads the day grid from the database; ShowNextPlan then finds the new
        // 12:00 plan.
        frm.GetPlanList(frm.Adapter("vstDay"), cPlanTypeDay);
        frm.ShowNextPlan();
        QCOMPARE(next->text(), QStringLiteral("12:00:00  午休"));
    }

    // At show the grids come from the database: plans by kind, holidays,
    // one-time plans left waiting, today's log.
    void loadsAtShow()
    {
        TProgramFolder folder;
        TFixedClock fixed(QDateTime(QDate(2017, 5, 1), QTime(7, 0, 0)));
        // Each plan here has "x" as its play date, so only its type and status decide where it
        // appears.
        const auto add = [](const QString &AType, const QString &AName, const QString &ABegin) {
            QVERIFY(Store().Plans.AddPlan(TPlan{"", AType, "", AName, "x", ABegin, "23:00:00",
                                                "/m.mp3", cNoLimit, cNoLimit}));
        };
        // Added out of begin-time order; the day grid must still list "day early" first.
        add(cPlanTypeDay, "day late", "09:00:00");
        add(cPlanTypeDay, "day early", "08:00:00");
        add(cPlanTypeWeek, "week", "08:00:00");
        add(cPlanTypeOnce, "waiting", "06:00:00");
        // Marks the one-time plan, the fourth added, as waiting by its id, so it shows in the
        // playing queue and not in the once grid.
        QVERIFY(Store().Plans.SetPlanStatusById(cStatusWaiting, "4"));
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "h", "2017-10-01", "2017-10-07"}));
        // One log entry on the clock's day and one on the day before; at start the log shows only
        // today's.
        QVERIFY(Store().Log.AddLog("2017-05-01 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "logged", "", "", "", "", "", ""},
                                   cStatusDone));
        QVERIFY(Store().Log.AddLog("2017-04-30 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "old", "", "", "", "", "", ""},
                                   cStatusDone));

        TfrmMain frm(folder.Context(fixed));
        QVERIFY(ShowLoaded(frm));
        const TVirtualTreeAdapter *day = frm.Adapter("vstDay");
        const TVirtualTreeAdapter *log = frm.Adapter("vstLog");
        QCOMPARE(day->RowCount(), 2);
        QCOMPARE(day->GetCell(4, 0), QStringLiteral("day early"));
        // Column 0 numbers the rows from 1: "2" on the second row.
        QCOMPARE(day->GetCell(0, 1), QStringLiteral("2"));
        QCOMPARE(frm.Adapter("vstWeek")->RowCount(), 1);
        QCOMPARE(frm.Adapter("vstOnce")->RowCount(), 0);
        QCOMPARE(frm.Adapter("vstHoliday")->GetCell(3, 0), QStringLiteral("h"));
        QCOMPARE(frm.Adapter("vstPlaying")->GetCell(4, 0), QStringLiteral("waiting"));
        QCOMPARE(log->RowCount(), 1);
        QCOMPARE(log->GetCell(5, 0), QStringLiteral("logged"));
        // The first tab is current at start.
        QCOMPARE(Control<QTabWidget>(&frm, "pgcPlan")->currentIndex(), 0);

        // The log menu by its captions.
        const QLabel *tip = Control<QLabel>(&frm, "lblLogTip");
        // The log menu's actions in order: show today, show all, delete all, a separator, export.
        const QList<QAction *> items = Control<QMenu>(&frm, "pmLog")->actions();
        // Showing all brings back the entry from the day before: two rows.
        items[1]->trigger();
        QCOMPARE(tip->text(), QStringLiteral("↓ 全部运行日志 (筛选: 请在列表框中点击鼠标右键)"));
        QCOMPARE(log->RowCount(), 2);
        // Deleting the whole log asks first.
        TBoxAnswerer answerer;
        answerer.Queue(QMessageBox::Yes);
        // Delete all asks once; the queued Yes clears both grid and database, and the tip stays on
        // the all-log view.
        items[2]->trigger();
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(log->RowCount(), 0);
        QCOMPARE(tip->text(), QStringLiteral("↓ 全部运行日志 (筛选: 请在列表框中点击鼠标右键)"));
        // ShowLog(false, "") reads the stored log, which must be empty after the delete.
        QCOMPARE(int(Store().Log.ShowLog(false, "").size()), 0);
        items[0]->trigger();
        QCOMPARE(tip->text(), QStringLiteral("↓ 今天运行日志 (筛选: 请在列表框中点击鼠标右键)"));
    }

    // Without a database the window still comes up: one error box, empty
    // grids, and the clock goes on.
    void missingDatabaseAtShow()
    {
        // The folder is made with false, and the window is expected to report a failed database
        // open.
        TProgramFolder folder(false);
        // The answerer records each message box with its title and text.
        TBoxAnswerer answerer;
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        // The box may come some time after show, so this polls for up to 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, 5000);
        QVERIFY(answerer.Seen[0].Text.startsWith("Failed to open database"));
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("错误"));
        QCOMPARE(frm.Adapter("vstOnce")->RowCount(), 0);
        const TClockPanel *clock = Control<TClockPanel>(&frm, "pnlTime");
        const QString before = clock->text();
        // The clock text must change within 3 s, so the date-time timer still runs.
        QTRY_VERIFY_WITH_TIMEOUT(clock->text() != before, 3000);
        QVERIFY(frm.isVisible());
        // Still watching for the day to come: the shot is aimed.
        QVERIFY(frm.StartTimer()->AimedAt().isValid());
    }

    // The window paints before the lists are loaded, whether the database
    // is keyed (off the user-interface thread) after it appears or before,
    // and a plan due in the second the program started in plays, though the
    // plans were known only later.
    void paintsFirstMissesNoPlan_data()
    {
        // keyedFirst waits for the database to open before showing; neverPainted makes the filter
        // swallow every paint event.
        QTest::addColumn<bool>("keyedFirst");
        QTest::addColumn<bool>("neverPainted");
        QTest::newRow("shown at once") << false << false;
        QTest::newRow("keyed before it is shown") << true << false;
        // Started minimized, say: the lists do not wait for a paint.
        QTest::newRow("never painted") << true << true;
    }

    void paintsFirstMissesNoPlan()
    {
        QFETCH(bool, keyedFirst);
        QFETCH(bool, neverPainted);
        TProgramFolder folder;
        // A daily plan due at 08:00:00 that plays a 3 s test tone.
        QVERIFY(Store().Plans.AddPlan(
            TPlan{"", cPlanTypeDay, "", "bell", cPlayDateDaily, "08:00:00", "08:01:00",
                  QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3"), cNoLimit, cNoLimit}));
        const QDate day(2017, 5, 1);
        // Starts 200 ms into the plan's due second.
        TFixedClock fixed(QDateTime(day, QTime(8, 0, 0, 200)));
        TfrmMain frm(folder.Context(fixed));
        // An event filter on the form: it counts paint events, records at the first one whether
        // the form already shows its data, and swallows paints when Swallow is set.
        struct TFirstPaint : QObject
        {
            TfrmMain *Form = nullptr;
            int Paints = 0;
            bool DataThen = false;
            bool Swallow = false;
            bool eventFilter(QObject *, QEvent *AEvent) override
            {
                if (AEvent->type() != QEvent::Paint)
                    return false;
                // Paints++ == 0 holds only for the first paint event.
                if (Paints++ == 0)
                    DataThen = Form->DataShown();
                // Returning true keeps the paint from ever reaching the form.
                return Swallow;
            }
        } firstPaint;
        firstPaint.Form = &frm;
        firstPaint.Swallow = neverPainted;
        frm.installEventFilter(&firstPaint);
        // Moved past the due second before the window is shown, so the plans are known only after
        // their second went by; the bell must play all the same.
        fixed.SetNow(QDateTime(day, QTime(8, 0, 1, 300)));
        if (keyedFirst)
            QTRY_VERIFY_WITH_TIMEOUT(frm.DataOpenedYet(), 10000);
        QVERIFY(ShowLoaded(frm));
        // A paint arrived, even if swallowed, and at that moment no data was shown.
        QVERIFY(firstPaint.Paints > 0);
        QVERIFY(!firstPaint.DataThen);
        QCOMPARE(frm.Adapter("vstDay")->RowCount(), 1);
        const TVirtualTreeAdapter *queue = frm.Adapter("vstPlaying");
        // Up to 2 s for the bell to reach the queue's first row, where it must be playing.
        QTRY_COMPARE_WITH_TIMEOUT(queue->GetCell(PlanCell::PlanName, 0), QStringLiteral("bell"),
                                  2000);
        QCOMPARE(queue->GetCell(PlanCell::Status, 0), cStatusPlaying);
    }

    // With nothing due in the next minute the checks three times a second
    // rest and the clock's tick checks; a plan coming into the minute, a
    // grid changed or the clock set forward onto a due second is found.
    void checksRestWhenNothingIsDue()
    {
        TProgramFolder folder;
        const QString music = QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3");
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "bell", cPlayDateDaily,
                                            "08:05:00", "08:06:00", music, cNoLimit, cNoLimit}));
        const QDate day(2017, 5, 1);
        // 08:00, five minutes before the bell.
        TFixedClock fixed(QDateTime(day, QTime(8, 0, 0)));
        TfrmMain frm(folder.Context(fixed));
        QVERIFY(ShowLoaded(frm));
        QTimer *check = Control<QTimer>(&frm, "tmrCheckPlan");
        QTimer *playing = Control<QTimer>(&frm, "tmrCheckPlaying");
        QTimer *clock = Control<QTimer>(&frm, "tmrDateTime");
        // With over a minute to go, both fast timers stop within 2 s while the one-second clock
        // keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(!check->isActive() && !playing->isActive(), 2000);
        QVERIFY(clock->isActive());
        // Within the minute: back at the next tick of the clock.
        fixed.SetNow(QDateTime(day, QTime(8, 4, 10)));
        // At 08:04:10 the bell is 50 s away, inside the minute, so the next clock tick restarts
        // both.
        QTRY_VERIFY_WITH_TIMEOUT(check->isActive() && playing->isActive(), 2500);
        // Back at 08:00, the check slot is called directly: nothing is due within the minute, so
        // the check timer stops again.
        fixed.SetNow(QDateTime(day, QTime(8, 0, 0)));
        frm.tmrCheckPlanTimer();
        QVERIFY(!check->isActive());
        // A plan added while they rest is looked at at once, without the
        // clock's tick.
        clock->stop();
        // A plan at 08:00:30, 30 s from the clock's time.
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "soon", cPlayDateDaily,
                                            "08:00:30", "08:01:00", music, cNoLimit, cNoLimit}));
        // Reloading the day grid wakes the checks even though the clock timer is stopped.
        frm.GetPlanList(frm.Adapter("vstDay"), cPlanTypeDay);
        QTRY_VERIFY_WITH_TIMEOUT(check->isActive(), 500);
        // The start timer is aimed 3 s ahead of the 08:00:30 plan: 08:00:27.
        QCOMPARE(frm.StartTimer()->AimedAt(), QDateTime(day, QTime(8, 0, 27)));
        // The clock set forward onto a due second while they rest: the
        // clock's tick plays it.
        fixed.SetNow(QDateTime(day, QTime(8, 2, 0)));
        // At 08:02 the new plan has passed and the bell is 3 minutes away, so the check rests
        // again.
        frm.tmrCheckPlanTimer();
        QVERIFY(!check->isActive());
        clock->start();
        // Exactly 08:05:00, the bell's due second, while the checks rest: the restarted clock's
        // tick must start it.
        fixed.SetNow(QDateTime(day, QTime(8, 5, 0)));
        const TVirtualTreeAdapter *queue = frm.Adapter("vstPlaying");
        QTRY_VERIFY_WITH_TIMEOUT(
            queue->RowCount() == 1 && queue->GetCell(PlanCell::Status, 0) == cStatusPlaying, 2500);
        QCOMPARE(queue->GetCell(PlanCell::PlanName, 0), QStringLiteral("bell"));
        // Once the bell plays, the check timer runs again.
        QVERIFY(check->isActive());
    }

    // With the real timers: a plan whose file cannot be played is logged as
    // failed and reported in one box, and the plan behind it plays.
    void unplayableFileThroughTheTimers()
    {
        TProgramFolder folder;
        // Due two seconds after the real time, since this test runs on the real clock and timers.
        const QDateTime due = QDateTime::currentDateTime().addSecs(2);
        const QString begin = due.time().toString("HH:mm:ss");
        const QString end = due.addSecs(60).time().toString("HH:mm:ss");
        // Skipped when the due second or the end passes midnight, where the end compared as
        // HH:mm:ss text comes before the begin.
        if (due.date() != QDate::currentDate() || end < begin)
            QSKIP("too close to midnight");
        const QString date = due.date().toString("yyyy-MM-dd");
        // A one-time plan playing missing.mp3 in the folder, which the test expects to fail.
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeOnce, "", "broken", date, begin, end,
                                            folder.Path() + "/missing.mp3", cNoLimit, cNoLimit}));
        // A daily plan due in the same second, playing the 3 s tone.
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "fine", cPlayDateDaily, begin,
                                            end, QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3"),
                                            cNoLimit, cNoLimit}));
        TBoxAnswerer answerer;
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        const TVirtualTreeAdapter *playing = frm.Adapter("vstPlaying");
        // Up to 8 s for the playable plan to reach the queue's first row and play.
        QTRY_VERIFY_WITH_TIMEOUT(playing->GetCell(PlanCell::Status, 0) == cStatusPlaying &&
                                     playing->GetCell(PlanCell::PlanName, 0) == "fine",
                                 8000);
        // One box within 3 s, and still only one a second later, so the failure is reported once.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.Seen.size(), 1, 3000);
        QTest::qWait(1000);
        QCOMPARE(answerer.Seen.size(), 1);
        const TVirtualTreeAdapter *log = frm.Adapter("vstLog");
        // The newest log row is the failed plan.
        QCOMPARE(log->GetCell(LogCell::Status, 0), QStringLiteral("播放失败"));
        QCOMPARE(log->GetCell(LogCell::PlanName, 0), QStringLiteral("broken"));
        // The player runs: pause is enabled, the remaining-plan label shows the plan's end, and
        // the duration label reads 00:00:03 for the tone.
        QVERIFY(Control<QPushButton>(&frm, "btnPause")->isEnabled());
        QCOMPARE(Control<QLabel>(&frm, "lblRemainingPlan")->text(), end);
        QVERIFY(Control<QLabel>(&frm, "lblAllTime")->text() == "00:00:03");
    }

    // No keeps the window and its timers going; Yes closes it without
    // writing anything into the program folder.
    void closeQuestion()
    {
        TProgramFolder folder;
        // Taken before the window exists, to compare after it has closed.
        const QStringList before = Snapshot(folder.DataPath());
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        TBoxAnswerer answerer;
        // Answering No makes close() return false and leaves the window shown.
        answerer.Queue(QMessageBox::No);
        QVERIFY(!frm.close());
        QVERIFY(frm.isVisible());
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("确认"));
        QCOMPARE(answerer.Seen[0].Text,
                 QStringLiteral("是否要关闭软件？\n\n选择【是】关闭软件，选择【否】取消操作"));
        // Each of these timers still runs after the refused close.
        for (const char *timer : {"tmrDateTime", "tmrCheckPlan", "tmrShutdown"})
            QVERIFY2(Control<QTimer>(&frm, timer)->isActive(), timer);

        answerer.Queue(QMessageBox::Yes);
        // Answering Yes closes and hides the window; the second question is the second box seen.
        QVERIFY(frm.close());
        QVERIFY(!frm.isVisible());
        QCOMPARE(answerer.Seen.size(), 2);
        // No file in the data folder was added, removed or changed by running and closing.
        QCOMPARE(Snapshot(folder.DataPath()), before);
    }
};

int main(int argc, char *argv[])
{
    // The program's own application object runs these tests too.
    TApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MainWindow.moc"
