#include "core/FormatHelper.h"

#include "core/PlanRecords.h"
#include "platform/Exceptions.h"

namespace {

// Writes AValue as ADigits decimal digits, with leading zeros, at AOut.
QChar *PutDigits(QChar *AOut, int AValue, int ADigits)
{
    for (int i = ADigits - 1; i >= 0; --i) {
        AOut[i] = QChar(u'0' + AValue % 10);
        AValue /= 10;
    }
    return AOut + ADigits;
}

// Three numbers joined by ASeparator: the first of AFirstDigits digits, the
// other two of two digits ("2017-05-01", "08:00:00").
QString ThreeFields(int AFirst, int AFirstDigits, char16_t ASeparator, int ASecond, int AThird)
{
    QString text(AFirstDigits + 6, Qt::Uninitialized);
    QChar *out = PutDigits(text.data(), AFirst, AFirstDigits);
    *out++ = ASeparator;
    out = PutDigits(out, ASecond, 2);
    *out++ = ASeparator;
    PutDigits(out, AThird, 2);
    return text;
}

} // namespace

// The scheduler and the clock turn the time into text several times a
// second; the program's own formats are written directly instead of
// through the locale's general formatter.
QString DateToStr(const QDate &ADate)
{
    if (ADate.isValid() && ADate.year() >= 1 && ADate.year() <= 9999)
        return ThreeFields(ADate.year(), 4, u'-', ADate.month(), ADate.day());
    return ADate.toString(cFmtDate);
}

QString TimeToStr(const QTime &ATime)
{
    if (ATime.isValid())
        return ThreeFields(ATime.hour(), 2, u':', ATime.minute(), ATime.second());
    return ATime.toString(cFmtTime);
}

QDate TryStrToDate(const QString &AText)
{
    return QDate::fromString(AText.trimmed(), cFmtDate);
}

QTime TryStrToTime(const QString &AText)
{
    return QTime::fromString(AText.trimmed(), cFmtTime);
}

QDate StrToDate(const QString &AText)
{
    const QDate date = TryStrToDate(AText);
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AText));
    return date;
}

QTime StrToTime(const QString &AText)
{
    const QTime time = TryStrToTime(AText);
    if (!time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(AText));
    return time;
}

QString MillisecondToHHMMSS(qint64 AMs)
{
    const qint64 seconds = AMs / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg((seconds / 60 / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
