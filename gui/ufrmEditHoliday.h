#pragma once

#include "core/GridModel.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TScheduler;

inline const QString cMsgNoHolidayName = QStringLiteral("提示: 请填写节假日名称！");
inline const QString cMsgHolidayReversed = QStringLiteral("提示: 【结束日期】不能小于【开始日期】！");
inline const QString cMsgHolidayNameTaken = QStringLiteral("此节假日名称已存在: ");
inline const QString cMsgHolidayAdded = QStringLiteral("添加成功！");
inline const QString cMsgHolidayAddFailed = QStringLiteral("添加失败！");

// The window in which holidays are added and changed.
class TfrmEditHoliday : public QDialog
{
    Q_OBJECT
public:
    TfrmEditHoliday(TVirtualTreeAdapter *AFVSTHoliday, TScheduler *ASchedule, QWidget *AParent);

    // Fills the window from a holiday row, for changing it. Raises
    // EConvertError on a date text that cannot be read.
    void InitData(PGridData AData);
    void btnOkClick();
    void btnCancelClick();

    QString FID;
    QString FHolidayName;
    QString FStatus;
    QString FBeginDate;
    QString FEndDate;

    QLabel *lbl1 = nullptr;
    QLineEdit *edtHolidayName = nullptr;
    QLabel *lbl2 = nullptr;
    QDateEdit *deBeginDate = nullptr;
    QLabel *lbl3 = nullptr;
    QDateEdit *deEndDate = nullptr;
    QLabel *lblMsg = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:

private:
    bool GetContent();
    bool IsHolidayExists(const QString &AHolidayName);
    bool AddHoliday();
    bool EditHoliday(const QString &AID);
    void CleanContent();

    TVirtualTreeAdapter *FVSTHoliday;
    TScheduler *FSchedule;
};
