#pragma once

#include "core/GridModel.h"

#include <QDialog>

class QComboBox;
class TDateEntry;
class QLabel;
class QLineEdit;
class QPushButton;
class TScheduler;

inline const QString cMsgNoWorkdayName = QStringLiteral("提示: 请填写调休名称！");
inline const QString cMsgWorkdayTaken = QStringLiteral("提示: 这一天已有调休上班日！");

// The window in which make-up workdays are added and changed: a name, the
// date worked and the weekday whose plans it follows.
class TfrmEditWorkday : public QDialog
{
    Q_OBJECT
public:
    TfrmEditWorkday(TVirtualTreeAdapter *AFVSTWorkday, TScheduler *ASchedule, QWidget *AParent);

    // Fills the window from a make-up workday row, for changing it. Raises
    // EConvertError on a date text that cannot be read.
    void InitData(PGridData AData);
    // The OK button's caption: cBtnAdd adds an entry, cBtnEdit changes one.
    void SetOkCaption(const QString &ACaption);
    void btnOkClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    // Esc: asks first when something was changed.
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QLineEdit *edtWorkdayName;
    TDateEntry *deWorkDate;
    QComboBox *cbbFollowWeekday;
    QLabel *lblMsg;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    TVirtualTreeAdapter *FVSTWorkday;
    TScheduler *FSchedule;
    QString FID;
    // The fields as the user was given them (FieldsState).
    QString FShownState;
};
