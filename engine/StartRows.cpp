/*
 * Fills AInto from one database, each read guarded on its own, so a read that throws leaves only
 * its part as it was while the others are still filled.
 */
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
        // Every exception is swallowed: the unset part is read again the usual way later, and that
        // read reports why.
        try {
            ARead();
        } catch (...) {
        }
    };
    guarded([&] { AInto.Plans = TPlanStore(ADatabase).GetPlanGrids(); });
    guarded([&] { AInto.Holidays = HolidayRows(THolidayStore(ADatabase).GetHolidayList()); });
    guarded([&] { AInto.Workdays = WorkdayRows(TWorkdayStore(ADatabase).GetWorkdayList()); });
    guarded([&] { AInto.UnknownKinds = TPlanStore(ADatabase).GetUnknownKindPlans(); });
    guarded([&] {
        TLogStore store(ADatabase);
        AInto.Log = TRunLog::FirstRows(store, true, ALogDate, true, &AInto.LogHasMore);
        // Set only after the log read returns, so LogDate names the day of a log actually read.
        AInto.LogDate = ALogDate;
    });
}
