#include "core/RecordRows.h"

#include "core/SqliteDatabase.h"
#include "platform/Exceptions.h"

QList<QStringList> RowsOf(TSqlTable &ATable, const QStringList &AColumns)
{
    QList<int> indexes;
    for (const QString &column : AColumns) {
        const int index = ATable.FieldIndex(column);
        if (index < 0)
            throw ESqliteException(QStringLiteral("Field %1 Not Found").arg(column));
        indexes << index;
    }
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
    int at[10];
    const QStringList &columns = PlanColumns();
    Q_ASSERT(columns.size() == 10);
    for (int i = 0; i < 10; ++i) {
        at[i] = ATable.FieldIndex(columns.at(i));
        if (at[i] < 0)
            throw ESqliteException(QStringLiteral("Field %1 Not Found").arg(columns.at(i)));
    }
    QList<TPlan> plans;
    plans.reserve(ATable.RowCount());
    for (; !ATable.Eof(); ATable.Next()) {
        const auto cell = [&](int i) { return ATable.FieldAsString(at[i]); };
        plans << TPlan{cell(0), cell(1), cell(2), cell(3), cell(4),
                       cell(5), cell(6), cell(7), cell(8), cell(9)};
    }
    return plans;
}
