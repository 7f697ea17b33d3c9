#include "core/CsvText.h"

namespace {

QString CsvField(const QString &AText)
{
    if (!AText.contains(u',') && !AText.contains(u'"') && !AText.contains(u'\n') &&
        !AText.contains(u'\r'))
        return AText;
    QString quoted = AText;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList &AFields)
{
    QStringList fields;
    for (const QString &field : AFields)
        fields << CsvField(field);
    return fields.join(u',') + QStringLiteral("\r\n");
}

} // namespace

QByteArray CsvText(const QStringList &AHeader, const QList<QStringList> &ARows)
{
    QString text = CsvLine(AHeader);
    for (const QStringList &row : ARows)
        text += CsvLine(row);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
