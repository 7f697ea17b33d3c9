#pragma once

#include "core/PlanRecords.h"
#include "gui/ufrmEditMaster.h"

#include <array>
#include <memory>

class QCheckBox;

namespace Ui {
class TfrmEditPlan;
class TfrmEditOnce;
class TfrmEditDay;
class TfrmEditWeek;
class TfrmEditMonth;
} // namespace Ui

// What the four plan editors share beyond the frame: the name box, the OK
// sequence and the reload of their kind's grid.
class TfrmEditPlan : public TfrmEditMaster
{
    Q_OBJECT
public:
    TfrmEditPlan(const QString &APlanType, TVirtualTreeAdapter *AFVST, TScheduler *ASchedule,
                 QWidget *AParent, int ANameWidth);
    ~TfrmEditPlan() override;

    // Fills the window from a grid row, for changing that plan. Raises
    // EConvertError on a date text that cannot be read.
    virtual void InitData(PGridData AData);
    // Checks the name and the play date; fills FPlanName and FPlayDate.
    virtual bool GetContent();
    // Clears what a successful write clears.
    virtual void CleanContent();

protected:
    void OkPressed() override;
    // The kind's play date as a text; empty when nothing is chosen.
    virtual QString PlayDateText() = 0;
    // Shows a play-date text in the kind's controls.
    virtual void ShowPlayDate(const QString &APlayDate) = 0;
    // The one-time editor keeps no date range.
    virtual bool HasDateRange() const { return true; }
    // Whether a successful change clears the window before it closes.
    virtual bool CleansAfterChange() const { return false; }

    QString FKindPlanType;
    TVirtualTreeAdapter *FVST;

private:
    // The name box in gbTime; the kinds add the play date after it.
    std::unique_ptr<Ui::TfrmEditPlan> planUi;
};

class TfrmEditOnce : public TfrmEditPlan
{
    Q_OBJECT
public:
    TfrmEditOnce(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent);
    ~TfrmEditOnce() override;

protected:
    QString PlayDateText() override;
    void ShowPlayDate(const QString &APlayDate) override;
    bool HasDateRange() const override { return false; }

private:
    std::unique_ptr<Ui::TfrmEditOnce> kindUi;
};

class TfrmEditDay : public TfrmEditPlan
{
    Q_OBJECT
public:
    TfrmEditDay(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent);
    ~TfrmEditDay() override;

protected:
    QString PlayDateText() override;
    void ShowPlayDate(const QString &) override {}

private:
    std::unique_ptr<Ui::TfrmEditDay> kindUi;
};

class TfrmEditWeek : public TfrmEditPlan
{
    Q_OBJECT
public:
    TfrmEditWeek(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent);
    ~TfrmEditWeek() override;
    bool GetContent() override;
    void CleanContent() override;

protected:
    QString PlayDateText() override;
    void ShowPlayDate(const QString &APlayDate) override;
    bool CleansAfterChange() const override { return true; }

private:
    std::unique_ptr<Ui::TfrmEditWeek> kindUi;
    // chk1 Monday ... chk7 Sunday
    std::array<QCheckBox *, 7> chk{};
};

class TfrmEditMonth : public TfrmEditPlan
{
    Q_OBJECT
public:
    TfrmEditMonth(TVirtualTreeAdapter *AFVST, TScheduler *ASchedule, QWidget *AParent);
    ~TfrmEditMonth() override;
    void FillDays();

protected:
    QString PlayDateText() override;
    void ShowPlayDate(const QString &APlayDate) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    std::unique_ptr<Ui::TfrmEditMonth> kindUi;
};
