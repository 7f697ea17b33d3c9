#include "engine/GridFill.h"

#include "platform/Exceptions.h"

void FillGrid(TVirtualTreeAdapter *AFVST, TSqlTable &ATable, const QStringList &AColumns)
{
    QList<int> indexes;
    for (const QString &column : AColumns) {
        const int index = ATable.FieldIndex(column);
        if (index < 0)
            throw ESqliteException(QStringLiteral("Field %1 Not Found").arg(column));
        indexes << index;
    }
    AFVST->BeginUpdate();
    AFVST->Clear();
    AFVST->AddRow(ATable.RowCount());
    for (int k = 0; !ATable.Eof(); ATable.Next(), ++k) {
        AFVST->SetCell(0, k, QString::number(k + 1));
        for (int c = 0; c < indexes.size(); ++c)
            AFVST->SetCell(c + 1, k, ATable.FieldAsString(indexes[c]));
    }
    AFVST->EndUpdate();
}
