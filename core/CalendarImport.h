#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct TDataStore;
struct TImportControl;
struct THoliday;
struct TWorkday;

// Holidays and make-up workdays read from a calendar file, as published
// each year: an iCalendar file (.ics) or a table of comma-separated values
// (.csv, UTF-8).
//
// An iCalendar file is read as calendar programs read it: lines folded or
// not, CR LF or LF, with or without a byte-order mark, several calendars in
// one file; properties and components it does not use (vendor and X-
// ones, time zones, alarms, unknown lines) are passed over wherever they
// stand. An event's days run from its start to the day before an all-day
// DTEND (or its DURATION); a timed start is taken in this computer's time
// zone. What an event is follows IsMakeUpDay; the weekday a make-up day
// follows is taken from its summary or description ("按周一", "周一课表",
// "星期一") when it names one.
//
// A CSV file has one entry a line: kind ("节假日" or "调休上班"), name,
// first date, last date (empty for a single day) and, for a make-up
// workday, the weekday it follows ("周一" ... "周日"). Dates are
// "yyyy-MM-dd" or "yyyy/M/d"; a first line whose first field is "类型" is a
// header.
//
// An event or line that cannot be placed on dates, or breaks the rules the
// editors keep, is kept as an entry with its Problem and line, so that the
// user sees it; a file with nothing readable at all is refused.
struct TCalendarEntry
{
    bool Workday = false;
    QString Name;
    QDate Begin;
    QDate End;
    // 1 (Monday) ... 7 (Sunday) for a make-up workday: the weekday its text
    // names, 0 when it names none; the user's choice once one is made.
    int FollowWeekday = 0;
    // The line of the file the entry starts on.
    int Line = 0;
    // Why it cannot be stored; empty when it can.
    QString Problem;
    // In a calendar that marks its days off and make-up days, an event with
    // neither mark (a festival, a solar term): not stored.
    bool NotDayOff = false;
};

struct TCalendarRead
{
    QList<TCalendarEntry> Entries;
    // Why the file cannot be used at all, in words for the user; empty when
    // it can.
    QString Error;
};

// The one rule for what a calendar event is: a make-up workday when a
// vendor marker says so (X-APPLE-SPECIAL-DAY:ALTERNATE-WORKDAY) or its
// summary says it is worked (班, 补班, 上班, 调休上班, Workday, Working day,
// Make-up, in any letter case); a holiday when a vendor marker says it is a
// day off (WORK-HOLIDAY) or otherwise. AMarker is the value of the
// event's vendor marker, empty for none.
bool IsMakeUpDay(const QString &ASummary, const QString &AMarker);

TCalendarRead ReadICalendar(const QByteArray &AText);
TCalendarRead ReadCalendarCsv(const QByteArray &AText);
// By the file's extension; a file that cannot be read says so in Error.
TCalendarRead ReadCalendarFile(const QString &APath);
// A calendar's text, as CSV when AName (a file name or the path of an
// address) ends in .csv, else as iCalendar; over the import size it is
// refused.
TCalendarRead ReadCalendarText(const QByteArray &AText, const QString &AName);

// What an import will do with one entry.
enum class TImportAction
{
    Add,
    Exists,
    Unreadable,
    NotDayOff
};
QString ImportActionText(TImportAction AAction);

struct TImportItem
{
    TCalendarEntry Entry;
    TImportAction Action = TImportAction::Add;
    // The name it is stored under: its own, or the next free one.
    QString Name;
    // Why it is not added, or that it is added under another name.
    QString Why;
    // For a make-up workday: the weekday it will follow (1 ... 7), and
    // whether that was guessed (neither chosen before nor named in its
    // text: Monday).
    int FollowWeekday = 0;
    bool Guessed = false;
};

// The weekdays chosen for make-up days in earlier imports, by date
// ("yyyy-MM-dd"), 1 ... 7.
using TWeekdayChoices = QHash<QString, int>;

// What storing AEntries into what is stored already would do, in order.
// An entry is already there only when the same dates are held by one of its
// kind: a holiday over exactly those dates (whatever its name), or a
// make-up workday on that date. A holiday name that is taken gets the next
// free one: "国庆节 2025", then "国庆节 2025 (2)", and so on, so that every
// range is stored. A make-up day follows the weekday chosen before for its
// date, else the one its text names, else Monday.
QList<TImportItem> PlanCalendarImport(const QList<TCalendarEntry> &AEntries,
                                      const QList<THoliday> &AHolidays,
                                      const QList<TWorkday> &AWorkdays,
                                      const TWeekdayChoices &AChoices = {});

struct TImportSummary
{
    QStringList Added;
    QStringList Skipped;
    // Why nothing was stored; empty when the import went through.
    QString Error;
    // Entries that could not be read, or are no day off, with why.
    QStringList NotStored;
};

// Stores what PlanCalendarImport finds to add, all or none, against what is
// stored at the time. AControl, when given, counts the entries and can stop
// the import, which then stores nothing. APlan, when given, receives what
// was planned for each entry.
TImportSummary ImportCalendar(TDataStore &AStore, const QList<TCalendarEntry> &AEntries,
                              TImportControl *AControl = nullptr,
                              const TWeekdayChoices &AChoices = {},
                              QList<TImportItem> *APlan = nullptr);

// The summary as the user reads it.
QString ImportSummaryText(const TImportSummary &ASummary);
// Its first line: how many were added and skipped, or why nothing was.
QString ImportHeadline(const TImportSummary &ASummary);
