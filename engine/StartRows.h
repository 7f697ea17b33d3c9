#pragma once

#include "core/GridModel.h"
#include "core/PlanRecords.h"
#include "core/PlanStore.h"

#include <QList>
#include <QString>
#include <optional>

class TDatabase;

// What the window's grids show first, read and made into rows on the thread
// that opens the database, while the window is built and painted. A part is
// missing when its read failed: it is then read the usual way, which says
// why.
struct TStartRows
{
    std::optional<TPlanStore::TPlanGrids> Plans;
    std::optional<TGridRows> Holidays;
    std::optional<TGridRows> Workdays;
    std::optional<QList<TPlan>> UnknownKinds;
    // The first page of the day's run log, and whether more follow.
    std::optional<TGridRows> Log;
    bool LogHasMore = false;
    // The day (yyyy-MM-dd) the log was read for.
    QString LogDate;
};

// Reads every part of AInto from ADatabase, the log for the day ALogDate.
void ReadStartRows(TDatabase &ADatabase, const QString &ALogDate, TStartRows &AInto);
