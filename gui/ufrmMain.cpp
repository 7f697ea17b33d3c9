// The main window: construction, creation and first showing, the timers,
// the main menu, the settings window and closing.
#include "gui/ufrmMain.h"
#include "ui_ufrmMain.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "core/SnapcastConfig.h"
#include "engine/GridFill.h"
#include "engine/Journal.h"
#include "engine/Playback.h"
#include "engine/PowerSchedule.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/StartRows.h"
#include "engine/StartTimer.h"
#include "engine/WriteQueue.h"
#include "gui/Addresses.h"
#include "gui/AppInfo.h"
#include "gui/CalendarFeed.h"
#include "gui/ClockPanel.h"
#include "gui/GridView.h"
#include "gui/Images.h"
#include "gui/ImportRunner.h"
#include "gui/MyHelper.h"
#include "gui/ufrmBuildings.h"
#include "gui/ufrmDayPreview.h"
#include "gui/ufrmSetting.h"
#include "platform/AppFolder.h"
#include "platform/Autostart.h"
#include "platform/Clock.h"
#include "platform/SnapcastControl.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QSessionManager>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

namespace {

const QString cMsgEarlierRunUnreadable =
    QStringLiteral("上次运行留下的未写入记录无法读取，已改名为 .damaged 保留：%1");
const QString cMsgWritesKeptAtEnd = QStringLiteral(
    "程序结束时数据库仍无法写入，%1 条运行日志和计划状态已保存到“%2”，下次启动时写入。");
const QString cMsgWritesLostAtEnd =
    QStringLiteral("程序结束时数据库仍无法写入，尚未写入的运行日志和计划状态没有保存：%1");

// How long the lists wait for the window's first paint.
constexpr int cFirstPaintWaitMs = 250;

// What the clock panel shows until its first tick.
const QString cClockPlaceholder = QStringLiteral("2015年03月18日\n08:08:08");

const QString cTahoma = QStringLiteral("Tahoma");
const QString cTimesNewRoman = QStringLiteral("Times New Roman");

// Fonts are given in pixels, which a form file cannot say.
QFont PixelFont(const QString &AFamily, int APixels, bool ABold = false)
{
    QFont font(AFamily);
    font.setPixelSize(APixels);
    font.setBold(ABold);
    return font;
}

} // namespace

TfrmMain::TfrmMain(const TAppContext &AContext, QWidget *AParent)
    : QMainWindow(AParent), ui(std::make_unique<Ui::TfrmMain>()), FContext(AContext)
{
    setObjectName(QStringLiteral("frmMain"));
    // One connection for the run, held by the table owners; a statement
    // that fails is shown in a box. It is keyed off this thread from the
    // start, while the window is built and painted.
    FStore = std::make_unique<TDataStore>(FContext);
    FStore->Database.OnError = ShowPlainMessage;
    // The grids' rows are read there too, and made ready to be shown.
    FStartRows = std::make_shared<TStartRows>();
    FStore->Database.OpenAhead(
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { DataOpened(); }, Qt::QueuedConnection);
        },
        [rows = FStartRows, today = FContext.Clock.Now().date().toString(cFmtDate)](
            TDatabase &ADatabase) { ReadStartRows(ADatabase, today, *rows); });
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

TfrmMain::~TfrmMain()
{
    // The grids outlive this object's own part while QWidget takes them
    // down, and may still lay out or paint: no hook may call back into it.
    ui->vstOnce->OnDisplayText = nullptr;
    ui->vstOnce->OnDrawText = nullptr;
    // A change still waiting to be written (the session ended, say).
    if (tmrSaveLayout && tmrSaveLayout->isActive())
        SaveLayout();
}

void TfrmMain::CreateControls()
{
    // The font first: controls with a style sheet take it only when made.
    setFont(PixelFont(cTahoma, 16));
    setWindowIcon(ProgramIcon());
    ui->setupUi(this);
    const struct
    {
        QWidget *Control;
        QFont Font;
    } fonts[] = {
        {ui->lblVolumeLeft, PixelFont(cTahoma, 13)},
        {ui->lblVolumeRight, PixelFont(cTahoma, 13)},
        {ui->lblRemainingPlan, PixelFont(cTimesNewRoman, 40, true)},
        {ui->lblAllTime, PixelFont(cTimesNewRoman, 40, true)},
        {ui->lblRemainingTime, PixelFont(cTimesNewRoman, 40, true)},
        {ui->lblPlanTip, PixelFont(cTahoma, 18, true)},
        {ui->pgcPlan, PixelFont(cTahoma, 17)},
        {ui->lblPlayTip, PixelFont(cTahoma, 18, true)},
        {ui->lblLogTip, PixelFont(cTahoma, 18, true)},
    };
    for (const auto &f : fonts)
        f.Control->setFont(f.Font);
    // The splitters' shares, which a form file cannot hold either.
    ui->spltr1->setStretchFactor(1, 1);
    ui->spltr1->setSizes({298, 200});
    ui->spltr2->setStretchFactor(0, 1);
    ui->spltr2->setSizes({500, 132});

    pnlTime = new TClockPanel(cClockPlaceholder, ui->gbTime);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    // Smaller than the design size, so the date fits the panel with the
    // wider glyphs of the CJK fallback font.
    pnlTime->setFont(PixelFont(cTimesNewRoman, 21, true));
    // A fixed size: the text changes every second, the layout need not.
    pnlTime->setFixedSize(205, 78);
    ui->layGbTime->addWidget(pnlTime, 0, Qt::AlignCenter);

    SetupGrids();
    SetupWorkdays();
    SetupPlayback();
    SetupLog();
    CreateMainMenu();
    connect(ui->btnSetting, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSettingClick(); }); });
    ui->btnSetting->setIcon(PopMenuImages().at(7));

    tmrDateTime =
        CreateTimer(QStringLiteral("tmrDateTime"), 1000, true, &TfrmMain::tmrDateTimeTimer);
    tmrCheckPlan =
        CreateTimer(QStringLiteral("tmrCheckPlan"), 333, true, &TfrmMain::tmrCheckPlanTimer);
    tmrCheckPlaying =
        CreateTimer(QStringLiteral("tmrCheckPlaying"), 333, true, &TfrmMain::tmrCheckPlayingTimer);
    tmrShutdown =
        CreateTimer(QStringLiteral("tmrShutdown"), 1000, true, &TfrmMain::tmrShutdownTimer);
    // While the regular checks rest, the clock's tick and a changed grid
    // are the check.
    const auto checkWhileResting = [this] {
        if (!tmrCheckPlan->isActive())
            RunUnattended([this] { tmrCheckPlanTimer(); });
    };
    connect(tmrDateTime, &QTimer::timeout, this, checkWhileResting);
    tmrGridsChanged = new QTimer(this);
    tmrGridsChanged->setSingleShot(true);
    tmrGridsChanged->setInterval(0);
    connect(tmrGridsChanged, &QTimer::timeout, this, checkWhileResting);
    ui->pgcPlan->setFocus();
}

void TfrmMain::CreateMainMenu()
{
    mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));
    mm1->addAction(cMniWebSite);
    QMenu *contact = mm1->addMenu(cMniContact);
    contact->addAction(cMniContactWangWang);
    contact->addAction(cMniContactQQ);
    mm1->addAction(cMniCreateShortcut);
    mm1->addAction(cMniDayPreview);
    mm1->addAction(cMniBuildings);
    QMenu *scheduleFile = mm1->addMenu(cMniScheduleFile);
    scheduleFile->addAction(cMniExportSchedule);
    scheduleFile->addAction(cMniImportSchedule);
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
    setWindowTitle(cProductTitle + ' ' + cVersionText);

    auto adapter = [this](TGridView *AGrid) {
        FAdapters.push_back(std::make_unique<TVirtualTreeAdapter>(AGrid->Model(), true));
        return FAdapters.back().get();
    };
    FVSTOnce = adapter(ui->vstOnce);
    FVSTDay = adapter(ui->vstDay);
    FVSTWeek = adapter(ui->vstWeek);
    FVSTMonth = adapter(ui->vstMonth);
    FVSTHoliday = adapter(ui->vstHoliday);
    FVSTWorkday = adapter(vstWorkday);
    FVSTPlaying = adapter(ui->vstPlaying);
    FVSTLog = adapter(ui->vstLog);

    CreateEngine();

    InitPlanGrid(ui->vstOnce, FVSTOnce);
    InitPlanGrid(ui->vstDay, FVSTDay);
    InitPlanGrid(ui->vstWeek, FVSTWeek);
    InitPlanGrid(ui->vstMonth, FVSTMonth);
    InitPlanGrid(ui->vstPlaying, FVSTPlaying);
    InitHolidayGrid();
    InitWorkdayGrid();
    InitLogGrid(ui->vstLog, FVSTLog);
    LoadChannelVolume();
    RestoreColumnWidths();
    for (TVirtualTreeAdapter *grid :
         {FVSTOnce, FVSTDay, FVSTWeek, FVSTMonth, FVSTHoliday, FVSTWorkday}) {
        QAbstractItemModel *model = grid->Tree();
        const auto changed = [this] { tmrGridsChanged->start(); };
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::dataChanged, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    }
}

void TfrmMain::CreateEngine()
{
    FImporter = new TImportRunner(
        FContext.DbFile(), [file = FContext.ConfigFile()] { return DatabaseKey(file); }, this);
    connect(FImporter, &TImportRunner::Finished, this, &TfrmMain::ImportFinished);
    FCalendarFeed = new TCalendarFeed(*FStore, FContext.Clock, FContext.ConfigFile(), this);
    FCalendarFeed->OnNotice = [](const QString &AText) {
        PostNotice(cNoticeCalendar, QStringLiteral("日历订阅"), AText);
    };
    FCalendarFeed->OnStored = [this] {
        RunGuarded([this] {
            GetHolidayList();
            GetWorkdayList();
        });
    };
    FSchedule = new TScheduler(
        {FVSTOnce, FVSTDay, FVSTWeek, FVSTMonth, FVSTHoliday, FVSTPlaying, FVSTWorkday}, *FStore,
        FContext.Clock, this);
    // The plans are known only once the database has been read: the first
    // check looks back to the second the program started in.
    FSchedule->StartAt(FContext.Clock.Now());
    // The scan runs inside the scheduler's timer: painting and the other
    // timers go on, but the user's clicks and keys wait until it has ended,
    // so no box they open can hold the timer up.
    FSchedule->ProcessMessages = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    FSchedule->OnError = [](const QString &AMsg) { PostNotice(cNoticeError, cCaptionError, AMsg); };
    FWrites = new TWriteQueue(this);
    FWrites->Database = &FStore->Database;
    FWrites->OnError = [](const QString &AMsg) { PostNotice(cNoticeData, cProductTitle, AMsg); };
    FSchedule->Writes = FWrites;
    FRunLog = new TRunLog(FVSTLog, *FStore, FContext.Clock, this);
    FRunLog->Writes = FWrites;
    FRunLog->OnError = [](const QString &AMsg) { PostNotice(cNoticeError, cCaptionError, AMsg); };
    // Once the kept writes are in, the grids show them.
    connect(FWrites, &TWriteQueue::Flushed, this, [this] {
        UpdateNotice(cNoticeData, cMsgWritesKeptAbout, cMsgWritesLanded);
        RunUnattended([this] {
            GetPlanList(FVSTOnce, cPlanTypeOnce);
            ShowLog(true);
        });
    });
    connect(FRunLog, &TRunLog::LogTipChanged, ui->lblLogTip, &QLabel::setText);
    FPlayback = new TPlayback(FVSTPlaying, FSchedule, FRunLog, this);
    FPlayback->OnError = [](const QString &AMsg) { PostNotice(cNoticePlay, cCaptionError, AMsg); };
    FBuildings = new TSnapcastControl(this);
    FPlayback->Buildings = FBuildings;
    FPlayback->OnNetworkChanged = [this](bool AUp, const QString &AReason) {
        NetworkChanged(AUp, AReason);
    };
    connect(FBuildings, &TSnapcastControl::SourceChanged, this, [this] {
        if (TSnapcastStream *stream = FPlayback->Player().NetworkStream())
            stream->SetChunkMs(FBuildings->SourceChunkMs());
        // Only raw samples keep their moment: a codec that gathers them into
        // blocks stamps them up to a block late.
        const QString codec = FBuildings->SourceCodec();
        if (codec != QStringLiteral("pcm") && codec != FNetworkCodecSaid)
            PostNotice(cNoticeNetwork, cCaptionNetwork, cMsgNetworkCodec.arg(codec));
        FNetworkCodecSaid = codec;
    });
    connect(FBuildings, &TSnapcastControl::BuildingLost, this, [this](const QString &AName) {
        PostNotice(cNoticeNetwork, cCaptionNetwork,
                   cMsgBuildingLost.arg(TimeToStr(FContext.Clock.Now().time()), AName));
    });
    tmrMusicPlayTime = FPlayback->tmrMusicPlayTime;
    connect(tmrMusicPlayTime, &QTimer::timeout, this,
            [this] { RunUnattended([this] { tmrMusicPlayTimeTimer(); }); });
    connect(FPlayback->tmrMoreHeads, &QTimer::timeout, this,
            [this] { RunUnattended([this] { FPlayback->ContinueChecking(); }); });
    connect(FPlayback, &TPlayback::DisplayChanged, this, &TfrmMain::ShowPlayback);
    // Plans start on their second by this timer's shot; the scheduler's
    // check goes through it too.
    FStartTimer = new TStartTimer(*FSchedule, *FPlayback, FWrites, this);
    connect(FStartTimer->tmrShot, &QTimer::timeout, this, [this] {
        RunUnattended([this] {
            FStartTimer->ShotFired();
            PaceChecks();
        });
    });
    FPowerSchedule = new TPowerSchedule(FContext.Clock, FContext.ConfigFile(), this);
    FPowerSchedule->AskConfirm = AskConfirmLater;
    FPowerSchedule->OnFailure = [](const QString &AText) {
        PostNotice(cNoticeError, cCaptionError, AText);
    };
    FWrites->JournalFile = JournalFile(FStore->Database.FileName());
    FPlayback->PlayingNote = PlayingNoteFile(FStore->Database.FileName());
    RecoverEarlierRun();
}

void TfrmMain::RecoverEarlierRun()
{
    // What the last run could not write, and the plan it was playing when it
    // was cut off; the log entries among them are written once only.
    QString journalError, noteError;
    QList<QJsonObject> records = LoadRecords(FWrites->JournalFile, &journalError);
    const QList<QJsonObject> note = LoadRecords(FPlayback->PlayingNote, &noteError);
    records += note;
    // A damaged file is put aside, not overwritten by this run's own.
    const QString files[] = {FWrites->JournalFile, FPlayback->PlayingNote};
    const QString errors[] = {journalError, noteError};
    for (int i = 0; i < 2; ++i)
        if (!errors[i].isEmpty()) {
            QFile::remove(files[i] + QStringLiteral(".damaged"));
            QFile::rename(files[i], files[i] + QStringLiteral(".damaged"));
            PostNotice(cNoticeData, cProductTitle, cMsgEarlierRunUnreadable.arg(errors[i]));
        }
    QList<TWriteQueue::TWrite> writes;
    QList<QJsonObject> known;
    for (const QJsonObject &record : records)
        if (const TWriteQueue::TWrite write = WriteOfRecord(*FStore, record)) {
            writes << write;
            known << record;
        }
    if (!writes.isEmpty())
        FWrites->Restore(writes, known);
    // Written, or kept in the journal with the rest.
    if (!note.isEmpty() && (!FWrites->HasKept() || FWrites->JournalSaved()))
        QFile::remove(FPlayback->PlayingNote);
}

void TfrmMain::FormShow()
{
    // The layout before the first paint; the lists after it, once they are
    // read. A window that is not painted (started minimized, say) loads
    // them after a short while all the same.
    RestoreSplitters();
    QTimer::singleShot(cFirstPaintWaitMs, this, [this] { FirstPaintDone(); });
}

void TfrmMain::paintEvent(QPaintEvent *AEvent)
{
    QMainWindow::paintEvent(AEvent);
    // After the paint pass has been shown.
    if (!FFirstPaint)
        QMetaObject::invokeMethod(
            this, [this] { FirstPaintDone(); }, Qt::QueuedConnection);
}

void TfrmMain::FirstPaintDone()
{
    FFirstPaint = true;
    RunUnattended([this] { ShowData(); });
}

void TfrmMain::DataOpened()
{
    FDataOpened = true;
    RunUnattended([this] { ShowData(); });
}

void TfrmMain::ShowData()
{
    // Once, when the database is open and the window has been painted.
    if (FDataShown || !FDataOpened || !FFirstPaint)
        return;
    FDataShown = true;
    // The rows read as the database was opened, unless something has been
    // written to it since.
    TStartRows ahead;
    if (FStore->Database.UnchangedSinceAhead())
        ahead = std::move(*FStartRows);
    FStartRows.reset();
    // Each read on its own: a database that cannot be read leaves its grids
    // empty, and the power schedule, which does not depend on it, still runs.
    const std::function<void()> steps[] = {
        [&] {
            if (ahead.Plans)
                FSchedule->ShowPlanLists(std::move(*ahead.Plans));
            else
                FSchedule->GetPlanLists();
        },
        [&] {
            if (ahead.Holidays)
                FillGrid(FVSTHoliday, std::move(*ahead.Holidays));
            else
                GetHolidayList();
        },
        [&] {
            if (ahead.Workdays && FVSTWorkday)
                FillGrid(FVSTWorkday, std::move(*ahead.Workdays));
            else
                GetWorkdayList();
        },
        [&] {
            if (ahead.UnknownKinds)
                FSchedule->ReportUnknownKinds(*ahead.UnknownKinds);
            else
                FSchedule->ReportUnknownKinds();
        },
        [&] {
            if (!ahead.Log ||
                !FRunLog->ShowToday(std::move(*ahead.Log), ahead.LogHasMore, ahead.LogDate))
                ShowLog(true);
        },
    };
    for (const auto &step : steps)
        RunGuarded(step);
    ui->pgcPlan->setCurrentIndex(0);
    GetSetting();
    ShowNextPlan();
    emit DataLoaded();
    // The followed calendar once the window is up.
    QTimer::singleShot(0, FCalendarFeed,
                       [this] { RunUnattended([this] { FCalendarFeed->Check(); }); });
}

void TfrmMain::GetSetting()
{
    const QString config = FContext.ConfigFile();
    FPlayback->FadeOutMs = FadeOutSeconds(config) * 1000;
    FPlayback->Player().SetOutputDevice(
        IniReadString(cIniSection, cKeyAudioDevice, QString(), config));
    QString problem;
    const TSnapcastSettings network = ReadSnapcastSettings(config, &problem);
    if (!problem.isEmpty() && problem != FNetworkSettingsSaid)
        PostNotice(cNoticeNetwork, cCaptionNetwork, cMsgNetworkSettingsBad.arg(problem));
    FNetworkSettingsSaid = problem;
    FPlayback->SetNetwork(network);
    FBuildings->WatchSource(network.SourcePort);
    FBuildings->Configure(network.Enabled ? network.Host : QString(), network.ControlPort);
    FPowerSchedule->GetSetting();
}

void TfrmMain::NetworkChanged(bool AUp, const QString &AReason)
{
    const QString server = FBuildings->Host();
    const QString time = TimeToStr(FContext.Clock.Now().time());
    if (!AUp && !FNetworkDownSaid) {
        FNetworkDownSaid = true;
        PostNotice(cNoticeNetwork, cCaptionNetwork, cMsgNetworkDown.arg(time, server, AReason));
    } else if (AUp && FNetworkDownSaid) {
        FNetworkDownSaid = false;
        UpdateNotice(cNoticeNetwork, server, cMsgNetworkBack.arg(time, server));
    }
}

void TfrmMain::tmrDateTimeTimer()
{
    const QDateTime now = FContext.Clock.Now();
    if (now.date() != FClockDate) {
        FClockDate = now.date();
        FClockDateText = FClockDate.toString(cFmtClockDate);
    }
    pnlTime->setText(FClockDateText + '\n' + TimeToStr(now.time()));
    ShowNextPlan();
}

void TfrmMain::tmrCheckPlanTimer()
{
    if (!FDataShown)
        return;
    FStartTimer->CheckPlans();
    PaceChecks();
}

void TfrmMain::PaceChecks()
{
    const bool quiet = FStartTimer->Quiet();
    for (QTimer *timer : {tmrCheckPlan, tmrCheckPlaying})
        if (timer->isActive() == quiet) {
            if (quiet)
                timer->stop();
            else
                timer->start();
        }
}

void TfrmMain::tmrShutdownTimer()
{
    FPowerSchedule->tmrShutdownTimer();
}

TfrmSetting *TfrmMain::Setting()
{
    if (!frmSetting) {
        frmSetting = new TfrmSetting(FContext, this);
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
    else if (caption == cMniExportSchedule)
        ExportScheduleFile();
    else if (caption == cMniImportSchedule)
        ImportScheduleFile();
    else if (caption == cMniBuildings) {
        if (!frmBuildings)
            frmBuildings = new TfrmBuildings(*FBuildings, this);
        frmBuildings->show();
        frmBuildings->raise();
        frmBuildings->activateWindow();
    } else if (caption == cMniDayPreview) {
        TfrmDayPreview *preview = DayPreview();
        preview->show();
        preview->raise();
        preview->activateWindow();
    }
}

TfrmDayPreview *TfrmMain::DayPreview()
{
    if (!frmDayPreview)
        frmDayPreview = new TfrmDayPreview(*FStore, FContext.Clock, this);
    return frmDayPreview;
}

void TfrmMain::CreateDesktopShortcut()
{
    const QString exe = FContext.Executable;
    const QString name = cProductTitle + ' ' + cVersionText.left(5);
    // An installed program's icon is in the desktop's theme; a program run
    // from a folder of its own keeps its picture beside the executable.
    const QString folder = QFileInfo(exe).absolutePath();
    if (IsInstalledFolder(folder)) {
        WriteDesktopShortcut(name, cProductTitle, exe, cAppId);
        return;
    }
    const QString icon = folder + QStringLiteral("/TimingPlayMusic.png");
    if (!QFileInfo::exists(icon))
        ProgramIcon().pixmap(64, 64).save(icon, "PNG");
    WriteDesktopShortcut(name, cProductTitle, exe, QFileInfo::exists(icon) ? icon : QString());
}

void TfrmMain::FormCloseQuery(bool &ACanClose)
{
    if (!AskConfirm(cAskCloseProgram))
        ACanClose = false;
}

void TfrmMain::EndRun()
{
    if (FRunEnded || !FPlayback)
        return;
    FRunEnded = true;
    RunGuarded([this] {
        const int row = FPlayback->PlayingRow();
        if (row >= 0)
            FPlayback->StopThisPlan(row);
        if (FWrites && !FWrites->Flush())
            qCritical().noquote()
                << (FWrites->JournalSaved()
                        ? cMsgWritesKeptAtEnd.arg(FWrites->KeptCount()).arg(FWrites->JournalFile)
                        : cMsgWritesLostAtEnd.arg(FStore->Database.FileName()));
    });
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
    if (canClose) {
        if (tmrSaveLayout && tmrSaveLayout->isActive())
            SaveLayout();
        AEvent->accept();
    } else {
        AEvent->ignore();
    }
}
