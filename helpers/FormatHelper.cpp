/*
 * Converts dates and times to and from text using one pair of formats, the system locale's short
 * date format and long time format, read once. The Try functions return an invalid value when the
 * text does not match, and the Str functions throw EConvertError instead.
 */
#include "helpers/FormatHelper.h"

#include "helpers/Exceptions.h"

#include <QLocale>

TFormatSettings &FormatSettings()
{
    // Built on the first call only, so later locale changes are not seen. It is returned by
    // reference, so a change to it applies to every function here.
    static TFormatSettings settings{QLocale::system().dateFormat(QLocale::ShortFormat),
                                    QLocale::system().timeFormat(QLocale::LongFormat)};
    return settings;
}

QString DateToStr(const QDate &ADate)
{
    return ADate.toString(FormatSettings().ShortDateFormat);
}

QString TimeToStr(const QTime &ATime)
{
    return ATime.toString(FormatSettings().LongTimeFormat);
}

QDate TryStrToDate(const QString &AText)
{
    // Surrounding spaces are trimmed before parsing.
    return QDate::fromString(AText.trimmed(), FormatSettings().ShortDateFormat);
}

QTime TryStrToTime(const QString &AText)
{
    return QTime::fromString(AText.trimmed(), FormatSettings().LongTimeFormat);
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

// Milliseconds are dropped. Example: 3723500 gives 3723 seconds, shown as 01:02:03. Hours wrap at
// 60, so 61 hours shows as 01.
QString MillisecondToHHMMSS(qint64 AMs)
{
    const qint64 seconds = AMs / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg((seconds / 60 / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
