#pragma once

#include "core/GridModel.h"
#include "core/PlanRecords.h"

#include <QDateTime>
#include <QObject>
#include <functional>

struct TDataStore;
class TLogStore;
class TClock;
class TWriteQueue;

inline const QString cLogTipToday =
    QStringLiteral("↓ 今天运行日志 (筛选: 请在列表框中点击鼠标右键)");
inline const QString cLogTipAll = QStringLiteral("↓ 全部运行日志 (筛选: 请在列表框中点击鼠标右键)");

// The run log: one tb_Log entry for every plan that finishes, and the log
// grid showing today's or all entries, newest first.
class TRunLog : public QObject
{
    Q_OBJECT
public:
    TRunLog(TVirtualTreeAdapter *AFVSTLog, TDataStore &AStore, const TClock &AClock,
            QObject *AParent = nullptr);

    // Writes one entry for APlan with the event's status, stamped AAt (now
    // when not given).
    bool AddLog(const TPlan &APlan, const QString &AStatus, const QDateTime &AAt = {},
                const TPlayProof &AProof = {});
    // Reloads the grid with today's entries (AToday) or all of them. The
    // newest entries come first; older ones are read a page at a time as
    // the view is scrolled to them, unless the grid is sorted by a column.
    void ShowLog(bool AToday);
    // The same for today from rows read elsewhere: the first page of the
    // day ADate, with AHasMore when more follow. False, and nothing shown,
    // when that is no longer what ShowLog would show (another day, or the
    // grid sorted by a column).
    bool ShowToday(TGridRows &&ARows, bool AHasMore, const QString &ADate);
    // Entries read at a time.
    static constexpr int cPageRows = 500;
    // The rows ShowLog shows first, from AStore, on any thread: a page of
    // them (all when not APaged), with AHasMore set when more follow.
    static TGridRows FirstRows(TLogStore &AStore, bool AToday, const QString &ATodayDate,
                               bool APaged, bool *AHasMore);
    // Where a page that cannot be read is reported.
    std::function<void(const QString &AMessage)> OnError;
    // Deletes every entry and empties the grid.
    void DeleteAllLog();
    const QString &LogTip() const { return FLogTip; }
    // Where entries are written; without one they are written directly.
    TWriteQueue *Writes = nullptr;
    // Entries (or statuses) wait to be written: the view cannot show them.
    bool HasKeptWrites() const;

signals:
    void LogTipChanged(const QString &ATip);

private:
    // Says what the grid is about to show: today's entries, ATodayDate, or
    // all of them.
    void ShowingLog(bool AToday, const QString &ATodayDate);
    // Fills the grid, the rest to be fetched when AHasMore.
    void ShowRows(TGridRows &&ARows, bool AHasMore);
    // Reads the next page of what is shown.
    void FetchPage();

    TVirtualTreeAdapter *FVSTLog;
    bool FToday = true;
    QString FTodayDate;
    TDataStore &FStore;
    const TClock &FClock;
    QString FLogTip = cLogTipToday;
};
