#include "gui/ufrmMain.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/PlanRecords.h"
#include "engine/Playback.h"
#include "engine/PowerSchedule.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/WriteQueue.h"
#include "gui/Addresses.h"
#include "gui/AppInfo.h"
#include "gui/ClockPanel.h"
#include "gui/GridView.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditHoliday.h"
#include "gui/ufrmEditPlans.h"
#include "gui/ufrmSetting.h"
#include "platform/AppFolder.h"
#include "platform/AudioPlayer.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSessionManager>
#include <QShowEvent>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString cCaptionTime = QStringLiteral("当前时间");
// What the clock panel shows until its first tick.
const QString cClockPlaceholder = QStringLiteral("2015年03月18日\n08:08:08");
const QString cCaptionPlay = QStringLiteral("播放控制");
const QString cCaptionVolumeLeft = QStringLiteral("左声道");
const QString cCaptionVolumeRight = QStringLiteral("右声道");
const QString cHintVolumeLeft = QStringLiteral("调整左声道");
const QString cHintVolumeRight = QStringLiteral("调整右声道");
const QString cCaptionRemainingPlan = QStringLiteral("当前计划－结束时间");
const QString cCaptionAllTime = QStringLiteral("当前音乐－持续时间");
const QString cCaptionRemainingTime = QStringLiteral("当前音乐－剩余时间");
const QString cCaptionSetting = QStringLiteral("系统设置");
const QString cPlanTip = QStringLiteral("↓ 播放计划 (编辑: 请在列表框中点击鼠标右键或双击)");
const QString cPlayTip = QStringLiteral("↓ 正在执行的计划 (停止: 请在列表框中点击鼠标右键)");
const QString cTabOnce = QStringLiteral("【一次性定时播放(不排除节假日)】");
const QString cTabDay = QStringLiteral("【每天定时播放】");
const QString cTabWeek = QStringLiteral("【每周定时播放】");
const QString cTabMonth = QStringLiteral("【每月定时播放】");
const QString cTabHoliday = QStringLiteral("〖排除节假日〗");
// The end of the questions before deleting all plans or holidays.
const QString cAskDeleteTail =
    QStringLiteral("删除后不能恢复！\r\r选择【是】继续删除，选择【否】取消操作。");
// The holiday editor's kind in its captions.
const QString cHolidayKind = QStringLiteral("排除节假日");

// Fonts are given in pixels.
QFont PixelFont(const QString &AFamily, int APixels, bool ABold = false)
{
    QFont font(AFamily);
    font.setPixelSize(APixels);
    font.setBold(ABold);
    return font;
}

QLabel *TipLabel(const QString &AName, const QString &AText, QWidget *AParent)
{
    auto *label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    label->setFont(PixelFont(QStringLiteral("Tahoma"), 18, true));
    label->setStyleSheet(QStringLiteral("color: black;"));
    return label;
}

// A group box with one big centred "00:00:00" label.
QGroupBox *TimeBox(const QString &AName, const QString &ACaption, const QString &ALabelName,
                   QLabel *&ALabel, QWidget *AParent)
{
    auto *box = new QGroupBox(ACaption, AParent);
    box->setObjectName(AName);
    box->setFixedHeight(75);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 2);
    ALabel = new QLabel(cTimeZero, box);
    ALabel->setObjectName(ALabelName);
    ALabel->setAlignment(Qt::AlignCenter);
    ALabel->setFont(PixelFont(QStringLiteral("Times New Roman"), 40, true));
    ALabel->setStyleSheet(QStringLiteral("color: black;"));
    layout->addWidget(ALabel);
    return box;
}

// A widget that a grid fills with 4 px margins.
QWidget *GridHolder(const QString &AName, TGridView *&AGrid, const QString &AGridName,
                    QWidget *AParent)
{
    auto *holder = new QWidget(AParent);
    holder->setObjectName(AName);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 4, 4, 4);
    AGrid = new TGridView(holder);
    AGrid->setObjectName(AGridName);
    layout->addWidget(AGrid);
    return holder;
}

// A panel with its tip label on top and a grid below.
QWidget *TipPanel(const QString &AName, QLabel *&ATip, const QString &ATipName,
                  const QString &ATipText, TGridView *&AGrid, const QString &AGridName,
                  QWidget *AParent)
{
    auto *panel = new QWidget(AParent);
    panel->setObjectName(AName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    ATip = TipLabel(ATipName, ATipText, panel);
    layout->addWidget(ATip);
    layout->addWidget(GridHolder(AName + QStringLiteral("Grid"), AGrid, AGridName, panel), 1);
    return panel;
}

} // namespace

TfrmMain::TfrmMain(QWidget *AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    SetNoticeParent(this);
    // Errors met while the program starts are shown with the window.
    RunUnattended([this] { FormCreate(); });
    // Logging off or shutting the desktop down asks the same question.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &AManager) {
        if (!AManager.allowsInteraction())
            return;
        bool canClose = true;
        RunGuarded([&] { FormCloseQuery(canClose); });
        AManager.release();
        if (!canClose)
            AManager.cancel();
    });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateControls()
{
    setFont(PixelFont(QStringLiteral("Tahoma"), 16));
    setWindowIcon(ProgramIcon());
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(5, 0, 5, 5);
    layout->setSpacing(4);
    layout->addWidget(CreateSidePanel());
    layout->addWidget(CreateMainGroup(), 1);
    setCentralWidget(central);
    resize(1085, 715);
    CreateMenus();

    tmrDateTime =
        CreateTimer(QStringLiteral("tmrDateTime"), 1000, true, &TfrmMain::tmrDateTimeTimer);
    tmrCheckPlan =
        CreateTimer(QStringLiteral("tmrCheckPlan"), 333, true, &TfrmMain::tmrCheckPlanTimer);
    tmrCheckPlaying =
        CreateTimer(QStringLiteral("tmrCheckPlaying"), 333, true, &TfrmMain::tmrCheckPlayingTimer);
    tmrShutdown =
        CreateTimer(QStringLiteral("tmrShutdown"), 1000, true, &TfrmMain::tmrShutdownTimer);
    pgcPlan->setFocus();
}

QWidget *TfrmMain::CreateSidePanel()
{
    grpSide = new QGroupBox(this);
    grpSide->setObjectName(QStringLiteral("grpSide"));
    grpSide->setFixedWidth(219);
    auto *side = new QVBoxLayout(grpSide);
    side->setContentsMargins(6, 6, 6, 6);
    side->setSpacing(0);

    gbTime = new QGroupBox(cCaptionTime, grpSide);
    gbTime->setObjectName(QStringLiteral("gbTime"));
    gbTime->setFixedHeight(104);
    auto *timeLayout = new QVBoxLayout(gbTime);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    pnlTime = new TClockPanel(cClockPlaceholder, gbTime);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    // Smaller than the design size, so the date fits the panel with the
    // wider glyphs of the CJK fallback font.
    pnlTime->setFont(PixelFont(QStringLiteral("Times New Roman"), 21, true));
    // A fixed size: the text changes every second, the layout need not.
    pnlTime->setFixedSize(205, 78);
    timeLayout->addWidget(pnlTime, 0, Qt::AlignCenter);
    side->addWidget(gbTime);
    side->addSpacing(24);

    gbPlay = new QGroupBox(cCaptionPlay, grpSide);
    gbPlay->setObjectName(QStringLiteral("gbPlay"));
    gbPlay->setFixedHeight(186);
    gbPlay->setStyleSheet(
        QStringLiteral("QGroupBox#gbPlay { background-color: rgb(240, 240, 240); }"));
    auto *playLayout = new QVBoxLayout(gbPlay);
    playLayout->setContentsMargins(2, 2, 2, 2);
    grdpnlPlayControl = new QWidget(gbPlay);
    grdpnlPlayControl->setObjectName(QStringLiteral("grdpnlPlayControl"));
    grdpnlPlayControl->setFixedHeight(66);
    auto *buttons = new QGridLayout(grdpnlPlayControl);
    buttons->setContentsMargins(0, 0, 0, 0);
    const QList<QIcon> &playImages = PlayImages();
    QPushButton **playButtons[] = {&btnPlay, &btnPause, &btnStop};
    const char *playNames[] = {"btnPlay", "btnPause", "btnStop"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(grdpnlPlayControl);
        button->setObjectName(QString::fromLatin1(playNames[i]));
        button->setProperty("Tag", i + 1);
        button->setIcon(playImages.at(i));
        button->setIconSize(QSize(50, 50));
        button->setEnabled(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(button, &QPushButton::clicked, this,
                [this, button] { RunGuarded([this, button] { btnPlayClick(button); }); });
        buttons->addWidget(button, 0, i);
        *playButtons[i] = button;
    }
    playLayout->addWidget(grdpnlPlayControl);

    grdpnlVolume = new QWidget(gbPlay);
    grdpnlVolume->setObjectName(QStringLiteral("grdpnlVolume"));
    auto *volume = new QGridLayout(grdpnlVolume);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setColumnMinimumWidth(0, 50);
    volume->setColumnStretch(1, 1);
    struct TChannel
    {
        QLabel **Label;
        QSlider **Bar;
        const char *LabelName;
        const char *BarName;
        QString Caption;
        QString Hint;
        void (TfrmMain::*Handler)();
    };
    const TChannel channels[] = {
        {&lblVolumeLeft, &trckbrLeft, "lblVolumeLeft", "trckbrLeft", cCaptionVolumeLeft,
         cHintVolumeLeft, &TfrmMain::trckbrLeftChange},
        {&lblVolumeRight, &trckbrRight, "lblVolumeRight", "trckbrRight", cCaptionVolumeRight,
         cHintVolumeRight, &TfrmMain::trckbrRightChange},
    };
    for (int row = 0; row < 2; ++row) {
        const TChannel &ch = channels[row];
        auto *label = new QLabel(ch.Caption, grdpnlVolume);
        label->setObjectName(QString::fromLatin1(ch.LabelName));
        label->setAlignment(Qt::AlignCenter);
        label->setFont(PixelFont(QStringLiteral("Tahoma"), 13));
        label->setStyleSheet(QStringLiteral("color: black;"));
        auto *bar = new QSlider(Qt::Horizontal, grdpnlVolume);
        bar->setObjectName(QString::fromLatin1(ch.BarName));
        bar->setRange(0, 255);
        bar->setToolTip(ch.Hint);
        const auto handler = ch.Handler;
        connect(bar, &QSlider::valueChanged, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        volume->addWidget(label, row, 0);
        volume->addWidget(bar, row, 1);
        *ch.Label = label;
        *ch.Bar = bar;
    }
    playLayout->addWidget(grdpnlVolume, 1);
    side->addWidget(gbPlay);
    side->addSpacing(24);

    gbRemainingPlan = TimeBox(QStringLiteral("gbRemainingPlan"), cCaptionRemainingPlan,
                              QStringLiteral("lblRemainingPlan"), lblRemainingPlan, grpSide);
    side->addWidget(gbRemainingPlan);
    side->addSpacing(12);
    gbAllTime = TimeBox(QStringLiteral("gbAllTime"), cCaptionAllTime, QStringLiteral("lblAllTime"),
                        lblAllTime, grpSide);
    side->addWidget(gbAllTime);
    side->addSpacing(12);
    gbRemainingTime = TimeBox(QStringLiteral("gbRemainingTime"), cCaptionRemainingTime,
                              QStringLiteral("lblRemainingTime"), lblRemainingTime, grpSide);
    side->addWidget(gbRemainingTime);
    side->addStretch(1);

    btnSetting = new QPushButton(PopMenuImages().at(7), cCaptionSetting, grpSide);
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    btnSetting->setFixedHeight(42);
    btnSetting->setIconSize(QSize(32, 32));
    connect(btnSetting, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSettingClick(); }); });
    side->addWidget(btnSetting);
    side->addSpacing(6);
    return grpSide;
}

QWidget *TfrmMain::CreateMainGroup()
{
    grpMain = new QGroupBox(this);
    grpMain->setObjectName(QStringLiteral("grpMain"));
    auto *layout = new QVBoxLayout(grpMain);
    layout->setContentsMargins(4, 4, 4, 4);

    spltr2 = new QSplitter(Qt::Vertical, grpMain);
    spltr2->setObjectName(QStringLiteral("spltr2"));
    spltr1 = new QSplitter(Qt::Vertical, spltr2);
    spltr1->setObjectName(QStringLiteral("spltr1"));
    for (QSplitter *splitter : {spltr1, spltr2}) {
        splitter->setHandleWidth(10);
        splitter->setChildrenCollapsible(false);
    }

    pnlPlan = new QWidget(spltr1);
    pnlPlan->setObjectName(QStringLiteral("pnlPlan"));
    auto *planLayout = new QVBoxLayout(pnlPlan);
    planLayout->setContentsMargins(0, 0, 0, 0);
    lblPlanTip = TipLabel(QStringLiteral("lblPlanTip"), cPlanTip, pnlPlan);
    planLayout->addWidget(lblPlanTip);
    pgcPlan = new QTabWidget(pnlPlan);
    pgcPlan->setObjectName(QStringLiteral("pgcPlan"));
    pgcPlan->setFont(PixelFont(QStringLiteral("Tahoma"), 17));
    struct TSheet
    {
        QWidget **Sheet;
        TGridView **Grid;
        const char *SheetName;
        const char *GridName;
        QString Caption;
    };
    const TSheet sheets[] = {
        {&tbshtOnce, &vstOnce, "tbshtOnce", "vstOnce", cTabOnce},
        {&tbshtDay, &vstDay, "tbshtDay", "vstDay", cTabDay},
        {&tbshtWeek, &vstWeek, "tbshtWeek", "vstWeek", cTabWeek},
        {&tbshtMonth, &vstMonth, "tbshtMonth", "vstMonth", cTabMonth},
        {&tbshtHoliday, &vstHoliday, "tbshtHoliday", "vstHoliday", cTabHoliday},
    };
    for (const TSheet &sheet : sheets) {
        *sheet.Sheet = GridHolder(QString::fromLatin1(sheet.SheetName), *sheet.Grid,
                                  QString::fromLatin1(sheet.GridName), pgcPlan);
        pgcPlan->addTab(*sheet.Sheet, sheet.Caption);
    }
    planLayout->addWidget(pgcPlan, 1);

    pnlPlay = TipPanel(QStringLiteral("pnlPlay"), lblPlayTip, QStringLiteral("lblPlayTip"),
                       cPlayTip, vstPlaying, QStringLiteral("vstPlaying"), spltr1);
    pnlLog = TipPanel(QStringLiteral("pnlLog"), lblLogTip, QStringLiteral("lblLogTip"),
                      cLogTipToday, vstLog, QStringLiteral("vstLog"), spltr2);

    spltr1->addWidget(pnlPlan);
    spltr1->addWidget(pnlPlay);
    spltr1->setStretchFactor(1, 1);
    spltr1->setSizes({298, 200});
    spltr2->addWidget(spltr1);
    spltr2->addWidget(pnlLog);
    spltr2->setStretchFactor(0, 1);
    spltr2->setSizes({500, 132});
    layout->addWidget(spltr2);

    // Painting of the grids: status colours and the row under the pointer.
    for (TGridView *grid : {vstOnce, vstDay, vstWeek, vstMonth, vstHoliday})
        grid->OnDrawText = &TfrmMain::vstOnceDrawText;
    for (TGridView *grid : {vstPlaying, vstLog})
        grid->OnDrawText = &TfrmMain::vstPlayingDrawText;
    for (TGridView *grid : {vstOnce, vstDay, vstWeek, vstMonth, vstHoliday, vstPlaying, vstLog})
        grid->OnBeforeItemErase = &TfrmMain::vstOnceBeforeItemErase;
    // The weekly grid repaints only the rows whose highlight changed.
    vstWeek->InvalidateOnMouseMove = false;
    return grpMain;
}

QMenu *TfrmMain::CreateMenu(const QString &AName, TGridView *AGrid,
                            void (TfrmMain::*AHandler)(QAction *))
{
    auto *menu = new QMenu(this);
    menu->setObjectName(AName);
    connect(menu, &QMenu::triggered, this, [this, AHandler](QAction *AAction) {
        RunGuarded([this, AHandler, AAction] { (this->*AHandler)(AAction); });
    });
    connect(AGrid, &QWidget::customContextMenuRequested, menu, [menu, AGrid](const QPoint &APos) {
        menu->popup(AGrid->viewport()->mapToGlobal(APos));
    });
    return menu;
}

namespace {

// The items the plan menus and the holiday menu share, from "添加" on.
void AddEditItems(QMenu *AMenu)
{
    const QList<QIcon> &images = PopMenuImages();
    AMenu->addAction(images.at(1), cMniAdd);
    AMenu->addAction(images.at(2), cMniEdit);
    AMenu->addAction(images.at(3), cMniDelete);
    AMenu->addSeparator();
    AMenu->addAction(images.at(4), cMniEnable);
    AMenu->addAction(images.at(5), cMniDisable);
    AMenu->addSeparator();
    AMenu->addAction(cMniEnableAll);
    AMenu->addAction(cMniDisableAll);
    AMenu->addAction(cMniDeleteAll);
}

} // namespace

QMenu *TfrmMain::CreatePlanMenu(const QString &AName, TGridView *AGrid,
                                void (TfrmMain::*AHandler)(QAction *))
{
    QMenu *menu = CreateMenu(AName, AGrid, AHandler);
    menu->addAction(PopMenuImages().at(0), cMniListen);
    menu->addSeparator();
    AddEditItems(menu);
    return menu;
}

void TfrmMain::CreateMenus()
{
    const QList<QIcon> &images = PopMenuImages();
    pmOnce = CreatePlanMenu(QStringLiteral("pmOnce"), vstOnce, &TfrmMain::mniOnceClick);
    pmDay = CreatePlanMenu(QStringLiteral("pmDay"), vstDay, &TfrmMain::mniDayClick);
    pmWeek = CreatePlanMenu(QStringLiteral("pmWeek"), vstWeek, &TfrmMain::mniWeekClick);
    pmMonth = CreatePlanMenu(QStringLiteral("pmMonth"), vstMonth, &TfrmMain::mniMonthClick);

    pmHoliday = CreateMenu(QStringLiteral("pmHoliday"), vstHoliday, &TfrmMain::mniHolidayClick);
    AddEditItems(pmHoliday);

    pmPlaying =
        CreateMenu(QStringLiteral("pmPlaying"), vstPlaying, &TfrmMain::mniStopThisPlanClick);
    pmPlaying->addAction(images.at(5), cMniStopThisPlan)
        ->setObjectName(QStringLiteral("mniStopThisPlan"));

    pmLog = CreateMenu(QStringLiteral("pmLog"), vstLog, &TfrmMain::mniLogClick);
    pmLog->addAction(images.at(4), cMniShowTodayLog);
    pmLog->addAction(images.at(4), cMniShowAllLog);
    pmLog->addAction(images.at(3), cMniDeleteAllLog);

    mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));
    mm1->addAction(cMniWebSite);
    QMenu *contact = mm1->addMenu(cMniContact);
    contact->addAction(cMniContactWangWang);
    contact->addAction(cMniContactQQ);
    mm1->addAction(cMniCreateShortcut);
    connect(mm1, &QMenuBar::triggered, this,
            [this](QAction *AAction) { RunGuarded([this, AAction] { mniMenuClick(AAction); }); });
}

QTimer *TfrmMain::CreateTimer(const QString &AName, int AInterval, bool AEnabled,
                              void (TfrmMain::*AHandler)())
{
    auto *timer = new QTimer(this);
    timer->setObjectName(AName);
    timer->setInterval(AInterval);
    // The inner handler refers to the captures, small enough to need no heap
    // copy on every tick.
    // A timer's handler never waits for a person: its errors are posted.
    connect(timer, &QTimer::timeout, this,
            [this, AHandler] { RunUnattended([&] { (this->*AHandler)(); }); });
    if (AEnabled)
        timer->start();
    return timer;
}

void TfrmMain::FormCreate()
{
    GetDateTimeFormat();
    if (FPrevShortDate != cFmtDate || FPrevTimeFormat != cFmtTime)
        SetDateTimeFormat();
    setWindowTitle(cProductTitle + ' ' + cVersionText);

    auto adapter = [this](TGridView *AGrid) {
        FAdapters.push_back(std::make_unique<TVirtualTreeAdapter>(AGrid->Model(), true));
        return FAdapters.back().get();
    };
    FVSTOnce = adapter(vstOnce);
    FVSTDay = adapter(vstDay);
    FVSTWeek = adapter(vstWeek);
    FVSTMonth = adapter(vstMonth);
    FVSTHoliday = adapter(vstHoliday);
    FVSTPlaying = adapter(vstPlaying);
    FVSTLog = adapter(vstLog);

    CreateEngine();

    InitPlanGrid(vstOnce, FVSTOnce);
    InitPlanGrid(vstDay, FVSTDay);
    InitPlanGrid(vstWeek, FVSTWeek);
    InitPlanGrid(vstMonth, FVSTMonth);
    InitPlanGrid(vstPlaying, FVSTPlaying);
    InitHolidayGrid();
    InitLogGrid(vstLog, FVSTLog);
    LoadChannelVolume();
}

void TfrmMain::CreateEngine()
{
    // One connection for the run, held by the table owners; a statement
    // that fails is shown in a box.
    FStore = std::make_unique<TDataStore>();
    FStore->Database.OnError = ShowPlainMessage;
    FSchedule = new TScheduler({FVSTOnce, FVSTDay, FVSTWeek, FVSTMonth, FVSTHoliday, FVSTPlaying},
                               *FStore, this);
    FSchedule->ProcessMessages = [] {
        // What runs here may be the user's own clicks, whose boxes wait.
        const TAttendedScope attended;
        QCoreApplication::processEvents();
    };
    FSchedule->OnError = [](const QString &AMsg) { PostNotice(cNoticeError, cCaptionError, AMsg); };
    FWrites = new TWriteQueue(FStore->Database, this);
    FWrites->OnError = [](const QString &AMsg) { PostNotice(cNoticeData, cProductTitle, AMsg); };
    FSchedule->Writes = FWrites;
    FRunLog = new TRunLog(FVSTLog, *FStore, this);
    FRunLog->Writes = FWrites;
    // Once the kept writes are in, the grids show them.
    connect(FWrites, &TWriteQueue::Flushed, this, [this] {
        RunUnattended([this] {
            GetPlanList(FVSTOnce, cPlanTypeOnce);
            ShowLog(true);
        });
    });
    connect(FRunLog, &TRunLog::LogTipChanged, lblLogTip, &QLabel::setText);
    FPlayback = new TPlayback(FVSTPlaying, FSchedule, FRunLog, this);
    FPlayback->OnError = [](const QString &AMsg) { PostNotice(cNoticePlay, cCaptionError, AMsg); };
    tmrMusicPlayTime = FPlayback->tmrMusicPlayTime;
    connect(tmrMusicPlayTime, &QTimer::timeout, this,
            [this] { RunUnattended([this] { tmrMusicPlayTimeTimer(); }); });
    connect(FPlayback, &TPlayback::DisplayChanged, this, &TfrmMain::ShowPlayback);
    FPowerSchedule = new TPowerSchedule(this);
    FPowerSchedule->AskConfirm = AskConfirmLater;
}

void TfrmMain::ShowPlayback()
{
    lblRemainingPlan->setText(FPlayback->RemainingPlan());
    lblAllTime->setText(FPlayback->AllTime());
    lblRemainingTime->setText(FPlayback->RemainingTime());
    btnPlay->setEnabled(FPlayback->PlayEnabled());
    btnPause->setEnabled(FPlayback->PauseEnabled());
    btnStop->setEnabled(FPlayback->StopEnabled());
}

void TfrmMain::FormShow()
{
    // Each list on its own: a database that cannot be read leaves its grids
    // empty, and the power schedule, which does not depend on it, still runs.
    const std::function<void()> steps[] = {
        [this] { GetPlanList(FVSTOnce, cPlanTypeOnce); },
        [this] { GetPlanList(FVSTDay, cPlanTypeDay); },
        [this] { GetPlanList(FVSTWeek, cPlanTypeWeek); },
        [this] { GetPlanList(FVSTMonth, cPlanTypeMonth); },
        [this] { GetHolidayList(); },
        [this] { GetOncePlayingList(); },
        [this] { ShowLog(true); },
    };
    for (const auto &step : steps)
        RunGuarded(step);
    pgcPlan->setCurrentIndex(0);
    GetSetting();
}

void TfrmMain::GetSetting()
{
    FPowerSchedule->GetSetting();
}

void TfrmMain::GetPlanList(TVirtualTreeAdapter *AFVST, const QString &APlanType)
{
    FSchedule->GetPlanList(AFVST, APlanType);
}

void TfrmMain::GetHolidayList()
{
    FSchedule->GetHolidayList();
}

void TfrmMain::GetOncePlayingList()
{
    FSchedule->GetOncePlayingList();
}

void TfrmMain::ShowLog(bool AToday)
{
    FRunLog->ShowLog(AToday);
}

void TfrmMain::PlayMusic(const QString &AMusicUrl)
{
    FPlayback->PlayMusic(AMusicUrl);
}

void TfrmMain::LoadChannelVolume()
{
    // Showing the volume does not set it again.
    const quint32 volume = WaveOutGetVolume();
    const QSignalBlocker left(trckbrLeft);
    const QSignalBlocker right(trckbrRight);
    trckbrLeft->setValue(int((volume >> 8) & 0xFF));
    trckbrRight->setValue(int((volume >> 24) & 0xFF));
}

void TfrmMain::GetDateTimeFormat()
{
    FPrevShortDate = FormatSettings().ShortDateFormat;
    FPrevTimeFormat = FormatSettings().LongTimeFormat;
}

void TfrmMain::SetDateTimeFormat()
{
    FormatSettings().ShortDateFormat = cFmtDate;
    FormatSettings().LongTimeFormat = cFmtTime;
}

void TfrmMain::InitPlanGrid(TGridView *ATree, TVirtualTreeAdapter *AAdapter)
{
    AAdapter->BeginUpdate();
    ATree->Model()->ClearColumns();
    AAdapter->AddColumn(QStringLiteral("序号"), 70, true);
    AAdapter->AddColumn(QStringLiteral("ID"), 80, false);
    AAdapter->AddColumn(QStringLiteral("计划类型"), 120, false);
    AAdapter->AddColumn(QStringLiteral("计划状态"), 80, true);
    AAdapter->AddColumn(QStringLiteral("计划名称"), 150, true);
    AAdapter->AddColumn(QStringLiteral("播放日期"), 100, true);
    AAdapter->AddColumn(QStringLiteral("开始时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("结束时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("播放内容"), 270, true);
    AAdapter->AddColumn(QStringLiteral("开始限制日期"), 125, true);
    AAdapter->AddColumn(QStringLiteral("结束限制日期 "), 125, true);
    AAdapter->EndUpdate();
}

void TfrmMain::InitHolidayGrid()
{
    FVSTHoliday->BeginUpdate();
    vstHoliday->Model()->ClearColumns();
    FVSTHoliday->AddColumn(QStringLiteral("序号"), 70, true);
    FVSTHoliday->AddColumn(QStringLiteral("ID"), 70, false);
    FVSTHoliday->AddColumn(QStringLiteral("状态"), 70, true);
    FVSTHoliday->AddColumn(QStringLiteral("节假日名称"), 150, true);
    FVSTHoliday->AddColumn(QStringLiteral("开始日期"), 160, true);
    FVSTHoliday->AddColumn(QStringLiteral("结束日期"), 160, true);
    FVSTHoliday->EndUpdate();
}

void TfrmMain::InitLogGrid(TGridView *ATree, TVirtualTreeAdapter *AAdapter)
{
    AAdapter->BeginUpdate();
    ATree->Model()->ClearColumns();
    AAdapter->AddColumn(QStringLiteral("序号"), 70, true);
    AAdapter->AddColumn(QStringLiteral("ID"), 80, false);
    AAdapter->AddColumn(QStringLiteral("消息生成时间"), 135, true);
    AAdapter->AddColumn(QStringLiteral("计划类型"), 120, false);
    AAdapter->AddColumn(QStringLiteral("计划状态"), 110, true);
    AAdapter->AddColumn(QStringLiteral("计划名称"), 150, true);
    AAdapter->AddColumn(QStringLiteral("播放日期"), 100, true);
    AAdapter->AddColumn(QStringLiteral("开始时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("结束时间"), 100, true);
    AAdapter->AddColumn(QStringLiteral("播放内容"), 100, true);
    AAdapter->AddColumn(QStringLiteral("开始限制日期"), 125, true);
    AAdapter->AddColumn(QStringLiteral("结束限制日期 "), 125, true);
    AAdapter->EndUpdate();
}

void TfrmMain::vstOnceDrawText(TGridView *, int, int, const QString &AText, QColor &AColor)
{
    if (AText == cStatusEnabled)
        AColor = cColorEnabledText;
    else if (AText == cStatusDisabled)
        AColor = cColorDisabledText;
}

void TfrmMain::vstPlayingDrawText(TGridView *, int, int, const QString &AText, QColor &AColor)
{
    if (AText == cStatusPlaying)
        AColor = cColorPlayingText;
    else if (AText == cStatusWaiting)
        AColor = cColorWaitingText;
}

bool TfrmMain::vstOnceBeforeItemErase(TGridView *ASender, int ARow, QColor &AColor)
{
    if (ARow < 0 || ARow != ASender->HotRow())
        return false;
    AColor = cColorHotRow;
    return true;
}

void TfrmMain::tmrDateTimeTimer()
{
    const QDateTime now = Now();
    if (now.date() != FClockDate) {
        FClockDate = now.date();
        FClockDateText = FClockDate.toString(cFmtClockDate);
    }
    pnlTime->setText(FClockDateText + '\n' + TimeToStr(now.time()));
}

void TfrmMain::tmrCheckPlanTimer()
{
    FSchedule->tmrCheckPlanTimer();
}

void TfrmMain::tmrCheckPlayingTimer()
{
    FPlayback->tmrCheckPlayingTimer();
}

void TfrmMain::tmrMusicPlayTimeTimer()
{
    FPlayback->tmrMusicPlayTimeTimer();
}

void TfrmMain::tmrShutdownTimer()
{
    FPowerSchedule->tmrShutdownTimer();
}

void TfrmMain::btnPlayClick(QObject *ASender)
{
    FPlayback->btnPlayClick(ASender->property("Tag").toInt());
}

void TfrmMain::trckbrLeftChange()
{
    const quint32 volume = WaveOutGetVolume();
    WaveOutSetVolume((volume & 0xFFFF0000u) | (quint32(trckbrLeft->value()) * 256u));
}

void TfrmMain::trckbrRightChange()
{
    const quint32 volume = WaveOutGetVolume();
    WaveOutSetVolume((volume & 0x0000FFFFu) | ((quint32(trckbrRight->value()) * 256u) << 16));
}

TfrmSetting *TfrmMain::Setting()
{
    if (!frmSetting) {
        frmSetting = new TfrmSetting(this);
        frmSetting->OnSaved = [this] { GetSetting(); };
    }
    return frmSetting;
}

void TfrmMain::btnSettingClick()
{
    TfrmSetting *setting = Setting();
    setting->show();
    setting->raise();
    setting->activateWindow();
}

namespace {

// A window created on first use, owned by the main window and kept.
template <typename TWindow, typename... TArgs> TWindow *Reused(TWindow *&AWindow, TArgs... AArgs)
{
    if (!AWindow)
        AWindow = new TWindow(AArgs...);
    return AWindow;
}

} // namespace

TfrmEditOnce *TfrmMain::EditOnce()
{
    return Reused(frmEditOnce, FVSTOnce, FSchedule, this);
}

TfrmEditDay *TfrmMain::EditDay()
{
    return Reused(frmEditDay, FVSTDay, FSchedule, this);
}

TfrmEditWeek *TfrmMain::EditWeek()
{
    return Reused(frmEditWeek, FVSTWeek, FSchedule, this);
}

TfrmEditMonth *TfrmMain::EditMonth()
{
    return Reused(frmEditMonth, FVSTMonth, FSchedule, this);
}

TfrmEditHoliday *TfrmMain::EditHoliday()
{
    return Reused(frmEditHoliday, FVSTHoliday, FSchedule, this);
}

namespace {

// Shows an editor without waiting for it, in front.
void ShowEditor(QWidget *AEditor, const QString &ACaption)
{
    AEditor->setWindowTitle(ACaption);
    AEditor->show();
    AEditor->raise();
    AEditor->activateWindow();
}

} // namespace

void TfrmMain::PlanMenuClick(QAction *ASender, const QString &APlanType, TGridView *AGrid,
                             TVirtualTreeAdapter *AAdapter,
                             const std::function<TfrmEditPlan *()> &AEditor)
{
    const QString caption = ASender->text();
    if (caption == cMniListen) {
        TestListen(AGrid);
    } else if (caption == cMniAdd) {
        TfrmEditPlan *editor = AEditor();
        editor->SetOkCaption(cBtnAdd);
        ShowEditor(editor, cMniAdd + QStringLiteral(": ") + APlanType);
    } else if (caption == cMniEdit) {
        const PGridData row = AGrid->Model()->GetNodeOnRow(AGrid->FocusedRow());
        if (!row)
            return;
        TfrmEditPlan *editor = AEditor();
        editor->InitData(row);
        editor->SetOkCaption(cBtnEdit);
        ShowEditor(editor, cMniEdit + QStringLiteral(": ") + APlanType);
    } else if (caption == cMniDelete) {
        DeletePlans(APlanType, AGrid, true, AAdapter);
    } else if (caption == cMniEnable) {
        SetFocusedPlanStatus(APlanType, AGrid, cStatusEnabled, AAdapter);
    } else if (caption == cMniDisable) {
        SetFocusedPlanStatus(APlanType, AGrid, cStatusDisabled, AAdapter);
    } else if (caption == cMniEnableAll) {
        SetAllPlansStatus(APlanType, AAdapter, cStatusEnabled);
    } else if (caption == cMniDisableAll) {
        SetAllPlansStatus(APlanType, AAdapter, cStatusDisabled);
    } else if (caption == cMniDeleteAll) {
        DeletePlans(APlanType, AGrid, false, AAdapter);
    }
}

void TfrmMain::mniOnceClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeOnce, vstOnce, FVSTOnce, [this] { return EditOnce(); });
}

void TfrmMain::mniDayClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeDay, vstDay, FVSTDay, [this] { return EditDay(); });
}

void TfrmMain::mniWeekClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeWeek, vstWeek, FVSTWeek, [this] { return EditWeek(); });
}

void TfrmMain::mniMonthClick(QAction *ASender)
{
    PlanMenuClick(ASender, cPlanTypeMonth, vstMonth, FVSTMonth, [this] { return EditMonth(); });
}

void TfrmMain::mniHolidayClick(QAction *ASender)
{
    const QString caption = ASender->text();
    if (caption == cMniAdd) {
        TfrmEditHoliday *editor = EditHoliday();
        editor->SetOkCaption(cBtnAdd);
        ShowEditor(editor, cMniAdd + QStringLiteral(": ") + cHolidayKind);
    } else if (caption == cMniEdit) {
        const PGridData row = FVSTHoliday->GetNodeOnRow(vstHoliday->FocusedRow());
        if (!row)
            return;
        TfrmEditHoliday *editor = EditHoliday();
        editor->InitData(row);
        editor->SetOkCaption(cBtnEdit);
        ShowEditor(editor, cMniEdit + QStringLiteral(": ") + cHolidayKind);
    } else if (caption == cMniDelete) {
        DeleteHolidays(true);
    } else if (caption == cMniEnable) {
        SetHolidayStatus(true, true);
    } else if (caption == cMniDisable) {
        SetHolidayStatus(false, true);
    } else if (caption == cMniEnableAll) {
        SetHolidayStatus(true, false);
    } else if (caption == cMniDisableAll) {
        SetHolidayStatus(false, false);
    } else if (caption == cMniDeleteAll) {
        DeleteHolidays(false);
    }
}

void TfrmMain::mniStopThisPlanClick(QAction *)
{
    FPlayback->StopThisPlan(vstPlaying->FocusedRow());
}

void TfrmMain::mniLogClick(QAction *ASender)
{
    const QString caption = ASender->text();
    if (caption == cMniShowTodayLog)
        ShowLog(true);
    else if (caption == cMniShowAllLog)
        ShowLog(false);
    else if (caption == cMniDeleteAllLog)
        FRunLog->DeleteAllLog();
}

void TfrmMain::mniMenuClick(QAction *ASender)
{
    const QString caption = ASender->text();
    if (caption == cMniWebSite)
        QDesktopServices::openUrl(QUrl(cWebSiteUrl));
    else if (caption == cMniContactWangWang)
        QDesktopServices::openUrl(QUrl(cWangWangUrl));
    else if (caption == cMniContactQQ)
        QDesktopServices::openUrl(QUrl(cQQUrl));
    else if (caption == cMniCreateShortcut)
        CreateDesktopShortcut();
}

void TfrmMain::CreateDesktopShortcut()
{
    // The launcher's picture is kept beside the executable.
    const QString exe = AppExeName();
    const QString icon = QFileInfo(exe).absolutePath() + QStringLiteral("/TimingPlayMusic.png");
    if (!QFileInfo::exists(icon))
        ProgramIcon().pixmap(64, 64).save(icon, "PNG");
    const QString name = cProductTitle + ' ' + cVersionText.left(5);
    WriteDesktopShortcut(name, cProductTitle, exe, QFileInfo::exists(icon) ? icon : QString());
}

void TfrmMain::TestListen(TGridView *AGrid)
{
    const int row = AGrid->FocusedRow();
    if (row < 0)
        return;
    PlayMusic(AGrid->Model()->GetCell(PlanCell::MusicUrl, row));
}

void TfrmMain::DeletePlans(const QString &APlanType, TGridView *AGrid, bool AFocusedOnly,
                           TVirtualTreeAdapter *AAdapter)
{
    const QString question = QStringLiteral("即将删除【") + APlanType +
                             QStringLiteral("】的全部计划，") + cAskDeleteTail;
    if (!AFocusedOnly && !AskConfirm(question))
        return;
    QString id;
    if (AFocusedOnly) {
        const int row = AGrid->FocusedRow();
        if (row < 0)
            return;
        id = AGrid->Model()->GetCell(PlanCell::ID, row);
    }
    FStore->Plans.DeletePlans(APlanType, AFocusedOnly, id);
    GetPlanList(AAdapter, APlanType);
}

void TfrmMain::DeleteHolidays(bool AFocusedOnly)
{
    const QString question = QStringLiteral("即将删除【排除节假日】的全部记录，") + cAskDeleteTail;
    if (!AFocusedOnly && !AskConfirm(question))
        return;
    QString id;
    if (AFocusedOnly) {
        const int row = vstHoliday->FocusedRow();
        if (row < 0)
            return;
        id = FVSTHoliday->GetCell(HolidayCell::ID, row);
    }
    FStore->Holidays.DeleteHolidays(AFocusedOnly, id);
    GetHolidayList();
}

void TfrmMain::SetFocusedPlanStatus(const QString &APlanType, TGridView *AGrid,
                                    const QString &AStatus, TVirtualTreeAdapter *AAdapter)
{
    const int row = AGrid->FocusedRow();
    if (row < 0)
        return;
    if (FStore->Plans.SetPlanStatusById(AStatus, AGrid->Model()->GetCell(PlanCell::ID, row)))
        GetPlanList(AAdapter, APlanType);
}

void TfrmMain::SetAllPlansStatus(const QString &APlanType, TVirtualTreeAdapter *AAdapter,
                                 const QString &AStatus)
{
    if (FStore->Plans.SetAllPlansStatus(AStatus, APlanType))
        GetPlanList(AAdapter, APlanType);
}

void TfrmMain::SetHolidayStatus(bool AEnable, bool AFocusedOnly)
{
    QString id;
    if (AFocusedOnly) {
        const int row = vstHoliday->FocusedRow();
        if (row < 0)
            return;
        id = FVSTHoliday->GetCell(HolidayCell::ID, row);
    }
    if (FStore->Holidays.SetHolidayStatus(AEnable, AFocusedOnly, id))
        GetHolidayList();
}

void TfrmMain::FormCloseQuery(bool &ACanClose)
{
    if (!AskConfirm(cAskCloseProgram))
        ACanClose = false;
}

void TfrmMain::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    // The lists are loaded once, when the window first appears; a window
    // restored from the taskbar is shown again without reloading.
    if (FShown || AEvent->spontaneous())
        return;
    FShown = true;
    RunUnattended([this] { FormShow(); });
}

void TfrmMain::closeEvent(QCloseEvent *AEvent)
{
    bool canClose = true;
    RunGuarded([&] { FormCloseQuery(canClose); });
    if (canClose)
        AEvent->accept();
    else
        AEvent->ignore();
}
