#include "engine/GridFill.h"

namespace {

template <typename TRecord, typename TToCells>
void Fill(TVirtualTreeAdapter *AFVST, const QList<TRecord> &ARecords, TToCells AToCells,
          bool AAppend = false)
{
    AFVST->BeginUpdate();
    if (!AAppend)
        AFVST->Clear();
    const int first = AFVST->RowCount();
    AFVST->AddRow(int(ARecords.size()));
    for (int k = 0; k < ARecords.size(); ++k) {
        const int row = first + k;
        AFVST->SetCell(0, row, QString::number(row + 1));
        const QStringList cells = AToCells(ARecords.at(k));
        for (int c = 0; c < cells.size(); ++c)
            AFVST->SetCell(c + 1, row, cells.at(c));
    }
    AFVST->EndUpdate();
}

} // namespace

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TPlan> &APlans)
{
    Fill(AFVST, APlans, PlanToCells);
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<THoliday> &AHolidays)
{
    Fill(AFVST, AHolidays, HolidayToCells);
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TLogEntry> &AEntries)
{
    Fill(AFVST, AEntries, LogEntryToCells);
}

void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TWorkday> &AWorkdays)
{
    Fill(AFVST, AWorkdays, WorkdayToCells);
}

void AppendToGrid(TVirtualTreeAdapter *AFVST, const QList<TLogEntry> &AEntries)
{
    Fill(AFVST, AEntries, LogEntryToCells, true);
}
