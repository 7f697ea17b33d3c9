/*
 * Maps a result's columns to record cells by name rather than by position, so the table's column
 * order does not matter. It turns results into cell lists or TPlan records. Each reader advances
 * the result to its end.
 */
#include "core/RecordRows.h"

#include "core/SqliteDatabase.h"
#include "platform/Exceptions.h"

QList<int> ColumnIndexes(const QStringList &AColumns, const QStringList &ANames)
{
    QList<int> indexes;
    for (const QString &name : ANames) {
        const int index = ColumnIndex(AColumns, name);
        // A negative index means the column is absent. The first absent name raises and is named
        // in the message.
        if (index < 0)
            throw ESqliteException(QStringLiteral("Field %1 Not Found").arg(name));
        indexes << index;
    }
    return indexes;
}

QList<QStringList> RowsOf(TSqlTable &ATable, const QStringList &AColumns)
{
    const QList<int> indexes = ColumnIndexes(ATable.Columns(), AColumns);
    QList<QStringList> rows;
    rows.reserve(ATable.RowCount());
    for (; !ATable.Eof(); ATable.Next()) {
        QStringList cells;
        cells.reserve(indexes.size());
        for (const int index : indexes)
            cells << ATable.FieldAsString(index);
        rows << cells;
    }
    return rows;
}

QList<TPlan> PlansOf(TSqlTable &ATable)
{
    const QList<int> at = ColumnIndexes(ATable.Columns(), PlanColumns());
    Q_ASSERT(at.size() == 10);
    QList<TPlan> plans;
    plans.reserve(ATable.RowCount());
    for (; !ATable.Eof(); ATable.Next()) {
        // at[i] is the position of PlanColumns[i], and the TPlan fields are filled in that same
        // order, starting with ID.
        const auto cell = [&](int i) { return ATable.FieldAsString(at[i]); };
        plans << TPlan{cell(0), cell(1), cell(2), cell(3), cell(4),
                       cell(5), cell(6), cell(7), cell(8), cell(9)};
    }
    return plans;
}
