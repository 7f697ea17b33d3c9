#include "core/CsvText.h"

namespace {

// A spreadsheet reads a cell that starts with one of these as a formula
// (and may run what it names): a plan's name or a file path must stay text.
bool LooksLikeFormula(const QString &AText)
{
    if (AText.isEmpty())
        return false;
    const QChar first = AText.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' ||
           first == u'\r';
}

QString CsvField(const QString &AText)
{
    const QString text = LooksLikeFormula(AText) ? u'\'' + AText : AText;
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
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
