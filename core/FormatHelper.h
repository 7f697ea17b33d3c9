#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Every record text is written and read as "yyyy-MM-dd" and "HH:mm:ss"
// (cFmtDate and cFmtTime), whatever the system's own formats are.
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
