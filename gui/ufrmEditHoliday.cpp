#include "gui/ufrmEditHoliday.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/PlanRecords.h"
#include "engine/Schedule.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditMaster.h"
#include "platform/Clock.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString cCaptionHoliday = QStringLiteral("编辑：排除节假日");
const QString cCaptionHolidayName = QStringLiteral("节假日名称:");
const QString cCaptionBeginDate = QStringLiteral("开始日期:");
const QString cCaptionEndDate = QStringLiteral("结束日期:");
} // namespace

TfrmEditHoliday::TfrmEditHoliday(TVirtualTreeAdapter *AFVSTHoliday, TScheduler *ASchedule,
                                 QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags()), FVSTHoliday(AFVSTHoliday), FSchedule(ASchedule)
{
    SetUpFixedWindow(this, QStringLiteral("frmEditHoliday"), cCaptionHoliday, QSize(359, 222));

    lbl1 = NewLabel(this, QStringLiteral("lbl1"), cCaptionHolidayName, 40, 34);
    edtHolidayName = new QLineEdit(this);
    edtHolidayName->setObjectName(QStringLiteral("edtHolidayName"));
    edtHolidayName->setGeometry(125, 30, 194, 24);
    lbl2 = NewLabel(this, QStringLiteral("lbl2"), cCaptionBeginDate, 40, 74);
    deBeginDate = NewDateEdit(this, QStringLiteral("deBeginDate"), 125, 70, 184);
    lbl3 = NewLabel(this, QStringLiteral("lbl3"), cCaptionEndDate, 40, 114);
    deEndDate = NewDateEdit(this, QStringLiteral("deEndDate"), 125, 110, 184);

    lblMsg = NewMessageLine(this, QRect(10, 145, 340, 28));

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(150, 182, 75, 28);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOkClick(); }); });
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(244, 182, 75, 28);
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    const QDate today = Now().date();
    deBeginDate->setDate(today);
    deEndDate->setDate(today);
}

bool TfrmEditHoliday::GetContent()
{
    FStatus = cStatusEnabled;
    FHolidayName = edtHolidayName->text().trimmed();
    if (FHolidayName.isEmpty()) {
        lblMsg->setText(cMsgNoHolidayName);
        edtHolidayName->setFocus();
        return false;
    }
    if (deEndDate->date() < deBeginDate->date()) {
        lblMsg->setText(cMsgHolidayReversed);
        return false;
    }
    FBeginDate = DateToStr(deBeginDate->date());
    FEndDate = DateToStr(deEndDate->date());
    return true;
}

bool TfrmEditHoliday::IsHolidayExists(const QString &AHolidayName)
{
    return FSchedule->Store().Holidays.IsHolidayExists(AHolidayName);
}

bool TfrmEditHoliday::AddHoliday()
{
    if (IsHolidayExists(FHolidayName)) {
        lblMsg->setText(cMsgHolidayNameTaken + QString(FHolidayName).remove('\''));
        return false;
    }
    if (!FSchedule->Store().Holidays.AddHoliday(
            THoliday{QString(), FStatus, FHolidayName, FBeginDate, FEndDate})) {
        lblMsg->setText(cMsgHolidayAddFailed);
        return false;
    }
    lblMsg->setText(cMsgHolidayAdded);
    FSchedule->GetHolidayList();
    return true;
}

bool TfrmEditHoliday::EditHoliday(const QString &AID)
{
    if (!FSchedule->Store().Holidays.EditHoliday(
            THoliday{AID, QString(), FHolidayName, FBeginDate, FEndDate})) {
        ShowInfo(cMsgChangeFailed);
        return false;
    }
    ShowInfo(cMsgChanged);
    FSchedule->GetHolidayList();
    return true;
}

void TfrmEditHoliday::CleanContent()
{
    edtHolidayName->clear();
}

void TfrmEditHoliday::btnOkClick()
{
    if (!GetContent())
        return;
    if (btnOk->text() == cBtnAdd) {
        if (AddHoliday())
            CleanContent();
        return;
    }
    if (EditHoliday(FID))
        close();
}

void TfrmEditHoliday::btnCancelClick()
{
    close();
}

void TfrmEditHoliday::InitData(PGridData AData)
{
    FID = AData->value[HolidayCell::ID];
    FHolidayName = AData->value[HolidayCell::HolidayName];
    FBeginDate = AData->value[HolidayCell::BeginDate];
    FEndDate = AData->value[HolidayCell::EndDate];
    edtHolidayName->setText(FHolidayName);
    deBeginDate->setDate(StrToDate(FBeginDate));
    deEndDate->setDate(StrToDate(FEndDate));
}
