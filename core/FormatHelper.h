#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The process date and time formats. They start as the system locale gives
// them and are switched to "yyyy-MM-dd" and "HH:mm:ss" as the main window's
// first step; every record text is written and read with them.
struct TFormatSettings
{
    QString ShortDateFormat;
    QString LongTimeFormat;
};

TFormatSettings &FormatSettings();

QString DateToStr(const QDate &ADate);
QString TimeToStr(const QTime &ATime);
// Raise EConvertError "'<text>' is not a valid date" / "... time".
QDate StrToDate(const QString &AText);
QTime StrToTime(const QString &AText);
// The same reads without raising; an invalid result when the text is bad.
QDate TryStrToDate(const QString &AText);
QTime TryStrToTime(const QString &AText);

// Milliseconds as "HH:mm:ss"-shaped text: hours, minutes and seconds of two
// digits at least, the milliseconds dropped.
QString MillisecondToHHMMSS(qint64 AMs);
