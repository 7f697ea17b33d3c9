#pragma once

#include "core/GridModel.h"
#include "core/PlanRecords.h"

#include <QList>

// Grid rows of records, made on any thread: row k gets its label AFirst+k+1
// in cell 0 and the record's fields in cells 1 onwards.
TGridRows PlanRows(const QList<TPlan> &APlans);
TGridRows HolidayRows(const QList<THoliday> &AHolidays);
TGridRows LogRows(const QList<TLogEntry> &AEntries, int AFirst = 0);
TGridRows WorkdayRows(const QList<TWorkday> &AWorkdays);

// Refills a grid with rows made so.
void FillGrid(TVirtualTreeAdapter *AFVST, TGridRows &&ARows);
// Refills a grid with records: row k gets its label k+1 in cell 0 and the
// record's fields in cells 1 onwards, in one update bracket.
void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TPlan> &APlans);
void FillGrid(TVirtualTreeAdapter *AFVST, const QList<THoliday> &AHolidays);
void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TLogEntry> &AEntries);
void FillGrid(TVirtualTreeAdapter *AFVST, const QList<TWorkday> &AWorkdays);
// Adds entries after the rows a grid holds, their labels going on from them.
void AppendToGrid(TVirtualTreeAdapter *AFVST, const QList<TLogEntry> &AEntries);
