#pragma once

#include "core/AppContext.h"
#include "core/GridModel.h"
#include "core/PlanRecords.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

struct TStartRows;

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;
class TClockPanel;
class TImportRunner;
struct TImportSummary;
class TGridView;
class TfrmEditDay;
class TfrmEditHoliday;
class TfrmEditMonth;
class TfrmEditOnce;
class TfrmEditPlan;
class TfrmEditWeek;
class TfrmEditWorkday;
class TfrmDayPreview;
class TfrmCalendarImport;
class TCalendarFeed;
class TPlayback;
class TStartTimer;
class TPowerSchedule;
class TfrmSetting;
class TfrmBuildings;
class TSnapcastControl;
class TRunLog;
class TScheduler;
struct TDataStore;
class TWriteQueue;

namespace Ui {
class TfrmMain;
}

// Texts of the main window
inline const QString cFmtClockDate = QStringLiteral("yyyy年MM月dd日");
inline const QString cAskCloseProgram =
    QStringLiteral("是否要关闭软件？\r\r选择【是】关闭软件，选择【否】取消操作");

// The run log's column of where a plan was heard.
inline const QString cLogHeardAtCaption = QStringLiteral("播放位置");

// Menu captions; the menus' handlers tell the commands apart by them.
inline const QString cMniListen = QStringLiteral("试听");
inline const QString cMniAdd = QStringLiteral("添加");
inline const QString cMniEdit = QStringLiteral("修改");
inline const QString cMniDelete = QStringLiteral("删除");
inline const QString cMniEnable = QStringLiteral("启用");
inline const QString cMniDisable = QStringLiteral("禁用");
inline const QString cMniEnableAll = QStringLiteral("启用全部");
inline const QString cMniDisableAll = QStringLiteral("禁用全部");
inline const QString cMniDeleteAll = QStringLiteral("删除全部");
inline const QString cMniImportCalendar = QStringLiteral("从日历文件导入…");
inline const QString cMniSubscribeCalendar = QStringLiteral("订阅日历…");
inline const QString cMniStopThisPlan = QStringLiteral("停止所选计划");
inline const QString cMniShowTodayLog = QStringLiteral("显示今天运行日志");
inline const QString cMniShowAllLog = QStringLiteral("显示全部运行日志");
inline const QString cMniDeleteAllLog = QStringLiteral("删除全部运行日志");
inline const QString cMniExportLog = QStringLiteral("导出为CSV文件…");
inline const QString cMniWebSite = QStringLiteral("官方网站");
inline const QString cMniContact = QStringLiteral("联系客服");
inline const QString cMniContactWangWang = QStringLiteral("联系【旺旺客服】");
inline const QString cMniContactQQ = QStringLiteral("联系【QQ  客服】");
inline const QString cMniCreateShortcut = QStringLiteral("创建桌面快捷方式");
inline const QString cMniDayPreview = QStringLiteral("某天的播放安排");
inline const QString cMniBuildings = QStringLiteral("网络广播");
// The network broadcast: the server away and back, a building's player gone,
// settings that cannot be used.
inline const QString cCaptionNetwork = QStringLiteral("网络广播");
inline const QString cMsgNetworkDown =
    QStringLiteral("%1  连接不上网络广播服务器 %2，铃声和音乐改由本机的声音输出播放。\r\r服务器恢复"
                   "后会自动改回网络广播。\r\r(详细信息: %3)");
inline const QString cMsgNetworkBack =
    QStringLiteral("%1  网络广播服务器 %2 已恢复，下一个计划起由网络广播播放。");
inline const QString cMsgBuildingLost =
    QStringLiteral("%1  楼宇“%2”的播放器已断开，这个楼宇暂时听不到铃声。");
inline const QString cMsgNetworkCodec =
    QStringLiteral("网络广播服务器给本软件的音频用的编码是 "
                   "%1：这种编码把声音分成块，铃声会比整秒晚，最多晚一块（flac "
                   "约 26 毫秒）。\r\r请在服务器 snapserver.conf 的 [stream] 一节写上 codec = "
                   "pcm，再重新启动服务器。");
inline const QString cMsgNetworkSettingsBad =
    QStringLiteral("网络广播的设置有误（Data/Config.ini 的 [Snapcast] 一节）：%1\r\r改正之前，铃声"
                   "和音乐由本机的声音输出播放。");
inline const QString cMniScheduleFile = QStringLiteral("计划文件");
inline const QString cMniExportSchedule = QStringLiteral("导出全部计划和节假日…");
inline const QString cMniImportSchedule = QStringLiteral("导入计划和节假日…");

// Colours of the grids
inline const QColor cColorEnabledText(0, 128, 0);
inline const QColor cColorDisabledText(255, 0, 0);
inline const QColor cColorPlayingText(0, 128, 0);
inline const QColor cColorWaitingText(0, 0, 255);
inline const QColor cColorHotRow(174, 211, 142);
// A one-time plan whose second passed while it was enabled (the program was
// closed then): shown so in its grid, stored as it is.
inline const QString cStatusPassedShown = QStringLiteral("已过期");
inline const QColor cColorPassedText(128, 128, 128);

// The fewest rows a grid shows, however small the screen.
constexpr int cMinimumGridRows = 4;
// The side panel's line on what plays next.
inline const QString cCaptionNextPlan = QStringLiteral("下一个计划");
inline const QString cMsgNoPlanToday = QStringLiteral("今天没有要播放的计划");
inline const QString cMsgHolidayToday = QStringLiteral("今天是节假日【%1】，只播放一次性计划");
inline const QString cMsgMakeUpToday = QStringLiteral("今天调休上班【%1】，按%2的计划播放");

// The program's one long-lived window. It owns the grids and the timers that
// drive the engine. Its fixed layout comes from ufrmMain.ui; the code is
// split by concern: construction and timers (ufrmMain.cpp), the plan and
// holiday grids (ufrmMainGrids.cpp), the playback panel
// (ufrmMainPlayback.cpp) and the run log (ufrmMainLog.cpp).
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(const TAppContext &AContext, QWidget *AParent = nullptr);
    ~TfrmMain() override;

    // Creation and first showing, in their fixed order.
    void FormCreate();
    void FormShow();
    // Whether the lists have been loaded from the database (the window
    // paints before; the checks for plans wait for them).
    bool DataShown() const { return FDataShown; }
    // Whether the database has been opened and keyed.
    bool DataOpenedYet() const { return FDataOpened; }
    void FormCloseQuery(bool &ACanClose);
    // The end of the program's run, however it ends (the window closed, the
    // system's request to end): the plan that plays is ended and logged as
    // stopped, and the writes held back are tried once more. What still
    // cannot be written is reported on the standard error output.
    void EndRun();
    // Writes what the last run left unwritten (see Journal.h).
    void RecoverEarlierRun();

    // Columns of the grids.
    void InitPlanGrid(TGridView *ATree, TVirtualTreeAdapter *AAdapter);
    void InitHolidayGrid();
    void InitLogGrid(TGridView *ATree, TVirtualTreeAdapter *AAdapter);
    // The adapter over the grid of that object name (vstOnce ... vstLog);
    // null for another name.
    TVirtualTreeAdapter *Adapter(const QString &AGridName) const;

    // Grid painting.
    static void vstOnceDrawText(TGridView *ASender, int ARow, int AColumn, const QString &AText,
                                QColor &AColor);
    static void vstPlayingDrawText(TGridView *ASender, int ARow, int AColumn, const QString &AText,
                                   QColor &AColor);
    static bool vstOnceBeforeItemErase(TGridView *ASender, int ARow, QColor &AColor);

    // Today's schedule, playback and the run log
    void GetPlanList(TVirtualTreeAdapter *AFVST, const QString &APlanType);
    void GetHolidayList();
    void GetWorkdayList();
    void GetOncePlayingList();
    void ShowLog(bool AToday);
    void PlayMusic(const QString &AMusicUrl);
    void LoadChannelVolume();
    TScheduler *Schedule() const { return FSchedule; }
    TPlayback *Playback() const { return FPlayback; }
    TRunLog *RunLog() const { return FRunLog; }
    TStartTimer *StartTimer() const { return FStartTimer; }
    // The side panel's text on the next plan due today, made again when the
    // grids or the day have changed or the plan shown has come due.
    void ShowNextPlan();

    // Timers
    void tmrDateTimeTimer();
    void tmrCheckPlanTimer();
    void tmrCheckPlayingTimer();
    void tmrMusicPlayTimeTimer();
    void tmrShutdownTimer();
    // The regular checks run three times a second while a plan is due
    // within a minute or anything plays; otherwise they rest and the
    // clock's tick checks once a second, the shot waking the program for
    // what comes.
    void PaceChecks();

    // Buttons and menus
    void btnPlayClick(QObject *ASender);
    void trckbrLeftChange();
    void trckbrRightChange();
    void btnSettingClick();
    void mniOnceClick(QAction *ASender);
    void mniDayClick(QAction *ASender);
    void mniWeekClick(QAction *ASender);
    void mniMonthClick(QAction *ASender);
    void mniHolidayClick(QAction *ASender);
    void mniWorkdayClick(QAction *ASender);
    // Holidays and make-up workdays from an iCalendar or CSV file the user
    // picks; what was added and skipped is shown.
    void ImportCalendarFile();
    // The rows the run log shows, as a CSV file the user names.
    void ExportLogCsv();
    // "删除全部运行日志" after the user has said yes.
    void DeleteAllLogAsked();
    // The whole schedule to a file, and a file's schedule merged in: to set
    // up one computer and copy it to the others.
    void ExportScheduleFile();
    void ImportScheduleFile();
    // Reloads what an import added.
    void ImportFinished(const TImportSummary &ASummary);
    void mniStopThisPlanClick(QAction *ASender);
    void mniLogClick(QAction *ASender);
    void mniMenuClick(QAction *ASender);

    // Commands of the grid menus
    void TestListen(TGridView *AGrid);
    void DeletePlans(const QString &APlanType, TGridView *AGrid, bool AFocusedOnly,
                     TVirtualTreeAdapter *AAdapter);
    void DeleteHolidays(bool AFocusedOnly);
    void SetFocusedPlanStatus(const QString &APlanType, TGridView *AGrid, const QString &AStatus,
                              TVirtualTreeAdapter *AAdapter);
    void SetAllPlansStatus(const QString &APlanType, TVirtualTreeAdapter *AAdapter,
                           const QString &AStatus);
    void SetHolidayStatus(bool AEnable, bool AFocusedOnly);
    void CreateDesktopShortcut();
    // The power schedule from the configuration file.
    void GetSetting();
    TPowerSchedule *PowerSchedule() const { return FPowerSchedule; }
    TfrmSetting *Setting();
    // The network broadcast's server has been reached again (AUp) or lost.
    void NetworkChanged(bool AUp, const QString &AReason);

    // The editors, created on first use and kept.
    TfrmEditOnce *EditOnce();
    TfrmEditDay *EditDay();
    TfrmEditWeek *EditWeek();
    TfrmEditMonth *EditMonth();
    TfrmEditHoliday *EditHoliday();
    TfrmEditWorkday *EditWorkday();
    TfrmDayPreview *DayPreview();
    // The window that shows a calendar file before it is stored.
    TfrmCalendarImport *CalendarImport();
    TCalendarFeed *CalendarFeed() const { return FCalendarFeed; }
    // "订阅日历…": asks for the address of the calendar to follow.
    void SubscribeCalendar();

    // The user's formats, as found at start.

protected:
    void showEvent(QShowEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    // Construction (ufrmMain.cpp)
    void CreateControls();
    void CreateMainMenu();
    QTimer *CreateTimer(const QString &AName, int AInterval, bool AEnabled,
                        void (TfrmMain::*AHandler)());
    void CreateEngine();

    // The grids and their menus (ufrmMainGrids.cpp)
    void SetupGrids();
    QMenu *CreateMenu(const QString &AName, TGridView *AGrid,
                      void (TfrmMain::*AHandler)(QAction *));
    QMenu *CreatePlanMenu(const QString &AName, TGridView *AGrid,
                          void (TfrmMain::*AHandler)(QAction *));
    // The commands of a plan grid's menu, by caption.
    void PlanMenuClick(QAction *ASender, const QString &APlanType, TGridView *AGrid,
                       TVirtualTreeAdapter *AAdapter,
                       const std::function<TfrmEditPlan *()> &AEditor);

    // The playback panel (ufrmMainPlayback.cpp)
    void SetupPlayback();
    void ShowPlayback();
    // Whether row ARow of the one-time grid is an enabled plan whose second
    // has passed.
    bool OncePlanPassed(int ARow) const;

    // The run log (ufrmMainLog.cpp)
    void SetupLog();

    // The make-up workdays' tab (ufrmMainWorkdays.cpp)
    void SetupWorkdays();
    void InitWorkdayGrid();

    // Volumes and layout kept between starts (ufrmMainLayout.cpp)
    QList<TGridView *> LayoutGrids() const;
    QHash<QString, QString> CurrentLayout() const;
    void RestoreColumnWidths();
    void RestoreSplitters();
    void LayoutChanged();
    void SaveLayout();

    std::unique_ptr<Ui::TfrmMain> ui;
    // Made in code: it takes its first text when it is made.
    TClockPanel *pnlTime = nullptr;

    // Menus
    QMenu *pmOnce = nullptr;
    QMenu *pmDay = nullptr;
    QMenu *pmWeek = nullptr;
    QMenu *pmMonth = nullptr;
    QMenu *pmHoliday = nullptr;
    QMenu *pmWorkday = nullptr;
    QMenu *pmPlaying = nullptr;
    QMenu *pmLog = nullptr;
    QMenuBar *mm1 = nullptr;

    // Timers
    QTimer *tmrDateTime = nullptr;
    QTimer *tmrCheckPlan = nullptr;
    QTimer *tmrCheckPlaying = nullptr;
    QTimer *tmrMusicPlayTime = nullptr;
    QTimer *tmrShutdown = nullptr;
    // A plan grid changed while the checks rest: checked at once.
    QTimer *tmrGridsChanged = nullptr;
    // Made at the first change of layout or volume.
    QTimer *tmrSaveLayout = nullptr;
    // The layout and volume entries as the file holds them.
    QHash<QString, QString> FSavedLayout;

    // The grids' adapters
    std::vector<std::unique_ptr<TVirtualTreeAdapter>> FAdapters;
    TVirtualTreeAdapter *FVSTOnce = nullptr;
    TVirtualTreeAdapter *FVSTDay = nullptr;
    TVirtualTreeAdapter *FVSTWeek = nullptr;
    TVirtualTreeAdapter *FVSTMonth = nullptr;
    TVirtualTreeAdapter *FVSTHoliday = nullptr;
    TVirtualTreeAdapter *FVSTWorkday = nullptr;
    // Made in code, on a tab of its own beside the holidays.
    TGridView *vstWorkday = nullptr;
    // Where the last calendar file was imported from.
    QString FImportFolder;
    // Where the last log was exported to.
    QString FExportFolder;
    TVirtualTreeAdapter *FVSTPlaying = nullptr;
    TVirtualTreeAdapter *FVSTLog = nullptr;

    // What the next-plan text was made from.
    QLabel *lblNextPlan = nullptr;
    quint64 FNextPlanRevision = 0;
    QDate FNextPlanDate;
    QDateTime FNextPlanSecond;

    // The clock's date line, made again only when the day changes.
    QDate FClockDate;
    QString FClockDateText;

    TAppContext FContext;
    std::unique_ptr<TDataStore> FStore;
    // The grids' first rows, read as the database is opened.
    std::shared_ptr<TStartRows> FStartRows;
    // Imports run beside the window, on a connection of their own.
    TImportRunner *FImporter = nullptr;
    TScheduler *FSchedule = nullptr;
    TWriteQueue *FWrites = nullptr;
    bool FRunEnded = false;
    TRunLog *FRunLog = nullptr;
    TPlayback *FPlayback = nullptr;
    TStartTimer *FStartTimer = nullptr;
    TfrmEditOnce *frmEditOnce = nullptr;
    TfrmEditDay *frmEditDay = nullptr;
    TfrmEditWeek *frmEditWeek = nullptr;
    TfrmEditMonth *frmEditMonth = nullptr;
    TfrmEditHoliday *frmEditHoliday = nullptr;
    TfrmEditWorkday *frmEditWorkday = nullptr;
    TfrmDayPreview *frmDayPreview = nullptr;
    TfrmCalendarImport *frmCalendarImport = nullptr;
    TCalendarFeed *FCalendarFeed = nullptr;
    // The calendar file being read for the import window.
    bool FReadingCalendar = false;
    TfrmSetting *frmSetting = nullptr;
    TSnapcastControl *FBuildings = nullptr;
    TfrmBuildings *frmBuildings = nullptr;
    // What has been said of the network broadcast: its server away (until
    // it is back), the settings' fault last told.
    bool FNetworkDownSaid = false;
    QString FNetworkSettingsSaid;
    QString FNetworkCodecSaid;
    TPowerSchedule *FPowerSchedule = nullptr;
    bool FShown = false;
    bool FDataOpened = false;
    bool FDataShown = false;
    // The window has been painted once, or has had its time to: the lists
    // never hold up the first paint.
    bool FFirstPaint = false;
    // The database has been opened and keyed off this thread: the lists are
    // loaded as soon as the window is up.
    void DataOpened();
    void FirstPaintDone();
    void ShowData();

signals:
    // The lists have been loaded from the database.
    void DataLoaded();
};
