#include "gui/ufrmEditMaster.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/StringHelper.h"
#include "engine/Schedule.h"
#include "gui/Images.h"
#include "gui/MyHelper.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {
const QString cCaptionMaster = QStringLiteral("增加、修改模板窗口");
const QString cCaptionTime = QStringLiteral("定时信息");
const QString cCaptionMusic = QStringLiteral("播放内容（MP3格式，支持拖放）");
const QString cCaptionMusicFile = QStringLiteral("音乐文件:");
const QString cHintSelectFile = QStringLiteral("选择音乐文件");
const QString cCaptionPlayType = QStringLiteral("播放时间");
const QString cPlayTypeTip = QStringLiteral("温馨提示: 音乐播放结束或到了结束时间则该计划成功完成");
const QString cCaptionBegin = QStringLiteral("开始时间:");
const QString cCaptionEnd = QStringLiteral("结束时间:");
const QString cCaptionPlanLong = QStringLiteral("持续时长:");
const QString cCaptionLimitDate =
    QStringLiteral("限制播放日期（启用后只在以下日期范围内播放计划）");
const QString cCaptionDateRange = QStringLiteral("日期范围:");
const QString cCaptionTo = QStringLiteral("至");
const QString cCaptionOK = QStringLiteral("确定");
const QString cCaptionCancel = QStringLiteral("取消");
// Every letter case of the extension.
const QString cFilterMp3 = QStringLiteral("Mp3音乐 (*.mp3 *.mP3 *.Mp3 *.MP3)");
const QString cMp3Extension = QStringLiteral(".mp3");

QComboBox *NewTimeList(QWidget *AParent, const QString &AName, int AX, int AY)
{
    auto *combo = new QComboBox(AParent);
    combo->setObjectName(AName);
    combo->setGeometry(AX, AY, 52, 24);
    return combo;
}

QGroupBox *NewGroup(QWidget *AParent, const QString &AName, const QString &ACaption, int AY,
                    int AHeight)
{
    auto *box = new QGroupBox(ACaption, AParent);
    box->setObjectName(AName);
    box->setGeometry(5, AY, 570, AHeight);
    return box;
}

} // namespace

Qt::WindowFlags FixedWindowFlags(bool AMinimize)
{
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (AMinimize)
        flags |= Qt::WindowMinimizeButtonHint;
    return flags;
}

void SetUpFixedWindow(QDialog *AWindow, const QString &AName, const QString &ACaption,
                      const QSize &ASize)
{
    AWindow->setObjectName(AName);
    AWindow->setWindowTitle(ACaption);
    AWindow->setFixedSize(ASize);
    AWindow->setModal(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    AWindow->setFont(font);
}

QDateEdit *NewDateEdit(QWidget *AParent, const QString &AName, int AX, int AY, int AWidth)
{
    auto *edit = new QDateEdit(AParent);
    edit->setObjectName(AName);
    edit->setDisplayFormat(cDateEditFormat);
    edit->setCalendarPopup(true);
    edit->setGeometry(AX, AY, AWidth + 10, 24);
    return edit;
}

QLabel *NewMessageLine(QWidget *AParent, const QRect &AGeometry)
{
    auto *line = new QLabel(cMsgNone, AParent);
    line->setObjectName(QStringLiteral("lblMsg"));
    QFont font(AParent->font());
    font.setPixelSize(16);
    font.setBold(true);
    line->setFont(font);
    line->setGeometry(AGeometry);
    return line;
}

QLabel *NewLabel(QWidget *AParent, const QString &AName, const QString &AText, int AX, int AY)
{
    auto *label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    label->move(AX, AY);
    label->adjustSize();
    return label;
}

TfrmEditMaster::TfrmEditMaster(TScheduler *ASchedule, QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags()), FSchedule(ASchedule)
{
    SetUpFixedWindow(this, QStringLiteral("frmEditMaster"), cCaptionMaster, QSize(580, 472));

    gbTime = NewGroup(this, QStringLiteral("gbTime"), cCaptionTime, 5, 100);

    gbMusicUrl = NewGroup(this, QStringLiteral("gbMusicUrl"), cCaptionMusic, 110, 85);
    lbl5 = NewLabel(gbMusicUrl, QStringLiteral("lbl5"), cCaptionMusicFile, 15, 40);
    edtMusicUrl = new QLineEdit(gbMusicUrl);
    edtMusicUrl->setObjectName(QStringLiteral("edtMusicUrl"));
    edtMusicUrl->setGeometry(85, 36, 429, 24);
    btnSelectFile = new QPushButton(gbMusicUrl);
    btnSelectFile->setObjectName(QStringLiteral("btnSelectFile"));
    btnSelectFile->setGeometry(520, 35, 25, 25);
    btnSelectFile->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnSelectFile->setToolTip(cHintSelectFile);
    connect(btnSelectFile, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnSelectFileClick(); }); });

    gbPlayType = NewGroup(this, QStringLiteral("gbPlayType"), cCaptionPlayType, 200, 110);
    lbl6 = NewLabel(gbPlayType, QStringLiteral("lbl6"), cPlayTypeTip, 15, 24);
    NewLabel(gbPlayType, QStringLiteral("lbl2"), cCaptionBegin, 15, 57);
    cbbBeginHour = NewTimeList(gbPlayType, QStringLiteral("cbbBeginHour"), 85, 53);
    NewLabel(gbPlayType, QString(), QStringLiteral(":"), 139, 57);
    cbbBeginMinute = NewTimeList(gbPlayType, QStringLiteral("cbbBeginMinute"), 146, 53);
    NewLabel(gbPlayType, QString(), QStringLiteral(":"), 200, 57);
    cbbBeginSecond = NewTimeList(gbPlayType, QStringLiteral("cbbBeginSecond"), 207, 53);
    NewLabel(gbPlayType, QString(), cCaptionEnd, 290, 57);
    cbbEndHour = NewTimeList(gbPlayType, QStringLiteral("cbbEndHour"), 360, 53);
    NewLabel(gbPlayType, QString(), QStringLiteral(":"), 414, 57);
    cbbEndMinute = NewTimeList(gbPlayType, QStringLiteral("cbbEndMinute"), 421, 53);
    NewLabel(gbPlayType, QString(), QStringLiteral(":"), 475, 57);
    cbbEndSecond = NewTimeList(gbPlayType, QStringLiteral("cbbEndSecond"), 482, 53);
    lblPlanLong = NewLabel(gbPlayType, QStringLiteral("lblPlanLong"), cCaptionPlanLong, 15, 86);
    lblPlanLong->setFixedWidth(540);
    for (QComboBox *list :
         {cbbBeginHour, cbbBeginMinute, cbbBeginSecond, cbbEndHour, cbbEndMinute, cbbEndSecond})
        connect(list, &QComboBox::activated, this,
                [this] { RunGuarded([this] { cbbBeginHourChange(); }); });

    gbLimitDate = NewGroup(this, QStringLiteral("gbLimitDate"), cCaptionLimitDate, 315, 85);
    chkLimitDate = new QCheckBox(cCaptionDateRange, gbLimitDate);
    chkLimitDate->setObjectName(QStringLiteral("chkLimitDate"));
    chkLimitDate->move(15, 40);
    chkLimitDate->adjustSize();
    deLimitBeginDate = NewDateEdit(gbLimitDate, QStringLiteral("deLimitBeginDate"), 110, 37, 100);
    lbl1 = NewLabel(gbLimitDate, QStringLiteral("lbl1"), cCaptionTo, 228, 41);
    deLimitEndDate = NewDateEdit(gbLimitDate, QStringLiteral("deLimitEndDate"), 250, 37, 100);
    deLimitBeginDate->setEnabled(false);
    deLimitEndDate->setEnabled(false);
    connect(chkLimitDate, &QCheckBox::toggled, this,
            [this] { RunGuarded([this] { chkLimitDateClick(); }); });

    lblMsg = NewMessageLine(this, QRect(10, 420, 380, 30));

    btnOK = new QPushButton(cCaptionOK, this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(405, 422, 75, 28);
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            btnOKClick();
            OkPressed();
        });
    });
    btnCancel = new QPushButton(cCaptionCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(490, 422, 75, 28);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    tmrAutoCleanMsg = new QTimer(this);
    tmrAutoCleanMsg->setObjectName(QStringLiteral("tmrAutoCleanMsg"));
    tmrAutoCleanMsg->setInterval(1000);
    connect(tmrAutoCleanMsg, &QTimer::timeout, this,
            [this] { RunGuarded([this] { tmrAutoCleanMsgTimer(); }); });

    FormCreate();
}

TfrmEditMaster::~TfrmEditMaster() = default;

void TfrmEditMaster::FormCreate()
{
    setAcceptDrops(true);
    const QDate today = Now().date();
    deLimitBeginDate->setDate(today);
    deLimitEndDate->setDate(today);
    FillHours(cbbBeginHour);
    FillHours(cbbEndHour);
    FillMinutes(cbbBeginMinute);
    FillMinutes(cbbEndMinute);
    FillSeconds(cbbBeginSecond);
    FillSeconds(cbbEndSecond);
}

bool TfrmEditMaster::ReadTimes(QTime &ABegin, QTime &AEnd)
{
    FBeginTime = cbbBeginHour->currentText() + ':' + cbbBeginMinute->currentText() + ':' +
                 cbbBeginSecond->currentText();
    FEndTime = cbbEndHour->currentText() + ':' + cbbEndMinute->currentText() + ':' +
               cbbEndSecond->currentText();
    ABegin = StrToTime(FBeginTime);
    AEnd = StrToTime(FEndTime);
    return AEnd > ABegin;
}

void TfrmEditMaster::ComputePlanLong()
{
    QTime begin, end;
    if (ReadTimes(begin, end))
        lblPlanLong->setText(cPlanLongPrefix + MillisecondToHHMMSS(begin.msecsTo(end)));
    else
        lblPlanLong->setText(cPlanLongInvalid);
}

void TfrmEditMaster::cbbBeginHourChange()
{
    ComputePlanLong();
}

void TfrmEditMaster::btnSelectFileClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSelectFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(cFilterMp3);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtMusicUrl->setText(dialog.selectedFiles().first());
}

void TfrmEditMaster::DragFiles(const QList<QUrl> &AUrls)
{
    lblMsg->setText(QString());
    for (const QUrl &url : AUrls) {
        const QString path = url.toLocalFile();
        const QString name = path.mid(path.lastIndexOf('/') + 1);
        if (path.isEmpty() || RightText(name, 4).toLower() != cMp3Extension) {
            lblMsg->setText(cMsgOnlyMp3);
            break;
        }
        edtMusicUrl->setText(path);
    }
}

void TfrmEditMaster::showEvent(QShowEvent *AEvent)
{
    // Files dropped anywhere on the window, its boxes included, go through
    // DragFiles: no box takes a drop as text of its own.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAcceptDrops(false);
    QDialog::showEvent(AEvent);
}

void TfrmEditMaster::dragEnterEvent(QDragEnterEvent *AEvent)
{
    if (AEvent->mimeData()->hasUrls())
        AEvent->acceptProposedAction();
}

void TfrmEditMaster::dropEvent(QDropEvent *AEvent)
{
    const QList<QUrl> urls = AEvent->mimeData()->urls();
    AEvent->acceptProposedAction();
    RunGuarded([this, urls] { DragFiles(urls); });
}

void TfrmEditMaster::chkLimitDateClick()
{
    const bool on = chkLimitDate->isChecked();
    deLimitBeginDate->setEnabled(on);
    deLimitEndDate->setEnabled(on);
}

void TfrmEditMaster::btnOKClick()
{
    if (!tmrAutoCleanMsg->isActive())
        tmrAutoCleanMsg->start();
}

void TfrmEditMaster::btnCancelClick()
{
    close();
}

void TfrmEditMaster::tmrAutoCleanMsgTimer()
{
    if (--FCleanTag > 0)
        return;
    lblMsg->setText(cMsgCleared);
    tmrAutoCleanMsg->stop();
    FCleanTag = 5;
}

bool TfrmEditMaster::GetContentMaster()
{
    FMusicUrl = edtMusicUrl->text().trimmed();
    if (FMusicUrl.isEmpty()) {
        lblMsg->setText(cMsgNoMusic);
        edtMusicUrl->setFocus();
        return false;
    }
    QTime begin, end;
    if (!ReadTimes(begin, end)) {
        lblMsg->setText(cMsgEndNotAfterBegin);
        return false;
    }
    if (chkLimitDate->isChecked()) {
        if (deLimitEndDate->date() < deLimitBeginDate->date()) {
            lblMsg->setText(cMsgRangeReversed);
            return false;
        }
        FLimitBeginDate = DateToStr(deLimitBeginDate->date());
        FLimitEndDate = DateToStr(deLimitEndDate->date());
    } else {
        FLimitBeginDate = cNoLimit;
        FLimitEndDate = cNoLimit;
    }
    return true;
}

bool TfrmEditMaster::IsExists(const QString &APlanType, const QString &APlanName)
{
    return FSchedule->Store().Plans.IsExists(APlanName, APlanType);
}

bool TfrmEditMaster::AddPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST)
{
    if (IsExists(APlanType, FPlanName)) {
        lblMsg->setText(cMsgPlanNameTaken + QString(FPlanName).remove('\''));
        return false;
    }
    const TPlan plan{QString(),  APlanType, cStatusEnabled, FPlanName,       FPlayDate,
                     FBeginTime, FEndTime,  FMusicUrl,      FLimitBeginDate, FLimitEndDate};
    if (!FSchedule->Store().Plans.AddPlan(plan)) {
        lblMsg->setText(cMsgAddFailed);
        return false;
    }
    lblMsg->setText(cMsgAdded);
    FSchedule->GetPlanList(AFVST, APlanType);
    return true;
}

bool TfrmEditMaster::EditPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST,
                              const QString &AID)
{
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
