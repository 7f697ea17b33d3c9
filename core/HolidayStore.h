#pragma once

#include "core/PlanRecords.h"

#include <QList>

class TDatabase;

// The owner of tb_Holiday: every statement on the holidays. Reads raise
// ESqliteException; writes give false once the database has shown why.
class THolidayStore
{
public:
    explicit THolidayStore(TDatabase &ADatabase) : FDatabase(ADatabase) {}

    // All holidays by begin date.
    QList<THoliday> GetHolidayList();
    // A holiday name already used.
    bool IsHolidayExists(const QString &AHolidayName);
    // A new holiday with its status.
    bool AddHoliday(const THoliday &AHoliday);
    // The same for an import; raises ESqliteException when it cannot be
    // written.
    void InsertHoliday(const THoliday &AHoliday);
    // A changed holiday (name and dates) by AHoliday.ID.
    bool EditHoliday(const THoliday &AHoliday);
    // The holiday with AID (AFocusedOnly), or every holiday.
    bool DeleteHolidays(bool AFocusedOnly, const QString &AID = QString());
    // Enables or disables the holiday with AID (AFocusedOnly), or every one.
    bool SetHolidayStatus(bool AEnable, bool AFocusedOnly, const QString &AID = QString());

private:
    TDatabase &FDatabase;
};
