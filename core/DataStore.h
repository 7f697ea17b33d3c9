#pragma once

#include "core/Database.h"
#include "core/HolidayStore.h"
#include "core/LogStore.h"
#include "core/PlanStore.h"

// The program's database with the owners of its three tables, made once and
// handed to whoever reads or writes plans, holidays or the log.
struct TDataStore
{
    explicit TDataStore(const QString &AFileName = ProgramDbFile(),
                        TDatabase::TKeySource AKey = ProgramDbKey)
        : Database(AFileName, std::move(AKey))
    {
    }
    TDataStore(const TDataStore &) = delete;
    TDataStore &operator=(const TDataStore &) = delete;

    TDatabase Database;
    TPlanStore Plans{Database};
    THolidayStore Holidays{Database};
    TLogStore Log{Database};
};
