#include "engine/StartRows.h"

#include "core/HolidayStore.h"
#include "core/LogStore.h"
#include "core/PlanStore.h"
#include "core/WorkdayStore.h"
#include "engine/GridFill.h"
#include "engine/RunLog.h"

void ReadStartRows(TDatabase &ADatabase, const QString &ALogDate, TStartRows &AInto)
{
    // Each read on its own, as the window reads them.
    const auto guarded = [&](const auto &ARead) {
        try {
            ARead();
        } catch (...) {
        }
    };
    guarded([&] {
        TPlanStore::TPlanLists lists = TPlanStore(ADatabase).GetPlanLists();
        AInto.Plans =
            TStartRows::TPlanGrids{PlanRows(lists.Once), PlanRows(lists.Day), PlanRows(lists.Week),
                                   PlanRows(lists.Month), PlanRows(lists.Playing)};
    });
    guarded([&] { AInto.Holidays = HolidayRows(THolidayStore(ADatabase).GetHolidayList()); });
    guarded([&] { AInto.Workdays = WorkdayRows(TWorkdayStore(ADatabase).GetWorkdayList()); });
    guarded([&] { AInto.UnknownKinds = TPlanStore(ADatabase).GetUnknownKindPlans(); });
    guarded([&] {
        const QList<TLogEntry> entries =
            TLogStore(ADatabase).ShowLog(true, ALogDate, TRunLog::cPageRows, 0);
        AInto.LogHasMore = entries.size() == TRunLog::cPageRows;
        AInto.LogDate = ALogDate;
        AInto.Log = LogRows(entries);
    });
}
