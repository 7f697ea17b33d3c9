/*
 * Builds the main window: a clock panel in a fixed-size group box at the left, five named timers,
 * and the close handling. The constructor creates the controls and timers first, then runs
 * FormCreate, which sets the program's short date and long time formats if the current ones differ
 * and titles the window. Each timer tick calls its handler through RunGuarded. FormShow runs once,
 * on the first non-spontaneous show. Closing the window and the session's commit-data request both
 * ask FormCloseQuery, which can clear a flag that starts true.
 */
#include "app/ufrmMain.h"

#include "helpers/AppInfo.h"
#include "helpers/FormatHelper.h"
#include "helpers/MyHelper.h"
#include "helpers/PlanRecords.h"
#include "platform/Clock.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QGuiApplication>
#include <QSessionManager>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString cCaptionTime = QStringLiteral("当前时间");
// What the clock panel shows until its first tick.
const QString cClockPlaceholder = QStringLiteral("2015年03月18日\n08:08:08");
} // namespace

TfrmMain::TfrmMain(QWidget *AParent) : QMainWindow(AParent)
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    // FormCreate runs after CreateControls, so the control and timer pointers are already set when
    // it runs.
    RunGuarded([this] { FormCreate(); });
    // Logging off or shutting the desktop down asks the same question.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &AManager) {
        // If the session manager allows no interaction, no question can be shown, so the request
        // returns without cancelling and the logout or shutdown goes ahead.
        if (!AManager.allowsInteraction())
            return;
        bool canClose = true;
        RunGuarded([&] { FormCloseQuery(canClose); });
        // The interaction obtained through allowsInteraction is released once the question has
        // been answered. Only after that does a refusal cancel the logout or shutdown.
        AManager.release();
        if (!canClose)
            AManager.cancel();
    });
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(5, 0, 5, 5);

    gbTime = new QGroupBox(cCaptionTime, central);
    gbTime->setObjectName(QStringLiteral("gbTime"));
    gbTime->setFixedWidth(219);
    gbTime->setFixedHeight(104);
    auto *timeLayout = new QVBoxLayout(gbTime);
    pnlTime = new QLabel(cClockPlaceholder, gbTime);
    pnlTime->setObjectName(QStringLiteral("pnlTime"));
    pnlTime->setAlignment(Qt::AlignCenter);
    QFont clockFont(QStringLiteral("Times New Roman"));
    clockFont.setPixelSize(20);
    clockFont.setBold(true);
    pnlTime->setFont(clockFont);
    timeLayout->addWidget(pnlTime);

    auto *side = new QVBoxLayout;
    side->addWidget(gbTime);
    // The stretch under the group box keeps the box at the top, and the stretch after the column
    // keeps it at the left.
    side->addStretch(1);
    layout->addLayout(side);
    layout->addStretch(1);
    setCentralWidget(central);
    resize(1085, 715);

    // tmrMusicPlayTime is the only timer created stopped. The others are started here, and their
    // ticks arrive only once the event loop runs.
    tmrDateTime = CreateTimer(QStringLiteral("tmrDateTime"), 1000, true, &TfrmMain::tmrDateTimeTimer);
    tmrCheckPlan = CreateTimer(QStringLiteral("tmrCheckPlan"), 333, true, &TfrmMain::tmrCheckPlanTimer);
    tmrCheckPlaying = CreateTimer(QStringLiteral("tmrCheckPlaying"), 333, true,
                                  &TfrmMain::tmrCheckPlayingTimer);
    tmrMusicPlayTime = CreateTimer(QStringLiteral("tmrMusicPlayTime"), 1000, false,
                                   &TfrmMain::tmrMusicPlayTimeTimer);
    tmrShutdown = CreateTimer(QStringLiteral("tmrShutdown"), 1000, true, &TfrmMain::tmrShutdownTimer);
}

QTimer *TfrmMain::CreateTimer(const QString &AName, int AInterval, bool AEnabled,
                              void (TfrmMain::*AHandler)())
{
    // Each timer is parented to the window, so it is deleted along with it.
    auto *timer = new QTimer(this);
    timer->setObjectName(AName);
    timer->setInterval(AInterval);
    // The handler is a member-function pointer, called on this window inside RunGuarded at every
    // tick.
    connect(timer, &QTimer::timeout, this, [this, AHandler] { RunGuarded([this, AHandler] { (this->*AHandler)(); }); });
    if (AEnabled)
        timer->start();
    return timer;
}

void TfrmMain::FormCreate()
{
    GetDateTimeFormat();
    // The formats are set only when at least one of them differs from the program's own.
    if (FPrevShortDate != cFmtDate || FPrevTimeFormat != cFmtTime)
        SetDateTimeFormat();
    setWindowTitle(cProductTitle + ' ' + cVersionText);
}

void TfrmMain::FormShow()
{
}

void TfrmMain::GetDateTimeFormat()
{
    // The previous values are read before SetDateTimeFormat can change them, so they keep the
    // settings as they were found.
    FPrevShortDate = FormatSettings().ShortDateFormat;
    FPrevTimeFormat = FormatSettings().LongTimeFormat;
}

void TfrmMain::SetDateTimeFormat()
{
    FormatSettings().ShortDateFormat = cFmtDate;
    FormatSettings().LongTimeFormat = cFmtTime;
}

void TfrmMain::tmrDateTimeTimer()
{
    const QDateTime now = Now();
    // Two lines: the date in cFmtClockDate, then the time as TimeToStr gives it.
    pnlTime->setText(now.date().toString(cFmtClockDate) + '\n' + TimeToStr(now.time()));
}

void TfrmMain::tmrCheckPlanTimer()
{
}

void TfrmMain::tmrCheckPlayingTimer()
{
}

void TfrmMain::tmrMusicPlayTimeTimer()
{
}

void TfrmMain::tmrShutdownTimer()
{
}

void TfrmMain::FormCloseQuery(bool &ACanClose)
{
    // Only a refusal writes the flag. Both callers set it to true beforehand, so a confirmed
    // answer leaves the close allowed.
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
    // The flag is set before FormShow runs, so a show that happens during FormShow does not run it
    // a second time.
    FShown = true;
    RunGuarded([this] { FormShow(); });
}

void TfrmMain::closeEvent(QCloseEvent *AEvent)
{
    // Ignoring the event keeps the window open. Accepting it lets the close go ahead.
    bool canClose = true;
    RunGuarded([&] { FormCloseQuery(canClose); });
    if (canClose)
        AEvent->accept();
    else
        AEvent->ignore();
}
