#pragma once

#include <QList>
#include <QStringList>

class TSqlTable;

// The rows of a result as cells in the order of AColumns, read by column
// name. Raises ESqliteException naming a column the result lacks.
QList<QStringList> RowsOf(TSqlTable &ATable, const QStringList &AColumns);
