#pragma once

#include "core/AppContext.h"
#include "core/Database.h"
#include "core/HolidayStore.h"
#include "core/LogStore.h"
#include "core/PlanStore.h"
#include "core/WorkdayStore.h"

// The program's database with the owners of its tables, made once and
// handed to whoever reads or writes plans, holidays or the log.
struct TDataStore
{
    TDataStore(const QString &AFileName, TDatabase::TKeySource AKey)
        : Database(AFileName, std::move(AKey))
    {
    }
    // The program folder's database, keyed as its configuration file says.
    explicit TDataStore(const TAppContext &AContext)
        : TDataStore(AContext.DbFile(),
                     [file = AContext.ConfigFile()] { return DatabaseKey(file); })
    {
    }
    TDataStore(const TDataStore &) = delete;
    TDataStore &operator=(const TDataStore &) = delete;

    TDatabase Database;
    TPlanStore Plans{Database};
    THolidayStore Holidays{Database};
    TLogStore Log{Database};
    TWorkdayStore Workdays{Database};
};
