#include "engine/GridFill.h"

namespace {

template <typename TRecord, typename TToCells>
void Fill(TVirtualTreeAdapter *AFVST, const QList<TRecord> &ARecords, TToCells AToCells)
{
    AFVST->BeginUpdate();
    AFVST->Clear();
    AFVST->AddRow(int(ARecords.size()));
    for (int k = 0; k < ARecords.size(); ++k) {
        AFVST->SetCell(0, k, QString::number(k + 1));
        const QStringList cells = AToCells(ARecords.at(k));
        for (int c = 0; c < cells.size(); ++c)
            AFVST->SetCell(c + 1, k, cells.at(c));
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
