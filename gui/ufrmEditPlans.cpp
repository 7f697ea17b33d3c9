#include "gui/ufrmEditPlans.h"
#include "ui_ufrmEditMaster.h"

#include "core/FormatHelper.h"
#include "core/StringHelper.h"
#include "engine/Schedule.h"
#include "gui/MyHelper.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString cCaptionPlanName = QStringLiteral("计划名称:");
const QString cCaptionPlayDate = QStringLiteral("播放日期:");
const QString cCaptionPlayDateDaily = QStringLiteral("播放日期:  每天");
const QString cCaptionPlayDateMonthly = QStringLiteral("播放日期:   每月                     号");
const QString cCaptionOnce = QStringLiteral("编辑：一次性定时播放");
const QString cCaptionDay = QStringLiteral("编辑：每天定期播放");
const QString cCaptionWeek = QStringLiteral("编辑：每周定期播放");
const QString cCaptionMonth = QStringLiteral("编辑：每月定期播放");
const std::array<QString, 7> cWeekdayBoxes{
    QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
    QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
} // namespace

TfrmEditPlan::TfrmEditPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST,
                           TScheduler *ASchedule, QWidget *AParent, int ANameWidth)
    : TfrmEditMaster(ASchedule, AParent), FKindPlanType(APlanType), FVST(AFVST)
{
    lbl3 = NewLabel(ui->gbTime, QStringLiteral("lbl3"), cCaptionPlanName, 15, 32);
    edtPlanName = new QLineEdit(ui->gbTime);
    edtPlanName->setObjectName(QStringLiteral("edtPlanName"));
    edtPlanName->setGeometry(85, 28, ANameWidth, 24);
    lbl4 = NewLabel(ui->gbTime, QStringLiteral("lbl4"), cCaptionPlayDate, 15, 67);
}

bool TfrmEditPlan::GetContent()
{
    FPlanName = edtPlanName->text().trimmed();
    if (FPlanName.isEmpty()) {
        ui->lblMsg->setText(cMsgNoPlanName);
        edtPlanName->setFocus();
        return false;
    }
    FPlayDate = PlayDateText();
    return true;
}

void TfrmEditPlan::CleanContent()
{
    edtPlanName->clear();
}

void TfrmEditPlan::InitData(PGridData AData)
{
    FID = AData->value[PlanCell::ID];
    FPlanName = AData->value[PlanCell::PlanName];
    FPlayDate = AData->value[PlanCell::PlayDate];
    FBeginTime = AData->value[PlanCell::BeginTime];
    FEndTime = AData->value[PlanCell::EndTime];
    FMusicUrl = AData->value[PlanCell::MusicUrl];
    if (HasDateRange()) {
        FLimitBeginDate = AData->value[PlanCell::LimitBeginDate];
        FLimitEndDate = AData->value[PlanCell::LimitEndDate];
    }
    edtPlanName->setText(FPlanName);
    ShowPlayDate(FPlayDate);
    ui->edtMusicUrl->setText(FMusicUrl);
    SelectComboText(ui->cbbBeginHour, FBeginTime.mid(0, 2));
    SelectComboText(ui->cbbBeginMinute, FBeginTime.mid(3, 2));
    SelectComboText(ui->cbbBeginSecond, FBeginTime.mid(6, 2));
    SelectComboText(ui->cbbEndHour, FEndTime.mid(0, 2));
    SelectComboText(ui->cbbEndMinute, FEndTime.mid(3, 2));
    SelectComboText(ui->cbbEndSecond, FEndTime.mid(6, 2));
    if (HasDateRange())
        ComputePlanLong();
    ui->chkLimitDate->setChecked(false);
    chkLimitDateClick();
    if (HasDateRange() && FLimitBeginDate != cNoLimit) {
        ui->chkLimitDate->setChecked(true);
        ui->deLimitBeginDate->setDate(StrToDate(FLimitBeginDate));
        ui->deLimitEndDate->setDate(StrToDate(FLimitEndDate));
    }
}

void TfrmEditPlan::OkPressed()
{
    if (!GetContent())
        return;
    if (!GetContentMaster())
        return;
    if (ui->btnOK->text() == cBtnAdd) {
        if (AddPlan(FKindPlanType, FVST))
            CleanContent();
        return;
    }
    if (EditPlan(FKindPlanType, FVST, FID)) {
        if (CleansAfterChange())
            CleanContent();
        close();
    }
}

TfrmEditOnce::TfrmEditOnce(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeOnce, AFVST, ASchedule, AParent, 404)
{
    setObjectName(QStringLiteral("frmEditOnce"));
    setWindowTitle(cCaptionOnce);
    deDate = NewDateEdit(ui->gbTime, QStringLiteral("deDate"), 85, 63, 100);
    // A one-time plan has no date range: its limits are always stored as
    // "不限制".
    ui->chkLimitDate->setChecked(false);
    ui->chkLimitDate->setEnabled(false);
    ui->deLimitBeginDate->setEnabled(false);
    ui->deLimitEndDate->setEnabled(false);
    deDate->setDate(FSchedule->Clock().Now().date());
}

QString TfrmEditOnce::PlayDateText()
{
    return DateToStr(deDate->date());
}

void TfrmEditOnce::ShowPlayDate(const QString &APlayDate)
{
    deDate->setDate(StrToDate(APlayDate));
}

TfrmEditDay::TfrmEditDay(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeDay, AFVST, ASchedule, AParent, 429)
{
    setObjectName(QStringLiteral("frmEditDay"));
    setWindowTitle(cCaptionDay);
    lbl4->setText(cCaptionPlayDateDaily);
    lbl4->adjustSize();
}

QString TfrmEditDay::PlayDateText()
{
    return cPlayDateDaily;
}

TfrmEditWeek::TfrmEditWeek(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeWeek, AFVST, ASchedule, AParent, 429)
{
    setObjectName(QStringLiteral("frmEditWeek"));
    setWindowTitle(cCaptionWeek);
    for (int i = 0; i < 7; ++i) {
        chk[size_t(i)] = new QCheckBox(cWeekdayBoxes[size_t(i)], ui->gbTime);
        chk[size_t(i)]->setObjectName(QStringLiteral("chk%1").arg(i + 1));
        chk[size_t(i)]->move(85 + i * 62, 65);
        chk[size_t(i)]->adjustSize();
    }
}

bool TfrmEditWeek::GetContent()
{
    if (!TfrmEditPlan::GetContent())
        return false;
    if (FPlayDate.isEmpty()) {
        ui->lblMsg->setText(cMsgNoWeekday);
        return false;
    }
    return true;
}

QString TfrmEditWeek::PlayDateText()
{
    std::array<bool, 7> days{};
    for (size_t i = 0; i < 7; ++i)
        days[i] = chk[i]->isChecked();
    return WeekPlayDate(days);
}

void TfrmEditWeek::ShowPlayDate(const QString &APlayDate)
{
    for (size_t i = 0; i < 7; ++i)
        chk[i]->setChecked(APlayDate.contains(WeekdayChars()[i]));
}

void TfrmEditWeek::CleanContent()
{
    TfrmEditPlan::CleanContent();
    for (QCheckBox *box : ui->gbTime->findChildren<QCheckBox *>())
        box->setChecked(false);
}

TfrmEditMonth::TfrmEditMonth(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeMonth, AFVST, ASchedule, AParent, 404)
{
    setObjectName(QStringLiteral("frmEditMonth"));
    setWindowTitle(cCaptionMonth);
    lbl4->setText(cCaptionPlayDateMonthly);
    lbl4->adjustSize();
    // The day list stands in the gap of the label between "每月" and "号".
    cbbDay = new QComboBox(ui->gbTime);
    cbbDay->setObjectName(QStringLiteral("cbbDay"));
    const int gapStart =
        lbl4->x() + lbl4->fontMetrics().horizontalAdvance(QStringLiteral("播放日期:   每月 "));
    const int gapEnd =
        lbl4->x() + lbl4->width() - lbl4->fontMetrics().horizontalAdvance(QStringLiteral(" 号"));
    cbbDay->setGeometry(gapStart, 63, std::max(76, gapEnd - gapStart), 24);
    cbbDay->installEventFilter(this);
    FillDays();
}

void TfrmEditMonth::FillDays()
{
    cbbDay->clear();
    for (int day = 1; day <= 31; ++day)
        cbbDay->addItem(QString::number(day));
    cbbDay->setCurrentIndex(0);
}

QString TfrmEditMonth::PlayDateText()
{
    return MonthPlayDate(cbbDay->currentText());
}

void TfrmEditMonth::ShowPlayDate(const QString &APlayDate)
{
    SelectComboText(cbbDay, TextBetween(APlayDate, cMonthPrefix, cMonthSuffix).trimmed());
}

bool TfrmEditMonth::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Only digits and backspace reach the day list.
    if (AWatched == cbbDay && AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar ch = text.at(0);
            if (!(ch >= '0' && ch <= '9'))
                return true;
        }
    }
    return TfrmEditPlan::eventFilter(AWatched, AEvent);
}
