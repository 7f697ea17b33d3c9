#include "engine/Schedule.h"

#include <QScopeGuard>

#include "core/DataStore.h"
#include "core/DueRules.h"
#include "core/FormatHelper.h"
#include "core/StringHelper.h"
#include "engine/GridFill.h"
#include "engine/Journal.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/Exceptions.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

// The daily scan lets pending events run at most this often.
constexpr int cYieldEveryMs = 10;

const QString cKindHoliday = QStringLiteral("节假日");

constexpr int cSecondsPerDay = 24 * 3600;

// The second of the day of a "HH:mm:ss" text, -1 for any other text.
int SecondOfDay(const QString &AText)
{
    if (AText.size() != 8 || AText[2] != u':' || AText[5] != u':')
        return -1;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const QChar tens = AText[3 * i];
        const QChar ones = AText[3 * i + 1];
        if (tens < u'0' || tens > u'9' || ones < u'0' || ones > u'9')
            return -1;
        parts[i] = (tens.unicode() - u'0') * 10 + (ones.unicode() - u'0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return -1;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

} // namespace

TScheduler::TScheduler(const TGrids &AGrids, TDataStore &AStore, const TClock &AClock,
                       QObject *AParent)
    : QObject(AParent), FGrids(AGrids), FStore(AStore), FClock(AClock)
{
}

void TScheduler::GetPlanList(TVirtualTreeAdapter *AFVST, const QString &APlanType)
{
    FillGrid(AFVST, FStore.Plans.GetPlanList(APlanType));
}

void TScheduler::GetPlanLists()
{
    ShowPlanLists(FStore.Plans.GetPlanGrids());
}

void TScheduler::ShowPlanLists(TPlanStore::TPlanGrids &&ARows)
{
    FillGrid(FGrids.Once, std::move(ARows.Once));
    FillGrid(FGrids.Day, std::move(ARows.Day));
    FillGrid(FGrids.Week, std::move(ARows.Week));
    FillGrid(FGrids.Month, std::move(ARows.Month));
    FillGrid(FGrids.Playing, std::move(ARows.Playing));
}

void TScheduler::GetHolidayList()
{
    FillGrid(FGrids.Holiday, FStore.Holidays.GetHolidayList());
}

void TScheduler::GetWorkdayList()
{
    if (FGrids.Workday)
        FillGrid(FGrids.Workday, FStore.Workdays.GetWorkdayList());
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
    const auto write = [this, AStatus, AID](int ABusyMs) {
        FStore.Plans.WriteStatus(AStatus, AID, ABusyMs);
    };
    switch (Writes->Write(write, StatusRecord(AID, AStatus))) {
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
    // changed since (a plan added or enabled, the queue moved on).
    const TRevisions revisions = GridRevisions();
    const QList<QDateTime> seconds = FTicker.Take(FClock, revisions != FCheckedRevisions);
    if (seconds.isEmpty())
        return;
    // Set before the scans: a tick that runs while a scan lets events run
    // (or while a message box is open) goes on from here.
    FCheckedRevisions = revisions;
    for (const QDateTime &second : seconds)
        CheckPlans(second);
    ReportUnplayable();
    FlushErrors();
}

quint64 TScheduler::GridsRevision() const
{
    // Each revision only grows, so their sum changes with any of them.
    quint64 sum = 0;
    for (const quint64 revision : GridRevisions())
        sum += revision;
    return sum;
}

TScheduler::TRevisions TScheduler::GridRevisions() const
{
    return {FGrids.Once->Tree()->Revision(),
            FGrids.Day->Tree()->Revision(),
            FGrids.Week->Tree()->Revision(),
            FGrids.Month->Tree()->Revision(),
            FGrids.Holiday->Tree()->Revision(),
            FGrids.Playing->Tree()->Revision(),
            FGrids.Workday ? FGrids.Workday->Tree()->Revision() : 0};
}

void TScheduler::CheckSecondAhead(const QDateTime &ASecond)
{
    CheckPlans(ASecond);
    ReportUnplayable();
    FlushErrors();
}

void TScheduler::CheckPlans(const QDateTime &ASecond)
{
    // What was queued is forgotten a day later: a plan started ahead of a
    // midnight and the last ticks of the day before meet both days.
    if (FQueuedDate != ASecond.date()) {
        FQueuedDate = ASecond.date();
        const QDate oldest = FQueuedDate.addDays(-1);
        for (auto it = FQueued.begin(); it != FQueued.end();) {
            const QDate date = QDate::fromString(it->section(QChar(0x1F), -1).left(10),
                                                 QStringLiteral("yyyy-MM-dd"));
            if (!date.isValid() || date < oldest)
                it = FQueued.erase(it);
            else
                ++it;
        }
    }
    // The plans of the second join the playing list in one update of it:
    // thousands of them must not each lay out and sort the list.
    FGrids.Playing->BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { FGrids.Playing->EndUpdate(); });
    // One-time plans play on holidays too.
    CheckOncePlans(ASecond);
    if (DayRule(ASecond.date()).Holiday)
        return;
    CheckDayPlans(ASecond);
    CheckWeekPlans(ASecond);
    CheckMonthPlans(ASecond);
}

QList<THoliday> TScheduler::HolidaysInGrid() const
{
    QList<THoliday> holidays;
    for (int row = 0; row < FGrids.Holiday->RowCount(); ++row) {
        QStringList cells;
        for (int c = HolidayCell::ID; c < HolidayCell::Count; ++c)
            cells << FGrids.Holiday->GetCell(c, row);
        holidays << HolidayFromCells(cells);
    }
    return holidays;
}

QList<TWorkday> TScheduler::WorkdaysInGrid() const
{
    QList<TWorkday> workdays;
    for (int row = 0; FGrids.Workday && row < FGrids.Workday->RowCount(); ++row) {
        QStringList cells;
        for (int c = WorkdayCell::ID; c < WorkdayCell::Count; ++c)
            cells << FGrids.Workday->GetCell(c, row);
        workdays << WorkdayFromCells(cells);
    }
    return workdays;
}

bool TScheduler::IsHolidayToday(const QDate &AToday)
{
    return DayRule(AToday).Holiday;
}

TDayRule TScheduler::DayRule(const QDate &ADate)
{
    // The holidays change rarely; the answer is kept until the day or one of
    // the two grids changes.
    const quint64 holidayRevision = FGrids.Holiday->Tree()->Revision();
    const quint64 workdayRevision = FGrids.Workday ? FGrids.Workday->Tree()->Revision() : 0;
    if (FRuleDate == ADate && FRuleHolidayRevision == holidayRevision &&
        FRuleWorkdayRevision == workdayRevision)
        return FRule;
    FRuleDate = ADate;
    FRuleHolidayRevision = holidayRevision;
    FRuleWorkdayRevision = workdayRevision;
    FRule = DayRuleOf(HolidaysInGrid(), WorkdaysInGrid(), ADate,
                      [this](const THoliday &AHoliday, const TDateFault &AFault) {
                          ReportBadDate(QStringLiteral("H") + AHoliday.ID, cKindHoliday,
                                        AHoliday.HolidayName, AFault);
                      });
    return FRule;
}

TWorkday TScheduler::MakeUpWorkdayOn(const QDate &ADate) const
{
    const QList<TWorkday> workdays = WorkdaysInGrid();
    const TWorkday *found = ::MakeUpWorkdayOn(workdays, ADate);
    return found ? *found : TWorkday{};
}

QString TScheduler::HolidayOn(const QDate &ADate) const
{
    // A make-up workday is no holiday.
    if (!MakeUpWorkdayOn(ADate).ID.isEmpty())
        return QString();
    for (const THoliday &holiday : HolidaysInGrid())
        if (HolidayCovers(holiday, ADate, nullptr))
            return holiday.HolidayName;
    return QString();
}

const TScheduler::TTimeIndex &TScheduler::Indexed(const TVirtualTreeAdapter *AGrid,
                                                  TTimeIndex &AIndex)
{
    const TGridModel *grid = AGrid->Tree();
    if (AIndex.Revision == grid->Revision())
        return AIndex;
    AIndex.Entries.clear();
    AIndex.Entries.reserve(size_t(grid->RowCount()));
    for (int row = 0; row < grid->RowCount(); ++row) {
        const int second = SecondOfDay(grid->CellText(PlanCell::BeginTime, row));
        if (second >= 0)
            AIndex.Entries.emplace_back(second, row);
    }
    // Rows are added in order, so a stable sort keeps them in row order
    // within their second.
    std::stable_sort(AIndex.Entries.begin(), AIndex.Entries.end(),
                     [](const auto &A, const auto &B) { return A.first < B.first; });
    AIndex.Revision = grid->Revision();
    return AIndex;
}

std::vector<int> TScheduler::RowsAt(TVirtualTreeAdapter *AGrid, TTimeIndex &AIndex,
                                    const QTime &ATime)
{
    const auto &entries = Indexed(AGrid, AIndex).Entries;
    const int second = ATime.msecsSinceStartOfDay() / 1000;
    auto it =
        std::lower_bound(entries.begin(), entries.end(), second,
                         [](const auto &AEntry, int ASecond) { return AEntry.first < ASecond; });
    // A copy: the daily scan lets events run, which may rebuild the index.
    std::vector<int> rows;
    for (; it != entries.end() && it->first == second; ++it)
        rows.push_back(it->second);
    return rows;
}

TScheduler::TNextDue TScheduler::NextDue(const QDateTime &ANow)
{
    const TRevisions revisions = GridRevisions();
    // In the day's last seconds the next day's first seconds count too.
    const QDateTime lookAcross(ANow.date().addDays(1), QTime(0, 0));
    const bool acrossNow = ANow.msecsTo(lookAcross) <= cLookAcrossMs;
    const bool acrossThen =
        FNextDueFrom.isValid() && FNextDueFrom.msecsTo(lookAcross) <= cLookAcrossMs;
    if (revisions == FNextDueRevisions && FNextDueFrom.isValid() &&
        FNextDueFrom.date() == ANow.date() && FNextDueFrom <= ANow && acrossNow == acrossThen &&
        (!FNextDue.Second.isValid() || ANow < FNextDue.Second))
        return FNextDue;
    FNextDueRevisions = revisions;
    FNextDueFrom = ANow;
    FNextDue = {};
    const QDate today = ANow.date();
    const int after = ANow.time().msecsSinceStartOfDay() / 1000;
    // The kinds in the order a second queues them: the first due plan of
    // the earliest second is the one that will start. The four time indexes
    // are walked together, second by second, so that only the plans before
    // the answer are looked at.
    TVirtualTreeAdapter *const grids[] = {FGrids.Once, FGrids.Day, FGrids.Week, FGrids.Month};
    TTimeIndex *const indexes[] = {&FOnceIndex, &FDayIndex, &FWeekIndex, &FMonthIndex};
    const auto firstDue = [&](const QDate &ADay, int AFrom, int AUntil) {
        const TDayRule rule = DayRule(ADay);
        using TEntries = std::vector<std::pair<int, int>>;
        const TEntries *entries[4];
        TEntries::const_iterator at[4];
        for (int g = 0; g < 4; ++g) {
            entries[g] = &Indexed(grids[g], *indexes[g]).Entries;
            at[g] = std::lower_bound(
                entries[g]->begin(), entries[g]->end(), AFrom,
                [](const auto &AEntry, int ASecond) { return AEntry.first < ASecond; });
        }
        for (;;) {
            int next = -1;
            for (int g = 0; g < 4; ++g)
                if (at[g] != entries[g]->end() && at[g]->first <= AUntil &&
                    (next < 0 || at[g]->first < at[next]->first))
                    next = g;
            if (next < 0)
                return;
            const auto &[secondOfDay, row] = *at[next]++;
            const TPlan plan = LoadCurrentPlan(grids[next], row);
            const QDateTime second(ADay, QTime(0, 0).addSecs(secondOfDay));
            // Dates that cannot be read are reported by the tick, not here.
            if (IsPlanDue(plan, second, rule, nullptr)) {
                FNextDue = {second, plan};
                return;
            }
        }
    };
    firstDue(today, after + 1, cSecondsPerDay - 1);
    if (!FNextDue.Second.isValid() && acrossNow)
        firstDue(today.addDays(1), 0, cLookAcrossMs / 1000);
    return FNextDue;
}

bool TScheduler::IsDue(const TPlan &APlan, const QDateTime &ASecond)
{
    // Holidays have been settled before the repeating plans are looked at;
    // a make-up workday still tells the weekly plans which weekday it is.
    const TDayRule rule{false, DayRule(ASecond.date()).FollowWeekday};
    TDateFault fault;
    if (IsPlanDue(APlan, ASecond, rule, &fault))
        return true;
    if (!fault.Field.isEmpty())
        ReportBadDate(QStringLiteral("P") + APlan.PlanType + APlan.ID, APlan.PlanType,
                      APlan.PlanName, fault);
    return false;
}

void TScheduler::CheckOncePlans(const QDateTime &ASecond)
{
    // Every plan moved reloads the grid; the scan goes through the rows as
    // they stood when it began, so no row is skipped or seen twice.
    QList<TPlan> plans;
    for (const int row : RowsAt(FGrids.Once, FOnceIndex, ASecond.time())) {
        const TPlan plan = LoadCurrentPlan(FGrids.Once, row);
        if (IsDue(plan, ASecond))
            plans << plan;
    }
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
    // The daily scan alone lets pending events run.
    CheckRepeatingPlans(FGrids.Day, FDayIndex, ASecond, true);
}

void TScheduler::CheckWeekPlans(const QDateTime &ASecond)
{
    CheckRepeatingPlans(FGrids.Week, FWeekIndex, ASecond, false);
}

void TScheduler::CheckMonthPlans(const QDateTime &ASecond)
{
    CheckRepeatingPlans(FGrids.Month, FMonthIndex, ASecond, false);
}

void TScheduler::CheckRepeatingPlans(TVirtualTreeAdapter *AGrid, TTimeIndex &AIndex,
                                     const QDateTime &ASecond, bool AYield)
{
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (const int row : RowsAt(AGrid, AIndex, ASecond.time())) {
        if (AYield && ProcessMessages && sinceYield.elapsed() >= cYieldEveryMs) {
            ProcessMessages();
            sinceYield.restart();
        }
        // Read after the events ran: a grid reloaded meanwhile may be
        // shorter, and rows past its end read as empty, which is never due.
        const TPlan plan = LoadCurrentPlan(AGrid, row);
        if (IsDue(plan, ASecond))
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
    // The plans in the list by kind and name, read again only when someone
    // else has changed the list: thousands of plans of one second are each
    // looked up, not compared with every row.
    const auto key = [](const QString &AType, const QString &AName) {
        return AType + QChar(0x1F) + AName;
    };
    if (FPlayingKeysRevision != playing->Tree()->Revision()) {
        FPlayingKeys.clear();
        for (int row = 0; row < playing->RowCount(); ++row)
            FPlayingKeys.insert(key(playing->GetCell(PlanCell::PlanType, row),
                                    playing->GetCell(PlanCell::PlanName, row)));
    }
    if (FPlayingKeys.contains(key(APlan.PlanType, APlan.PlanName))) {
        FPlayingKeysRevision = playing->Tree()->Revision();
        return false;
    }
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
    FPlayingKeys.insert(key(APlan.PlanType, APlan.PlanName));
    FPlayingKeysRevision = playing->Tree()->Revision();
    return true;
}

void TScheduler::ReportUnplayable()
{
    TVirtualTreeAdapter *const grids[] = {FGrids.Once, FGrids.Day, FGrids.Week, FGrids.Month};
    for (size_t i = 0; i < 4; ++i) {
        const quint64 revision = grids[i]->Tree()->Revision();
        if (FUnplayableRevisions[i] == revision)
            continue;
        FUnplayableRevisions[i] = revision;
        for (int row = 0; row < grids[i]->RowCount(); ++row) {
            if (grids[i]->GetCell(PlanCell::Status, row) != cStatusEnabled)
                continue;
            const TPlan plan = LoadCurrentPlan(grids[i], row);
            const TDateFault fault = UnplayableField(plan);
            if (!fault.Field.isEmpty())
                ReportBadDate(QStringLiteral("P") + plan.PlanType + plan.ID, plan.PlanType,
                              plan.PlanName, fault, cMsgUnplayable);
        }
    }
}

void TScheduler::ReportUnknownKinds()
{
    ReportUnknownKinds(FStore.Plans.GetUnknownKindPlans());
}

void TScheduler::ReportUnknownKinds(const QList<TPlan> &APlans)
{
    for (const TPlan &plan : APlans)
        ReportBadDate(QStringLiteral("K") + plan.ID, plan.PlanType, plan.PlanName,
                      {cFieldPlanType, plan.PlanType}, cMsgUnplayable);
    FlushErrors();
}

void TScheduler::ReportBadDate(const QString &ARowKey, const QString &AKind, const QString &AName,
                               const TDateFault &AFault, const QString &AMessage)
{
    const QString &AField = AFault.Field;
    const QString &AText = AFault.Text;
    // Reported once per row, field and text: a row that stays wrong is not
    // reported again on every tick, and the other rows go on.
    const QString key = ARowKey + QChar(0x1F) + AField;
    const auto reported = FReportedBadDates.constFind(key);
    if (reported != FReportedBadDates.constEnd() && reported.value() == AText)
        return;
    FReportedBadDates.insert(key, AText);
    FPendingErrors << AMessage.arg(AKind, AName, AField, AText);
}

void TScheduler::FlushErrors()
{
    const QStringList errors = std::exchange(FPendingErrors, {});
    for (const QString &error : errors)
        if (OnError)
            OnError(error);
}
