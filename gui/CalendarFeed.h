#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>

class QNetworkAccessManager;
class QTimer;
class TClock;
struct TCalendarRead;
struct TDataStore;

// Where the followed calendar is kept in Config.ini: its address (a local
// file, or an http/https address), the day it was last read, and the day
// its failure was last said.
inline const QString cIniCalendar = QStringLiteral("Calendar");
inline const QString cKeyCalendarUrl = QStringLiteral("Url");
inline const QString cKeyCalendarRead = QStringLiteral("LastRead");
inline const QString cKeyCalendarFailSaid = QStringLiteral("LastFailSaid");

// The calendar the school follows, so that next year's holidays arrive by
// themselves: read at start and once a day, its new entries stored by the
// rules of a calendar import (make-up days follow the weekday chosen before
// for their date, else the one their text names, else Monday), without a
// window. What was added is said once, in a notice that does not wait; an
// address that cannot be reached or read changes nothing and is said once a
// day, however often it is tried.
class TCalendarFeed : public QObject
{
    Q_OBJECT
public:
    TCalendarFeed(TDataStore &AStore, const TClock &AClock, QString AConfigFile,
                  QObject *AParent = nullptr);
    // A read under way is waited for.
    ~TCalendarFeed() override;

    // The address followed; empty for none.
    QString Url() const;
    // Follows AUrl from now on (empty: none) and reads it now. False, with
    // why in AWhy, for a text that is no address a calendar can be read
    // from.
    bool SetUrl(const QString &AUrl, QString *AWhy = nullptr);
    // Reads the calendar when it has not been read today.
    void Check();
    // Reads it now.
    void Fetch();
    bool Busy() const { return FReply != nullptr || FReader != nullptr; }

    // Says something without waiting for anybody.
    std::function<void(const QString &AText)> OnNotice;
    // Entries were stored: the grids show them.
    std::function<void()> OnStored;

    // The longest a read from the web may take.
    static constexpr int cTimeoutMs = 30000;
    int TimeoutMs = cTimeoutMs;

private:
    // The web server's answer for AUrl.
    void Answered(const QString &AUrl);
    // Runs ARead on a thread of its own, then stores what it read.
    void ReadOffThread(std::function<TCalendarRead()> ARead);
    // Stores what is new of ARead; raises EAppError when the database cannot
    // be read or written.
    void Store(const TCalendarRead &ARead);
    void Failed(const QString &AWhy);
    QString Today() const;

    TDataStore &FStore;
    const TClock &FClock;
    QString FConfigFile;
    QNetworkAccessManager *FNetwork = nullptr;
    QPointer<QNetworkReply> FReply;
    QPointer<QThread> FReader;
    QTimer *tmrCheck = nullptr;
};
