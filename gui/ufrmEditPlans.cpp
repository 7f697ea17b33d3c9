/*
 * Holds what each kind of plan editor adds to the frame. Each constructor loads the shared name
 * box and then its own play-date controls into the frame's gbTime, and sets its title and name-box
 * width. Pressing OK runs TfrmEditPlan::OkPressed: the kind's GetContent (the name, then the play
 * date from PlayDateText), then the frame's GetContentMaster and ConfirmMusicFile, then AddPlan or
 * EditPlan, chosen by the OK caption. InitData works the other way, copying a grid row into the
 * fields and controls, and ShowPlayDate hands the play-date text back to the kind.
 */
#include "gui/ufrmEditPlans.h"
#include "ui_ufrmEditDay.h"
#include "ui_ufrmEditMaster.h"
#include "ui_ufrmEditMonth.h"
#include "ui_ufrmEditOnce.h"
#include "ui_ufrmEditPlan.h"
#include "ui_ufrmEditWeek.h"

#include "core/FormatHelper.h"
#include "core/StringHelper.h"
#include "engine/Schedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/MyHelper.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString cCaptionOnce = QStringLiteral("编辑：一次性定时播放");
const QString cCaptionDay = QStringLiteral("编辑：每天定期播放");
const QString cCaptionWeek = QStringLiteral("编辑：每周定期播放");
const QString cCaptionMonth = QStringLiteral("编辑：每月定期播放");
} // namespace

TfrmEditPlan::TfrmEditPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST,
                           TScheduler *ASchedule, QWidget *AParent, int ANameWidth)
    : TfrmEditMaster(ASchedule, AParent), FKindPlanType(APlanType), FVST(AFVST),
      planUi(std::make_unique<Ui::TfrmEditPlan>())
{
    // The name box is set up in gbTime before any kind calls its own setupUi there, so the kind's
    // play-date controls come after it.
    planUi->setupUi(ui->gbTime);
    FitToText({planUi->lbl3});
    // Each kind gives its own width of the name box.
    planUi->edtPlanName->resize(ANameWidth, planUi->edtPlanName->height());
}

TfrmEditPlan::~TfrmEditPlan() = default;

bool TfrmEditPlan::GetContent()
{
    // The name is trimmed first, so a name made only of spaces counts as empty and is refused.
    FPlanName = planUi->edtPlanName->text().trimmed();
    if (FPlanName.isEmpty()) {
        ui->lblMsg->setText(cMsgNoPlanName);
        planUi->edtPlanName->setFocus();
        return false;
    }
    // The kind's text is taken as it is; an empty play date passes here, and only the week kind
    // refuses it in its override.
    FPlayDate = PlayDateText();
    return true;
}

void TfrmEditPlan::CleanContent()
{
    planUi->edtPlanName->clear();
}

void TfrmEditPlan::InitData(PGridData AData)
{
    // A change keeps the plan's own end: its music is not measured for one.
    FEndChosen = true;
    FID = AData->value[PlanCell::ID];
    FPlanName = AData->value[PlanCell::PlanName];
    FPlayDate = AData->value[PlanCell::PlayDate];
    FBeginTime = AData->value[PlanCell::BeginTime];
    FEndTime = AData->value[PlanCell::EndTime];
    FMusicUrl = AData->value[PlanCell::MusicUrl];
    // Only kinds with a date range read the range cells; in the one-time editor the limit fields
    // keep whatever they already held.
    if (HasDateRange()) {
        FLimitBeginDate = AData->value[PlanCell::LimitBeginDate];
        FLimitEndDate = AData->value[PlanCell::LimitEndDate];
    }
    planUi->edtPlanName->setText(FPlanName);
    ShowPlayDate(FPlayDate);
    ui->edtMusicUrl->setText(FMusicUrl);
    // Stored times are read by position: characters 0–1, 3–4 and 6–7. For example, "08:30:15"
    // selects 08, 30 and 15.
    SelectComboText(ui->cbbBeginHour, FBeginTime.mid(0, 2));
    SelectComboText(ui->cbbBeginMinute, FBeginTime.mid(3, 2));
    SelectComboText(ui->cbbBeginSecond, FBeginTime.mid(6, 2));
    SelectComboText(ui->cbbEndHour, FEndTime.mid(0, 2));
    SelectComboText(ui->cbbEndMinute, FEndTime.mid(3, 2));
    SelectComboText(ui->cbbEndSecond, FEndTime.mid(6, 2));
    // The duration line is recomputed only for kinds with a date range, and only after both times
    // have been selected.
    if (HasDateRange())
        ComputePlanLong();
    // The range is first put into its unchecked state through the same handler a click uses. The
    // box is checked again below only when the row holds real limits, other than cNoLimit.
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
    // The kind's checks run before the frame's, so a missing name or weekday is reported before
    // any music or time problem. ConfirmMusicFile runs last, so its warning appears only once
    // everything else is valid.
    if (!GetContent())
        return;
    if (!GetContentMaster() || !ConfirmMusicFile())
        return;
    // Any caption other than cBtnAdd means a change, written under the FID that InitData loaded.
    if (ui->btnOK->text() == cBtnAdd) {
        if (AddPlan(FKindPlanType, FVST)) {
            // After an add, the window stays open for the next plan. Only what CleanContent clears
            // is reset (the name, and in the week kind its days), and the state is taken again so
            // that Esc asks only about edits made after this add.
            CleanContent();
            // Ready for the next one, whose end follows its begin again.
            planUi->edtPlanName->setFocus();
            FEndChosen = false;
            FShownState = FieldsState(this);
        }
        return;
    }
    if (EditPlan(FKindPlanType, FVST, FID)) {
        // Only the week kind clears its fields before closing after a change.
        if (CleansAfterChange())
            CleanContent();
        close();
    }
}

TfrmEditOnce::TfrmEditOnce(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeOnce, AFVST, ASchedule, AParent, 404),
      kindUi(std::make_unique<Ui::TfrmEditOnce>())
{
    setObjectName(QStringLiteral("frmEditOnce"));
    setWindowTitle(cCaptionOnce);
    kindUi->setupUi(ui->gbTime);
    FitToText({kindUi->lbl4});
    // A one-time plan has no date range: its limits are always stored as
    // "不限制".
    ui->chkLimitDate->setChecked(false);
    ui->chkLimitDate->setEnabled(false);
    ui->deLimitBeginDate->setEnabled(false);
    ui->deLimitEndDate->setEnabled(false);
    // The play date starts at today's date from the scheduler's clock.
    kindUi->deDate->setDate(FSchedule->Clock().Now().date());
}

TfrmEditOnce::~TfrmEditOnce() = default;

QString TfrmEditOnce::PlayDateText()
{
    return DateToStr(kindUi->deDate->date());
}

void TfrmEditOnce::ShowPlayDate(const QString &APlayDate)
{
    kindUi->deDate->setDate(StrToDate(APlayDate));
}

TfrmEditDay::TfrmEditDay(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeDay, AFVST, ASchedule, AParent, 429),
      kindUi(std::make_unique<Ui::TfrmEditDay>())
{
    setObjectName(QStringLiteral("frmEditDay"));
    setWindowTitle(cCaptionDay);
    kindUi->setupUi(ui->gbTime);
    FitToText({kindUi->lbl4});
}

TfrmEditDay::~TfrmEditDay() = default;

QString TfrmEditDay::PlayDateText()
{
    // The daily kind has no play-date control: every daily plan stores this same text, and its
    // ShowPlayDate does nothing.
    return cPlayDateDaily;
}

TfrmEditWeek::TfrmEditWeek(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeWeek, AFVST, ASchedule, AParent, 429),
      kindUi(std::make_unique<Ui::TfrmEditWeek>())
{
    setObjectName(QStringLiteral("frmEditWeek"));
    setWindowTitle(cCaptionWeek);
    kindUi->setupUi(ui->gbTime);
    // The array order fixes index 0 as Monday through index 6 as Sunday. PlayDateText and
    // ShowPlayDate both depend on this order matching WeekPlayDate and WeekdayChars.
    chk = {kindUi->chk1, kindUi->chk2, kindUi->chk3, kindUi->chk4,
           kindUi->chk5, kindUi->chk6, kindUi->chk7};
    FitToText({kindUi->lbl4, kindUi->chk1, kindUi->chk2, kindUi->chk3, kindUi->chk4, kindUi->chk5,
               kindUi->chk6, kindUi->chk7});
}

TfrmEditWeek::~TfrmEditWeek() = default;

bool TfrmEditWeek::GetContent()
{
    if (!TfrmEditPlan::GetContent())
        return false;
    // The name check runs first; an empty play date here means that no day box is checked.
    if (FPlayDate.isEmpty()) {
        ui->lblMsg->setText(cMsgNoWeekday);
        return false;
    }
    return true;
}

QString TfrmEditWeek::PlayDateText()
{
    // For example, checking only chk1 and chk3 gives {true, false, true, false, false, false,
    // false}.
    std::array<bool, 7> days{};
    for (size_t i = 0; i < 7; ++i)
        days[i] = chk[i]->isChecked();
    return WeekPlayDate(days);
}

void TfrmEditWeek::ShowPlayDate(const QString &APlayDate)
{
    // A box is checked when the stored text contains the weekday character at the same index.
    for (size_t i = 0; i < 7; ++i)
        chk[i]->setChecked(APlayDate.contains(WeekdayChars()[i]));
}

void TfrmEditWeek::CleanContent()
{
    TfrmEditPlan::CleanContent();
    // Every check box in gbTime is cleared, found by its type rather than through chk.
    for (QCheckBox *box : ui->gbTime->findChildren<QCheckBox *>())
        box->setChecked(false);
}

TfrmEditMonth::TfrmEditMonth(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent)
    : TfrmEditPlan(cPlanTypeMonth, AFVST, ASchedule, AParent, 404),
      kindUi(std::make_unique<Ui::TfrmEditMonth>())
{
    setObjectName(QStringLiteral("frmEditMonth"));
    setWindowTitle(cCaptionMonth);
    kindUi->setupUi(ui->gbTime);
    QLabel *lbl4 = kindUi->lbl4;
    FitToText({lbl4});
    // The day list stands in the gap of the label between "每月" and "号",
    // wherever the machine's font puts that gap. The .ui holds the place
    // for the usual stand-in for Tahoma.
    const int gapStart =
        lbl4->x() + lbl4->fontMetrics().horizontalAdvance(QStringLiteral("播放日期:   每月 "));
    const int gapEnd =
        lbl4->x() + lbl4->width() - lbl4->fontMetrics().horizontalAdvance(QStringLiteral(" 号"));
    // When the measured gap is narrower than 76 px, the list still gets 76 px and reaches past the
    // gap.
    kindUi->cbbDay->setGeometry(gapStart, kindUi->cbbDay->y(), std::max(76, gapEnd - gapStart),
                                kindUi->cbbDay->height());
    // The dialog filters the day list's events, so eventFilter below sees each key press before
    // the list does.
    kindUi->cbbDay->installEventFilter(this);
    FillDays();
}

TfrmEditMonth::~TfrmEditMonth() = default;

void TfrmEditMonth::FillDays()
{
    kindUi->cbbDay->clear();
    // The list always offers days 1 to 31, whatever the month, so index 0 is day 1.
    for (int day = 1; day <= 31; ++day)
        kindUi->cbbDay->addItem(QString::number(day));
    kindUi->cbbDay->setCurrentIndex(0);
}

QString TfrmEditMonth::PlayDateText()
{
    return MonthPlayDate(kindUi->cbbDay->currentText());
}

void TfrmEditMonth::ShowPlayDate(const QString &APlayDate)
{
    // The day is taken from between cMonthPrefix and cMonthSuffix, which MonthPlayDate is expected
    // to wrap around it.
    SelectComboText(kindUi->cbbDay, TextBetween(APlayDate, cMonthPrefix, cMonthSuffix).trimmed());
}

bool TfrmEditMonth::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Only digits and backspace reach the day list.
    if (AWatched == kindUi->cbbDay && AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        const QString text = key->text();
        // Keys with empty or non-printable text, such as the arrow keys, Backspace and Tab, pass
        // on unchanged. A printable character that is not 0–9 is swallowed by returning true.
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar ch = text.at(0);
            if (!(ch >= '0' && ch <= '9'))
                return true;
        }
    }
    return TfrmEditPlan::eventFilter(AWatched, AEvent);
}
