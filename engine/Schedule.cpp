#include "engine/Schedule.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "core/StringHelper.h"
#include "engine/GridFill.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QElapsedTimer>

namespace {

// The daily scan lets pending events run at most this often.
constexpr int cYieldEveryMs = 10;

const QString cKindHoliday = QStringLiteral("节假日");
const QString cFieldBeginDate = QStringLiteral("开始日期");
const QString cFieldEndDate = QStringLiteral("结束日期");
const QString cFieldLimitBeginDate = QStringLiteral("开始限制日期");
const QString cFieldLimitEndDate = QStringLiteral("结束限制日期");

// An enabled plan row whose begin time is ANowTime.
bool IsDueAt(const TGridModel *AGrid, int ARow, const QString &ANowTime)
{
    return AGrid->CellText(PlanCell::BeginTime, ARow) == ANowTime &&
           AGrid->CellText(PlanCell::Status, ARow) == cStatusEnabled;
}

} // namespace

TScheduler::TScheduler(const TGrids &AGrids, TDataStore &AStore, QObject *AParent)
    : QObject(AParent), FGrids(AGrids), FStore(AStore)
{
}

void TScheduler::GetPlanList(TVirtualTreeAdapter *AFVST, const QString &APlanType)
{
    FillGrid(AFVST, FStore.Plans.GetPlanList(APlanType));
}

void TScheduler::GetHolidayList()
{
    FillGrid(FGrids.Holiday, FStore.Holidays.GetHolidayList());
}

void TScheduler::GetOncePlayingList()
{
    FillGrid(FGrids.Playing, FStore.Plans.GetOncePlayingList());
}

TVirtualTreeAdapter *TScheduler::GridOf(const QString &APlanType) const
{
    if (APlanType == cPlanTypeOnce)
        return FGrids.Once;
    if (APlanType == cPlanTypeDay)
        return FGrids.Day;
    if (APlanType == cPlanTypeWeek)
        return FGrids.Week;
    if (APlanType == cPlanTypeMonth)
        return FGrids.Month;
    return nullptr;
}

TPlan TScheduler::LoadCurrentPlan(const TVirtualTreeAdapter *AFVST, int ARow)
{
    QStringList cells;
    for (int c = PlanCell::ID; c <= PlanCell::LimitEndDate; ++c)
        cells << AFVST->GetCell(c, ARow);
    return PlanFromCells(cells);
}

bool TScheduler::SetPlanStatusById(const QString &APlanType, TVirtualTreeAdapter *AFVST,
                                   const QString &AID, const QString &AStatus)
{
    if (!Writes) {
        if (!FStore.Plans.SetPlanStatusById(AStatus, AID))
            return false;
        GetPlanList(AFVST, APlanType);
        return true;
    }
    switch (Writes->Write(TPlanStore::PlanStatusStatement(AStatus, AID))) {
    case TWriteResult::Failed:
        return false;
    case TWriteResult::Kept:
        // The grid shows what the database will hold once the write is in.
        ApplyStatus(AFVST, AID, AStatus);
        return true;
    case TWriteResult::Written:
        break;
    }
    try {
        GetPlanList(AFVST, APlanType);
    } catch (const ESqliteException &e) {
        ApplyStatus(AFVST, AID, AStatus);
        if (OnError)
            OnError(e.Message());
    }
    return true;
}

void TScheduler::ApplyStatus(TVirtualTreeAdapter *AFVST, const QString &AID, const QString &AStatus)
{
    for (int row = 0; row < AFVST->RowCount(); ++row) {
        if (AFVST->GetCell(PlanCell::ID, row) != AID)
            continue;
        // A plan grid holds enabled and disabled plans only.
        if (AStatus == cStatusEnabled || AStatus == cStatusDisabled)
            AFVST->SetCell(PlanCell::Status, row, AStatus);
        else
            AFVST->DeleteRow(row);
        return;
    }
}

void TScheduler::tmrCheckPlanTimer()
{
    // A second already examined is examined again only when a grid has
    // changed since (a plan added or enabled, the queue moved on). Two of
    // three ticks end here, on the plain system time, before any reading of
    // the local time.
    const qint64 epochSecond = EpochSecond();
    const TRevisions revisions = GridRevisions();
    if (revisions == FCheckedRevisions && epochSecond == FCheckedEpochSecond)
        return;
    const QDateTime current = Now();
    const QTime time = current.time();
    if (revisions == FCheckedRevisions && FLastChecked.isValid() &&
        FLastChecked.date() == current.date() &&
        FLastChecked.time() == QTime(time.hour(), time.minute(), time.second())) {
        FCheckedEpochSecond = epochSecond;
        return;
    }
    const QDateTime now = WholeSecond(current);
    const QList<QDateTime> seconds = SecondsToCheck(FLastChecked, now);
    // Set before the scans: a tick that runs while a scan lets events run
    // (or while a message box is open) goes on from here.
    FLastChecked = now;
    FCheckedRevisions = revisions;
    FCheckedEpochSecond = epochSecond;
    for (const QDateTime &second : seconds)
        CheckPlans(second);
    FlushErrors();
}

TScheduler::TRevisions TScheduler::GridRevisions() const
{
    return {FGrids.Once->Tree()->Revision(),    FGrids.Day->Tree()->Revision(),
            FGrids.Week->Tree()->Revision(),    FGrids.Month->Tree()->Revision(),
            FGrids.Holiday->Tree()->Revision(), FGrids.Playing->Tree()->Revision()};
}

void TScheduler::CheckPlans(const QDateTime &ASecond)
{
    if (FQueuedDate != ASecond.date()) {
        FQueued.clear();
        FQueuedDate = ASecond.date();
    }
    // One-time plans play on holidays too.
    CheckOncePlans(ASecond);
    if (IsHolidayToday(ASecond.date()))
        return;
    CheckDayPlans(ASecond);
    CheckWeekPlans(ASecond);
    CheckMonthPlans(ASecond);
}

bool TScheduler::IsHolidayToday(const QDate &AToday)
{
    // The holidays change rarely; the answer is kept until the day or the
    // holiday grid changes.
    const TGridModel *model = FGrids.Holiday->Tree();
    if (FHolidayDate == AToday && FHolidayRevision == model->Revision())
        return FHolidayAnswer;
    FHolidayDate = AToday;
    FHolidayRevision = model->Revision();
    FHolidayAnswer = false;
    TVirtualTreeAdapter *grid = FGrids.Holiday;
    for (int row = 0; row < grid->RowCount(); ++row) {
        if (grid->GetCell(HolidayCell::Status, row) != cStatusEnabled)
            continue;
        const QString key = QStringLiteral("H") + grid->GetCell(HolidayCell::ID, row);
        const QString name = grid->GetCell(HolidayCell::HolidayName, row);
        const QString beginText = grid->GetCell(HolidayCell::BeginDate, row);
        const QDate begin = TryStrToDate(beginText);
        if (!begin.isValid()) {
            ReportBadDate(key, cKindHoliday, name, cFieldBeginDate, beginText);
            continue;
        }
        if (AToday < begin)
            continue;
        const QString endText = grid->GetCell(HolidayCell::EndDate, row);
        const QDate end = TryStrToDate(endText);
        if (!end.isValid()) {
            ReportBadDate(key, cKindHoliday, name, cFieldEndDate, endText);
            continue;
        }
        if (AToday > end)
            continue;
        FHolidayAnswer = true;
        break;
    }
    return FHolidayAnswer;
}

bool TScheduler::PlanAppliesOn(const TPlan &APlan, const QDate &AToday)
{
    if (APlan.LimitBeginDate == cNoLimit)
        return true;
    const QString key = QStringLiteral("P") + APlan.PlanType + APlan.ID;
    const QDate begin = TryStrToDate(APlan.LimitBeginDate);
    if (!begin.isValid()) {
        ReportBadDate(key, APlan.PlanType, APlan.PlanName, cFieldLimitBeginDate,
                      APlan.LimitBeginDate);
        return false;
    }
    if (AToday < begin)
        return false;
    const QDate end = TryStrToDate(APlan.LimitEndDate);
    if (!end.isValid()) {
        ReportBadDate(key, APlan.PlanType, APlan.PlanName, cFieldLimitEndDate, APlan.LimitEndDate);
        return false;
    }
    return AToday <= end;
}

QList<int> TScheduler::RowsAt(TVirtualTreeAdapter *AGrid, TTimeIndex &AIndex, const QString &ATime)
{
    const TGridModel *grid = AGrid->Tree();
    if (AIndex.Revision != grid->Revision()) {
        AIndex.Rows.clear();
        for (int row = 0; row < grid->RowCount(); ++row)
            AIndex.Rows[grid->CellText(PlanCell::BeginTime, row)] << row;
        AIndex.Revision = grid->Revision();
    }
    return AIndex.Rows.value(ATime);
}

void TScheduler::CheckOncePlans(const QDateTime &ASecond)
{
    const QString nowDate = DateToStr(ASecond.date());
    const QString nowTime = TimeToStr(ASecond.time());
    // Every plan moved reloads the grid; the scan goes through the rows as
    // they stood when it began, so no row is skipped or seen twice.
    const TGridModel *grid = FGrids.Once->Tree();
    QList<TPlan> plans;
    for (const int row : RowsAt(FGrids.Once, FOnceIndex, nowTime))
        if (IsDueAt(grid, row, nowTime) && grid->CellText(PlanCell::PlayDate, row) == nowDate)
            plans << LoadCurrentPlan(FGrids.Once, row);
    for (const TPlan &plan : plans) {
        const bool stored = SetPlanStatusById(cPlanTypeOnce, FGrids.Once, plan.ID, cStatusWaiting);
        QueueDue(plan, ASecond);
        // A stored status has reloaded the grid already.
        if (!stored)
            GetPlanList(FGrids.Once, cPlanTypeOnce);
    }
}

void TScheduler::CheckDayPlans(const QDateTime &ASecond)
{
    const QString nowTime = TimeToStr(ASecond.time());
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (const int row : RowsAt(FGrids.Day, FDayIndex, nowTime)) {
        if (ProcessMessages && sinceYield.elapsed() >= cYieldEveryMs) {
            ProcessMessages();
            sinceYield.restart();
        }
        // Checked again after the events ran: a grid reloaded meanwhile may
        // be shorter, and rows past its end read as empty.
        if (!IsDueAt(FGrids.Day->Tree(), row, nowTime))
            continue;
        const TPlan plan = LoadCurrentPlan(FGrids.Day, row);
        if (PlanAppliesOn(plan, ASecond.date()))
            QueueDue(plan, ASecond);
    }
}

void TScheduler::CheckWeekPlans(const QDateTime &ASecond)
{
    const QString nowTime = TimeToStr(ASecond.time());
    const QString weekday = WeekdayCharOf(ASecond.date());
    for (const int row : RowsAt(FGrids.Week, FWeekIndex, nowTime)) {
        if (!IsDueAt(FGrids.Week->Tree(), row, nowTime))
            continue;
        const TPlan plan = LoadCurrentPlan(FGrids.Week, row);
        if (plan.PlayDate.contains(weekday) && PlanAppliesOn(plan, ASecond.date()))
            QueueDue(plan, ASecond);
    }
}

void TScheduler::CheckMonthPlans(const QDateTime &ASecond)
{
    const QString nowTime = TimeToStr(ASecond.time());
    // The day of the month without a leading zero, as the play date holds it.
    const QString dayNum = QString::number(ASecond.date().day());
    for (const int row : RowsAt(FGrids.Month, FMonthIndex, nowTime)) {
        if (!IsDueAt(FGrids.Month->Tree(), row, nowTime))
            continue;
        const TPlan plan = LoadCurrentPlan(FGrids.Month, row);
        const QString day = TextBetween(plan.PlayDate, cMonthPrefix, cMonthSuffix).trimmed();
        if (day == dayNum && PlanAppliesOn(plan, ASecond.date()))
            QueueDue(plan, ASecond);
    }
}

void TScheduler::QueueDue(const TPlan &APlan, const QDateTime &ASecond)
{
    // A plan is due once at its second: later ticks of the same second do
    // not queue it again, even after it has already left the playing list.
    const QString key = APlan.PlanType + QChar(0x1F) + APlan.PlanName + QChar(0x1F) +
                        APlan.BeginTime + QChar(0x1F) + ASecond.toString(cFmtDateTime);
    if (FQueued.contains(key))
        return;
    if (AddToPlayingList(APlan))
        FQueued.insert(key);
}

bool TScheduler::AddToPlayingList(const TPlan &APlan)
{
    TVirtualTreeAdapter *playing = FGrids.Playing;
    for (int row = 0; row < playing->RowCount(); ++row)
        if (playing->GetCell(PlanCell::PlanType, row) == APlan.PlanType &&
            playing->GetCell(PlanCell::PlanName, row) == APlan.PlanName)
            return false;
    playing->BeginUpdate();
    playing->AddRow(1);
    const int last = playing->RowCount() - 1;
    const QString index = QString::number(playing->RowCount());
    TPlan queued = APlan;
    queued.Status = cStatusWaiting;
    playing->SetCell(PlanCell::RowNo, last, index);
    const QStringList cells = PlanToCells(queued);
    for (int c = 0; c < cells.size(); ++c)
        playing->SetCell(PlanCell::ID + c, last, cells[c]);
    playing->EndUpdate();
    return true;
}

void TScheduler::ReportBadDate(const QString &ARowKey, const QString &AKind, const QString &AName,
                               const QString &AField, const QString &AText)
{
    // Reported once per row, field and text: a row that stays wrong is not
    // reported again on every tick, and the other rows go on.
    const QString key = ARowKey + QChar(0x1F) + AField;
    const auto reported = FReportedBadDates.constFind(key);
    if (reported != FReportedBadDates.constEnd() && reported.value() == AText)
        return;
    FReportedBadDates.insert(key, AText);
    FPendingErrors << cMsgBadDate.arg(AKind, AName, AField, AText);
}

void TScheduler::FlushErrors()
{
    const QStringList errors = std::exchange(FPendingErrors, {});
    for (const QString &error : errors)
        if (OnError)
            OnError(error);
}
