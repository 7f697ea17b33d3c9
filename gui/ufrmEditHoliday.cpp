/*
 * A window for adding a holiday or changing one, made of a name and a begin and end date. The OK
 * caption set through SetOkCaption decides what OK does. With cBtnAdd, each valid press stores a
 * new holiday and clears the name for the next one; otherwise the holiday whose ID InitData read
 * is changed and the window closes. GetContent checks the fields and copies them into the public F
 * fields before either path runs, and after a store succeeds the scheduler reads its holiday list
 * again. FShownState snapshots the fields so that Esc can ask before throwing changes away.
 */
#include "gui/ufrmEditHoliday.h"
#include "ui_ufrmEditHoliday.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/ImportRules.h"
#include "core/PlanRecords.h"
#include "engine/Schedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditMaster.h"
#include "platform/Clock.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmEditHoliday::TfrmEditHoliday(TVirtualTreeAdapter *AFVSTHoliday, TScheduler *ASchedule,
                                 QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags()), ui(std::make_unique<Ui::TfrmEditHoliday>()),
      FVSTHoliday(AFVSTHoliday), FSchedule(ASchedule)
{
    // The font first: controls with a style sheet take it only when made.
    SetWindowFont(this);
    ui->setupUi(this);
    FitToText({ui->lbl1, ui->lbl2, ui->lbl3});
    SetMessageFont(ui->lblMsg);

    connect(ui->btnOk, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnOkClick(); }); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // Both dates start on the scheduler clock's today, so a new holiday defaults to a single day.
    const QDate today = FSchedule->Clock().Now().date();
    ui->deBeginDate->setDate(today);
    ui->deEndDate->setDate(today);
}

TfrmEditHoliday::~TfrmEditHoliday() = default;

void TfrmEditHoliday::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Focus goes to the first field in reading order, and the snapshot is taken after that, from
    // the fields as shown.
    if (QWidget *first = SetReadingTabOrder(this))
        first->setFocus(Qt::TabFocusReason);
    FShownState = FieldsState(this);
}

void TfrmEditHoliday::keyPressEvent(QKeyEvent *AEvent)
{
    // Esc throws the fields away: not without asking when they were changed
    // (Cancel and the close box are asked for on purpose).
    if (AEvent->matches(QKeySequence::Cancel) && !MayDiscard(this, FShownState)) {
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TfrmEditHoliday::SetOkCaption(const QString &ACaption)
{
    ui->btnOk->setText(ACaption);
    // The snapshot is taken again after the caption changes, so a later Esc compares against the
    // window as it is now set up.
    FShownState = FieldsState(this);
}

bool TfrmEditHoliday::GetContent()
{
    // A holiday added here is always enabled; EditHoliday passes an empty status instead.
    FStatus = cStatusEnabled;
    FHolidayName = ui->edtHolidayName->text().trimmed();
    // The name is trimmed first, so a name of only spaces counts as empty.
    if (FHolidayName.isEmpty()) {
        ui->lblMsg->setText(cMsgNoHolidayName);
        ui->edtHolidayName->setFocus();
        return false;
    }
    // A problem found by CheckEntries is shown after the cMsgCleared text.
    if (const QString problem = CheckEntries(this); !problem.isEmpty()) {
        ui->lblMsg->setText(cMsgCleared + problem);
        return false;
    }
    if (ui->deEndDate->date() < ui->deBeginDate->date()) {
        ui->lblMsg->setText(cMsgHolidayReversed);
        return false;
    }
    // Both ends count: begin 1 Mar and end 3 Mar give daysTo 2, so 3 days, which are then compared
    // with cMaxHolidayDays.
    if (ui->deBeginDate->date().daysTo(ui->deEndDate->date()) + 1 > cMaxHolidayDays) {
        ui->lblMsg->setText(cMsgHolidayTooLong);
        return false;
    }
    // The dates are turned into text with DateToStr only once every check has passed.
    FBeginDate = DateToStr(ui->deBeginDate->date());
    FEndDate = DateToStr(ui->deEndDate->date());
    return true;
}

bool TfrmEditHoliday::IsHolidayExists(const QString &AHolidayName)
{
    return FSchedule->Store().Holidays.IsHolidayExists(AHolidayName);
}

bool TfrmEditHoliday::AddHoliday()
{
    // Duplicate names are refused before storing, and the message shows the name with single
    // quotes removed.
    if (IsHolidayExists(FHolidayName)) {
        ui->lblMsg->setText(cMsgHolidayNameTaken + QString(FHolidayName).remove('\''));
        return false;
    }
    // A new holiday goes in with an empty ID.
    if (!FSchedule->Store().Holidays.AddHoliday(
            THoliday{QString(), FStatus, FHolidayName, FBeginDate, FEndDate})) {
        ui->lblMsg->setText(cMsgHolidayAddFailed);
        return false;
    }
    ui->lblMsg->setText(cMsgHolidayAdded);
    // After a successful add, the scheduler reads its holiday list again.
    FSchedule->GetHolidayList();
    return true;
}

bool TfrmEditHoliday::EditHoliday(const QString &AID)
{
    // A change passes the ID read by InitData and an empty status.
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
    ui->edtHolidayName->clear();
}

void TfrmEditHoliday::btnOkClick()
{
    if (!GetContent())
        return;
    // The caption text alone chooses between adding and changing.
    if (ui->btnOk->text() == cBtnAdd) {
        if (AddHoliday()) {
            CleanContent();
            // Ready for the next one.
            ui->edtHolidayName->setFocus();
            // After an add only the name is cleared and the dates stay; the fresh snapshot keeps
            // Esc from asking about a holiday that is already stored.
            FShownState = FieldsState(this);
        }
        return;
    }
    // The window closes only when the change was stored; on failure it stays open after ShowInfo
    // reports it.
    if (EditHoliday(FID))
        close();
}

void TfrmEditHoliday::btnCancelClick()
{
    close();
}

void TfrmEditHoliday::InitData(PGridData AData)
{
    // Each field is taken from the grid row by its HolidayCell index, and these values stay in the
    // F fields until GetContent overwrites them.
    FID = AData->value[HolidayCell::ID];
    FHolidayName = AData->value[HolidayCell::HolidayName];
    FBeginDate = AData->value[HolidayCell::BeginDate];
    FEndDate = AData->value[HolidayCell::EndDate];
    ui->edtHolidayName->setText(FHolidayName);
    ui->deBeginDate->setDate(StrToDate(FBeginDate));
    ui->deEndDate->setDate(StrToDate(FEndDate));
}
