#pragma once

#include "core/GridModel.h"

#include <QDialog>
#include <memory>

class TScheduler;

namespace Ui {
class TfrmEditHoliday;
}

inline const QString cMsgNoHolidayName = QStringLiteral("提示: 请填写节假日名称！");
inline const QString cMsgHolidayReversed =
    QStringLiteral("提示: 【结束日期】不能小于【开始日期】！");
inline const QString cMsgHolidayTooLong = QStringLiteral("提示: 一个节假日最长 366 天！");
inline const QString cMsgHolidayNameTaken = QStringLiteral("此节假日名称已存在: ");
inline const QString cMsgHolidayAdded = QStringLiteral("添加成功！");
inline const QString cMsgHolidayAddFailed = QStringLiteral("添加失败！");

// The window in which holidays are added and changed.
class TfrmEditHoliday : public QDialog
{
    Q_OBJECT
public:
    TfrmEditHoliday(TVirtualTreeAdapter *AFVSTHoliday, TScheduler *ASchedule, QWidget *AParent);
    ~TfrmEditHoliday() override;

    // Fills the window from a holiday row, for changing it. Raises
    // EConvertError on a date text that cannot be read.
    void InitData(PGridData AData);
    void btnOkClick();
    void btnCancelClick();
    // The OK button's caption: cBtnAdd adds a holiday, cBtnEdit changes one.
    void SetOkCaption(const QString &ACaption);

    QString FID;
    QString FHolidayName;
    QString FStatus;
    QString FBeginDate;
    QString FEndDate;

protected:
    void showEvent(QShowEvent *AEvent) override;
    // Esc: asks first when something was changed.
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    bool GetContent();
    bool IsHolidayExists(const QString &AHolidayName);
    bool AddHoliday();
    bool EditHoliday(const QString &AID);
    void CleanContent();

    std::unique_ptr<Ui::TfrmEditHoliday> ui;
    TVirtualTreeAdapter *FVSTHoliday;
    TScheduler *FSchedule;
    // The fields as the user was given them (FieldsState).
    QString FShownState;
};
