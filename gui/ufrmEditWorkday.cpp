/*
 * Edits one make-up workday in a dialog built in code: a name, a date entry, a seven-entry weekday
 * list, a message line, and OK and Cancel buttons. SetOkCaption chooses between adding and
 * changing, and InitData loads FID and the fields for a change. btnOkClick checks the entries,
 * refuses a second workday on the same date, writes through the scheduler's store and then has the
 * scheduler reload its workday list. FShownState is taken on show, on a caption change and after
 * each add, and Esc compares the fields against it before discarding them.
 */
#include "gui/ufrmEditWorkday.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/PlanRecords.h"
#include "engine/Schedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/MyHelper.h"
#include "gui/ufrmEditHoliday.h"
#include "gui/ufrmEditMaster.h"
#include "platform/Clock.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditWorkday::TfrmEditWorkday(TVirtualTreeAdapter *AFVSTWorkday, TScheduler *ASchedule,
                                 QWidget *AParent)
    : QDialog(AParent, FixedWindowFlags()), FVSTWorkday(AFVSTWorkday), FSchedule(ASchedule)
{
    setObjectName(QStringLiteral("frmEditWorkday"));
    SetWindowFont(this);
    edtWorkdayName = new QLineEdit(this);
    edtWorkdayName->setObjectName(QStringLiteral("edtWorkdayName"));
    deWorkDate = new TDateEntry(this);
    deWorkDate->setObjectName(QStringLiteral("deWorkDate"));
    deWorkDate->setDate(FSchedule->Clock().Now().date());
    cbbFollowWeekday = new QComboBox(this);
    cbbFollowWeekday->setObjectName(QStringLiteral("cbbFollowWeekday"));
    // The entries are weekdays 1 to 7 in order, so an entry's index is its weekday number minus
    // one, which InitData relies on.
    for (int day = 1; day <= 7; ++day)
        cbbFollowWeekday->addItem(WeekdayName(day));
    lblMsg = new QLabel(cMsgCleared, this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    SetMessageFont(lblMsg);
    btnOk = new QPushButton(cBtnAdd, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("调休名称:"), edtWorkdayName);
    form->addRow(QStringLiteral("上班日期:"), deWorkDate);
    form->addRow(QStringLiteral("按此星期的计划:"), cbbFollowWeekday);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblMsg, 1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(420, 190);

    connect(btnOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnOkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmEditWorkday::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The state is taken after the window is shown, so it includes anything InitData or
    // SetOkCaption put in before showing.
    if (QWidget *first = SetReadingTabOrder(this))
        first->setFocus(Qt::TabFocusReason);
    FShownState = FieldsState(this);
}

void TfrmEditWorkday::keyPressEvent(QKeyEvent *AEvent)
{
    // Esc throws the fields away: not without asking when they were changed
    // (Cancel and the close box are asked for on purpose).
    if (AEvent->matches(QKeySequence::Cancel) && !MayDiscard(this, FShownState)) {
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TfrmEditWorkday::SetOkCaption(const QString &ACaption)
{
    btnOk->setText(ACaption);
    // Switching to add drops the old ID, so a new entry never carries the ID of one that was
    // changed earlier.
    if (ACaption == cBtnAdd)
        FID.clear();
    FShownState = FieldsState(this);
}

void TfrmEditWorkday::InitData(PGridData AData)
{
    FID = AData->value[WorkdayCell::ID];
    edtWorkdayName->setText(AData->value[WorkdayCell::WorkdayName]);
    deWorkDate->setDate(StrToDate(AData->value[WorkdayCell::WorkDate]));
    const int follows = WeekdayFromName(AData->value[WorkdayCell::FollowWeekday]);
    // A weekday name that is not recognised (a result of 0 or less) falls back to the first entry;
    // weekday 3, for example, selects index 2.
    cbbFollowWeekday->setCurrentIndex(follows > 0 ? follows - 1 : 0);
}

void TfrmEditWorkday::btnOkClick()
{
    const QString name = edtWorkdayName->text().trimmed();
    if (name.isEmpty()) {
        lblMsg->setText(cMsgNoWorkdayName);
        edtWorkdayName->setFocus();
        return;
    }
    // Any problem text is shown after the cleared prefix, and nothing is written.
    if (const QString problem = CheckEntries(this); !problem.isEmpty()) {
        lblMsg->setText(cMsgCleared + problem);
        return;
    }
    TWorkday workday{FID, cStatusEnabled, name, DateToStr(deWorkDate->date()),
                     cbbFollowWeekday->currentText()};
    TWorkdayStore &store = FSchedule->Store().Workdays;
    // One make-up workday a date; a change may keep its own date.
    const bool adding = btnOk->text() == cBtnAdd;
    bool taken = false;
    for (const TWorkday &other : store.GetWorkdayList())
        taken = taken || (other.WorkDate == workday.WorkDate && (adding || other.ID != FID));
    if (taken) {
        lblMsg->setText(cMsgWorkdayTaken);
        return;
    }
    // After an add, only the name is cleared; the date and weekday keep their values for the next
    // entry.
    if (adding) {
        if (!store.AddWorkday(workday)) {
            lblMsg->setText(cMsgHolidayAddFailed);
            return;
        }
        lblMsg->setText(cMsgHolidayAdded);
        edtWorkdayName->clear();
        // Ready for the next one.
        edtWorkdayName->setFocus();
        FShownState = FieldsState(this);
        FSchedule->GetWorkdayList();
        return;
    }
    // A failed change is reported in a box and the window stays open; a successful change reloads
    // the list and then closes the window.
    if (!store.EditWorkday(workday)) {
        ShowInfo(cMsgChangeFailed);
        return;
    }
    ShowInfo(cMsgChanged);
    FSchedule->GetWorkdayList();
    close();
}
