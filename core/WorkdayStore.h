#pragma once

#include "core/PlanRecords.h"

#include <QList>

class TDatabase;

// The owner of tb_Workday, the make-up workdays. A database made before the
// table was is given it at the first statement; one that cannot take it now
// (read-only, locked) reads as having no make-up days. Reads raise
// ESqliteException; writes give false once the database has shown why.
class TWorkdayStore
{
public:
    explicit TWorkdayStore(TDatabase &ADatabase) : FDatabase(ADatabase) {}

    // All make-up workdays by date.
    QList<TWorkday> GetWorkdayList();
    // A make-up workday on that date already.
    bool IsWorkdayExists(const QString &AWorkDate);
    bool AddWorkday(const TWorkday &AWorkday);
    // The same for an import; raises ESqliteException when it cannot be
    // written.
    void InsertWorkday(const TWorkday &AWorkday);
    // A changed make-up workday (name, date, weekday) by AWorkday.ID.
    bool EditWorkday(const TWorkday &AWorkday);
    // The entry with AID (AFocusedOnly), or every entry.
    bool DeleteWorkdays(bool AFocusedOnly, const QString &AID = QString());
    // Enables or disables the entry with AID (AFocusedOnly), or every one.
    bool SetWorkdayStatus(bool AEnable, bool AFocusedOnly, const QString &AID = QString());

private:
    // Whether the table is there, making it when it is not; once a run.
    bool EnsureTable();

    TDatabase &FDatabase;
    // The file generation (see TDatabase::Generation) it was checked for.
    quint64 FTableChecked = 0;
    bool FHasTable = false;
};
