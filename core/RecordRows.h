#pragma once

#include "core/PlanRecords.h"

#include <QList>
#include <QStringList>

class TSqlTable;

// Where each of ANames is among a result's AColumns. Raises ESqliteException
// naming a column the result lacks.
QList<int> ColumnIndexes(const QStringList &AColumns, const QStringList &ANames);
// The rows of a result as cells in the order of AColumns, read by column
// name. Raises ESqliteException naming a column the result lacks.
QList<QStringList> RowsOf(TSqlTable &ATable, const QStringList &AColumns);
// The plans of a result that holds every column of tb_Plan, without a list
// of cells for each row on the way.
QList<TPlan> PlansOf(TSqlTable &ATable);
