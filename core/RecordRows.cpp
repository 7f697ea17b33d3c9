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
