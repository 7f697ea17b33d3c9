/*
 * Turns record lists into numbered grid rows and hands them to a grid's model. The template Rows
 * does the work for every record kind, each public function only supplying that kind's cell
 * conversion; FillGrid replaces a grid's rows and AppendToGrid adds to them, both through
 * TakeRows.
 */
#include "engine/GridFill.h"

namespace {

// Labels count from AFirst+1: with AFirst 0 three records get 1, 2, 3; with AFirst 5 they get 6,
// 7, 8.
template <typename TRecord, typename TToCells>
TGridRows Rows(const QList<TRecord> &ARecords, TToCells AToCells, int AFirst = 0)
{
    TGridRows rows;
    rows.Reserve(int(ARecords.size()));
    for (int k = 0; k < ARecords.size(); ++k)
        rows.Add(QString::number(AFirst + k + 1), AToCells(ARecords.at(k)));
    return rows;
}

} // namespace

TGridRows PlanRows(const QList<TPlan> &APlans)
{
    return Rows(APlans, PlanToCells);
}

TGridRows HolidayRows(const QList<THoliday> &AHolidays)
{
    return Rows(AHolidays, HolidayToCells);
}

TGridRows LogRows(const QList<TLogEntry> &AEntries, int AFirst)
{
    return Rows(AEntries, LogEntryToCells, AFirst);
}

TGridRows WorkdayRows(const QList<TWorkday> &AWorkdays)
{
    return Rows(AWorkdays, WorkdayToCells);
}

void FillGrid(TVirtualTreeAdapter *AFVST, TGridRows &&ARows)
{
    AFVST->Tree()->TakeRows(std::move(ARows), false);
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TPlan> &APlans)
{
    FillGrid(AFVST, PlanRows(APlans));
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<THoliday> &AHolidays)
{
    FillGrid(AFVST, HolidayRows(AHolidays));
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TLogEntry> &AEntries)
{
    FillGrid(AFVST, LogRows(AEntries));
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TWorkday> &AWorkdays)
{
    FillGrid(AFVST, WorkdayRows(AWorkdays));
}

void AppendToGrid(TVirtualTreeAdapter *AFVST, const QList<TLogEntry> &AEntries)
{
    // The grid's current row count is the label offset: a grid of 40 rows gets its new entries
    // labelled 41, 42 and on.
    AFVST->Tree()->TakeRows(LogRows(AEntries, AFVST->RowCount()), true);
}
