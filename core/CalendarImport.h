#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

struct TDataStore;
struct TImportControl;

// Holidays and make-up workdays read from a calendar file, as published
// each year: an iCalendar file (.ics) or a table of comma-separated values
// (.csv, UTF-8).
//
// In an iCalendar file every event is a holiday over its days (all-day
// events end the day before DTEND), unless its summary says it is worked
// ("班": 上班, 补班, 调休上班), which makes each of its days a make-up
// workday. The weekday such a day follows is taken from its summary or
// description ("按周一", "周一课表", "星期一"), Monday when neither names one.
//
// A CSV file has one entry a line: kind ("节假日" or "调休上班"), name,
// first date, last date (empty for a single day) and, for a make-up
// workday, the weekday it follows ("周一" ... "周日"). Dates are
// "yyyy-MM-dd" or "yyyy/M/d"; a first line whose first field is "类型" is a
// header.
struct TCalendarEntry
{
    bool Workday = false;
    QString Name;
    QDate Begin;
    QDate End;
    // 1 (Monday) ... 7 (Sunday), make-up workdays only.
    int FollowWeekday = 0;
};

struct TCalendarRead
{
    QList<TCalendarEntry> Entries;
    // Why the file cannot be used, in words for the user; empty when it can.
    QString Error;
};

TCalendarRead ReadICalendar(const QByteArray &AText);
TCalendarRead ReadCalendarCsv(const QByteArray &AText);
// By the file's extension; a file that cannot be read says so in Error.
TCalendarRead ReadCalendarFile(const QString &APath);

struct TImportSummary
{
    QStringList Added;
    QStringList Skipped;
    // Why nothing was stored; empty when the import went through.
    QString Error;
};

// Stores the entries that are new, all or none: a holiday already there
// with the same name and dates, or a make-up workday on a date that has
// one, is skipped. A holiday whose name is taken by other dates is stored
// with its year after the name ("国庆节 2027"), since names are unique.
// AControl, when given, counts the entries and can stop the import, which
// then stores nothing.
TImportSummary ImportCalendar(TDataStore &AStore, const QList<TCalendarEntry> &AEntries,
                              TImportControl *AControl = nullptr);

// The summary as the user reads it.
QString ImportSummaryText(const TImportSummary &ASummary);
// Its first line: how many were added and skipped, or why nothing was.
QString ImportHeadline(const TImportSummary &ASummary);
