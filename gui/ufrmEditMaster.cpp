/*
 * Holds the common part of the plan editors, plus free helpers for window flags, fonts and
 * checking a music file. TfrmEditMaster builds the shared fields: music file, begin and end time
 * lists, and an optional date limit. While a plan is being added, the end time follows the begin
 * time plus the music's length in whole minutes, until the user picks an end. GetContentMaster
 * checks the fields and copies them, ConfirmMusicFile wants a second press for a file that cannot
 * play now, and AddPlan or EditPlan store a TPlan and reload the grid through the scheduler.
 * Pressing OK starts a one-second timer that clears the message line after a count of ticks.
 */
#include "gui/ufrmEditMaster.h"
#include "ui_ufrmEditMaster.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/StringHelper.h"
#include "engine/Schedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "platform/MpegAudio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {
// Every letter case of the extension.
const QString cFilterMp3 = QStringLiteral("Mp3音乐 (*.mp3 *.mP3 *.Mp3 *.MP3)");
// The extension includes the dot; comparisons lower-case the name first or drop the dot.
const QString cMp3Extension = QStringLiteral(".mp3");
} // namespace

Qt::WindowFlags FixedWindowFlags(bool AMinimize)
{
    // No maximize button is ever added; a minimize button is added only when asked for.
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (AMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

void SetWindowFont(QWidget *AWindow)
{
    // The size is set in pixels, not points.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    AWindow->setFont(font);
}

void SetMessageFont(QLabel *ALine)
{
    // The label takes its parent's font, so SetWindowFont must already have run on the window; the
    // label is then made larger and bold.
    QFont font(ALine->parentWidget()->font());
    font.setPixelSize(16);
    font.setBold(true);
    ALine->setFont(font);
}

void FitToText(std::initializer_list<QWidget *> AControls)
{
    // adjustSize makes each control just wide enough for its own text.
    for (QWidget *control : AControls)
        control->adjustSize();
}

TfrmEditMaster::TfrmEditMaster(TScheduler *ASchedule, QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags()), ui(std::make_unique<Ui::TfrmEditMaster>()),
      FSchedule(ASchedule)
{
    // The font first: controls with a style sheet take it only when made.
    SetWindowFont(this);
    ui->setupUi(this);
    FitToText({ui->lbl5, ui->lbl6, ui->lbl2, ui->lblBeginColon1, ui->lblBeginColon2, ui->lblEndTime,
               ui->lblEndColon1, ui->lblEndColon2, ui->lblPlanLong, ui->chkLimitDate, ui->lbl1});
    SetMessageFont(ui->lblMsg);

    ui->btnSelectFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(ui->btnSelectFile, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSelectFileClick(); }); });
    // A begin list moves the end (while the end follows the begin) and then recomputes the length.
    for (QComboBox *list : {ui->cbbBeginHour, ui->cbbBeginMinute, ui->cbbBeginSecond})
        connect(list, &QComboBox::activated, this, [this] {
            RunGuarded([this] {
                FollowBegin();
                cbbBeginHourChange();
            });
        });
    for (QComboBox *list : {ui->cbbEndHour, ui->cbbEndMinute, ui->cbbEndSecond})
        connect(list, &QComboBox::activated, this, [this] {
            RunGuarded([this] {
                FEndChosen = true;
                cbbBeginHourChange();
            });
        });
    // A new music file makes the end follow that file's length.
    connect(ui->edtMusicUrl, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { FollowBegin(); }); });
    // Enter after the file dialog means OK, not the dialog again.
    ui->btnSelectFile->setAutoDefault(false);
    ui->btnOK->setDefault(true);
    connect(ui->chkLimitDate, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { chkLimitDateClick(); }); });
    connect(ui->btnOK, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // The message timer is started before OkPressed runs.
            btnOKClick();
            OkPressed();
        });
    });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    tmrAutoCleanMsg = new QTimer(this);
    tmrAutoCleanMsg->setObjectName(QStringLiteral("tmrAutoCleanMsg"));
    // The timer ticks every second, and FCleanTag counts the ticks down.
    tmrAutoCleanMsg->setInterval(1000);
    connect(tmrAutoCleanMsg, &QTimer::timeout, this,
            [this] { RunGuarded([this] { tmrAutoCleanMsgTimer(); }); });

    FormCreate();
}

TfrmEditMaster::~TfrmEditMaster() = default;

void TfrmEditMaster::SetOkCaption(const QString &ACaption)
{
    ui->btnOK->setText(ACaption);
    // A change keeps the plan's own end; a new plan's end follows again.
    FEndChosen = ACaption != cBtnAdd;
    FollowBegin();
    FShownState = FieldsState(this);
}

void TfrmEditMaster::FollowBegin()
{
    // The end follows only for a new plan whose end the user has not picked.
    if (FEndChosen || ui->btnOK->text() != cBtnAdd)
        return;
    const QString music = ui->edtMusicUrl->text().trimmed();
    // The length is read again only when the file text changes. A file with a warning counts as 0
    // ms, and a negative length from FileLength is clamped to 0.
    if (music != FLengthFile) {
        FLengthFile = music;
        FLengthMs = MusicFileWarning(music).isEmpty()
                        ? qMax<qint64>(0, TAudioPlayer::FileLength(music))
                        : 0;
    }
    QTime begin, end;
    ReadTimes(begin, end);
    if (!begin.isValid())
        return;
    // The length is rounded up to whole minutes, at least one: 61000 ms gives (61000 + 59999) /
    // 60000 = 2, and 0 ms gives 1.
    const qint64 minutes = qMax<qint64>(1, (FLengthMs + 59999) / 60000);
    const QTime last(23, 59, 59);
    // The end is capped at the day's last second: a begin of 23:58:30 plus 2 minutes has only 89
    // seconds left before 23:59:59, so the end becomes 23:59:59.
    const QTime follows =
        begin.secsTo(last) < minutes * 60 ? last : begin.addSecs(int(minutes * 60));
    // Each end list is chosen by its two-digit text.
    SelectComboText(ui->cbbEndHour, follows.toString(QStringLiteral("HH")));
    SelectComboText(ui->cbbEndMinute, follows.toString(QStringLiteral("mm")));
    SelectComboText(ui->cbbEndSecond, follows.toString(QStringLiteral("ss")));
    ComputePlanLong();
}

void TfrmEditMaster::keyPressEvent(QKeyEvent *AEvent)
{
    // Esc throws the fields away: not without asking when they were changed
    // (Cancel and the close box are asked for on purpose).
    if (AEvent->matches(QKeySequence::Cancel) && !MayDiscard(this, FShownState)) {
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TfrmEditMaster::FormCreate()
{
    setAcceptDrops(true);
    const QDate today = FSchedule->Clock().Now().date();
    // The limit dates start on the scheduler clock's today.
    ui->deLimitBeginDate->setDate(today);
    ui->deLimitEndDate->setDate(today);
    FillHours(ui->cbbBeginHour);
    FillHours(ui->cbbEndHour);
    FillMinutes(ui->cbbBeginMinute);
    FillMinutes(ui->cbbEndMinute);
    FillSeconds(ui->cbbBeginSecond);
    FillSeconds(ui->cbbEndSecond);
}

bool TfrmEditMaster::ReadTimes(QTime &ABegin, QTime &AEnd)
{
    // Also writes FBeginTime and FEndTime as text made from the three lists each, so any later
    // reader sees the latest choice.
    FBeginTime = ui->cbbBeginHour->currentText() + ':' + ui->cbbBeginMinute->currentText() + ':' +
                 ui->cbbBeginSecond->currentText();
    FEndTime = ui->cbbEndHour->currentText() + ':' + ui->cbbEndMinute->currentText() + ':' +
               ui->cbbEndSecond->currentText();
    ABegin = StrToTime(FBeginTime);
    AEnd = StrToTime(FEndTime);
    // Equal times are refused: the end must be strictly after the begin.
    return AEnd > ABegin;
}

void TfrmEditMaster::ComputePlanLong()
{
    QTime begin, end;
    if (ReadTimes(begin, end))
        ui->lblPlanLong->setText(cPlanLongPrefix + MillisecondToHHMMSS(begin.msecsTo(end)));
    else
        ui->lblPlanLong->setText(cPlanLongInvalid);
}

void TfrmEditMaster::cbbBeginHourChange()
{
    // Called whenever any begin or end list is chosen, whatever its name says.
    ComputePlanLong();
}

namespace {

// The folder a music file was last chosen from, for every editor of the run.
QString &LastMusicFolder()
{
    // A function-local static, so it is shared by every editor for the whole run.
    static QString folder;
    return folder;
}

// Where the file dialog opens: the folder last used, else the folder of the
// file in the box, else the user's music or home folder.
QString MusicStartFolder(const QString &ACurrentFile)
{
    // The remembered folder is used only while it still exists as a folder.
    if (!LastMusicFolder().isEmpty() && QFileInfo(LastMusicFolder()).isDir())
        return LastMusicFolder();
    const QFileInfo current(ACurrentFile);
    if (!ACurrentFile.isEmpty() && current.absoluteDir().exists())
        return current.absolutePath();
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return QFileInfo(music).isDir() ? music : QDir::homePath();
}

} // namespace

void TfrmEditMaster::btnSelectFileClick()
{
    QString folder = MusicStartFolder(ui->edtMusicUrl->text());
    const QString file =
        AskFileName(this, QString(), QStringLiteral("dlgSelectFile"), cFilterMp3, folder);
    if (file.isEmpty())
        return;
    ui->edtMusicUrl->setText(file);
    // The folder is remembered only when a file was picked; cancelling leaves the last folder as
    // it was.
    LastMusicFolder() = folder;
}

void TfrmEditMaster::DragFiles(const QList<QUrl> &AUrls)
{
    ui->lblMsg->setText(QString());
    // Dropped files are checked in order, and the first one that is not a local mp3 stops the loop
    // with a message. Dropping a.mp3 and then b.txt leaves a.mp3 in the box and shows cMsgOnlyMp3.
    for (const QUrl &url : AUrls) {
        const QString path = url.toLocalFile();
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        // The extension test looks at the last four characters of the name, in any letter case.
        if (path.isEmpty() || RightText(name, 4).toLower() != cMp3Extension) {
            ui->lblMsg->setText(cMsgOnlyMp3);
            break;
        }
        ui->edtMusicUrl->setText(path);
    }
}

void TfrmEditMaster::showEvent(QShowEvent *AEvent)
{
    // Files dropped anywhere on the window, its boxes included, go through
    // DragFiles: no box takes a drop as text of its own.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAcceptDrops(false);
    QDialog::showEvent(AEvent);
    // The kind's own fields are made after the common ones: Tab follows the
    // window's lines, and the editor opens in its first field.
    if (QWidget *first = SetReadingTabOrder(this))
        first->setFocus(Qt::TabFocusReason);
    // Forgetting the warned path makes each showing warn again about a file that cannot play.
    FWarnedMusicUrl.clear();
    FShownState = FieldsState(this);
}

void TfrmEditMaster::dragEnterEvent(QDragEnterEvent *AEvent)
{
    // Only drags that carry URLs are accepted, so dragged plain text is refused.
    if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

void TfrmEditMaster::dropEvent(QDropEvent *AEvent)
{
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    // The drop is accepted whatever the files turn out to be; DragFiles reports any wrong file on
    // the message line.
    AEvent->acceptProposedAction();
    RunGuarded([this, urls] { DragFiles(urls); });
}

void TfrmEditMaster::chkLimitDateClick()
{
    // The limit dates can be edited only while the box is ticked, and GetContentMaster reads them
    // only then.
    const bool on = ui->chkLimitDate->isChecked();
    ui->deLimitBeginDate->setEnabled(on);
    ui->deLimitEndDate->setEnabled(on);
}

void TfrmEditMaster::btnOKClick()
{
    // A running timer is not restarted, so its tick count carries on.
    if (!tmrAutoCleanMsg->isActive())
        tmrAutoCleanMsg->start();
}

void TfrmEditMaster::btnCancelClick()
{
    close();
}

void TfrmEditMaster::tmrAutoCleanMsgTimer()
{
    // Each tick lowers FCleanTag; the line is cleared at zero, and the count is reset to 5 for the
    // next press, which is about five seconds.
    if (--FCleanTag > 0)
        return;
    ui->lblMsg->setText(cMsgCleared);
    tmrAutoCleanMsg->stop();
    FCleanTag = 5;
}

bool TfrmEditMaster::GetContentMaster()
{
    // Checks run in order (music, times, CheckEntries, then the date range), and the first failure
    // sets the message and returns false.
    FMusicUrl = ui->edtMusicUrl->text().trimmed();
    if (FMusicUrl.isEmpty()) {
        ui->lblMsg->setText(cMsgNoMusic);
        ui->edtMusicUrl->setFocus();
        return false;
    }
    QTime begin, end;
    if (!ReadTimes(begin, end)) {
        ui->lblMsg->setText(cMsgEndNotAfterBegin);
        return false;
    }
    if (const QString problem = CheckEntries(this); !problem.isEmpty()) {
        ui->lblMsg->setText(cMsgCleared + problem);
        return false;
    }
    if (ui->chkLimitDate->isChecked()) {
        if (ui->deLimitEndDate->date() < ui->deLimitBeginDate->date()) {
            ui->lblMsg->setText(cMsgRangeReversed);
            return false;
        }
        FLimitBeginDate = DateToStr(ui->deLimitBeginDate->date());
        FLimitEndDate = DateToStr(ui->deLimitEndDate->date());
    } else {
        // With no limit ticked, both limit dates are stored as cNoLimit.
        FLimitBeginDate = cNoLimit;
        FLimitEndDate = cNoLimit;
    }
    return true;
}

bool TfrmEditMaster::ConfirmMusicFile()
{
    // A file that cannot play now is saved only when the user confirms it
    // with a second press (a USB stick may not be plugged in yet).
    const QString warning = MusicFileWarning(FMusicUrl);
    // A second press on the same path goes through, but a changed path is warned about again. The
    // warning's %1 takes the OK button's caption.
    if (warning.isEmpty() || FWarnedMusicUrl == FMusicUrl)
        return true;
    FWarnedMusicUrl = FMusicUrl;
    ui->lblMsg->setText(warning.arg(ui->btnOK->text()));
    ui->edtMusicUrl->setFocus();
    return false;
}

bool TfrmEditMaster::IsExists(const QString &APlanType, const QString &APlanName)
{
    return FSchedule->Store().Plans.IsExists(APlanName, APlanType);
}

bool TfrmEditMaster::AddPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST)
{
    // Duplicates are found by name within the same plan kind.
    if (IsExists(APlanType, FPlanName)) {
        ui->lblMsg->setText(cMsgPlanNameTaken + QString(FPlanName).remove('\''));
        return false;
    }
    // A new plan is always enabled and has an empty ID.
    const TPlan plan{QString(),  APlanType, cStatusEnabled, FPlanName,       FPlayDate,
                     FBeginTime, FEndTime,  FMusicUrl,      FLimitBeginDate, FLimitEndDate};
    if (!FSchedule->Store().Plans.AddPlan(plan)) {
        ui->lblMsg->setText(cMsgAddFailed);
        return false;
    }
    ui->lblMsg->setText(cMsgAdded);
    // The grid of that plan kind is reloaded from the store.
    FSchedule->GetPlanList(AFVST, APlanType);
    return true;
}

bool TfrmEditMaster::EditPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST,
                              const QString &AID)
{
    // A change passes an empty status.
    const TPlan plan{AID,        APlanType, QString(), FPlanName,       FPlayDate,
                     FBeginTime, FEndTime,  FMusicUrl, FLimitBeginDate, FLimitEndDate};
    if (!FSchedule->Store().Plans.EditPlan(plan)) {
        ShowInfo(cMsgChangeFailed);
        return false;
    }
    ShowInfo(cMsgChanged);
    FSchedule->GetPlanList(AFVST, APlanType);
    return true;
}

QString MusicFileWarning(const QString &AFile)
{
    const QFileInfo info(AFile);
    // Checks run in order: not a file means missing, then a wrong suffix, then the content. A file
    // that exists but cannot be opened gives no warning.
    if (!info.isFile())
        return cMsgMusicMissing;
    if (info.suffix().compare(cMp3Extension.mid(1), Qt::CaseInsensitive) != 0)
        return cMsgMusicNotMp3;
    // MPEG audio frames, as the player looks for them.
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The right suffix is not enough: the content must also hold MPEG audio frames according to
    // IsMpegAudio.
    return IsMpegAudio(file) ? QString() : cMsgMusicNotMp3;
}
