#pragma once

#include "core/SqliteDatabase.h"

#include <QString>
#include <functional>
#include <future>
#include <memory>

// The plan database, relative to the program folder.
inline const QString cDbFile = QStringLiteral("Data/Data.dll");
// The key the database was delivered with; the setting DbKey in section Main
// of the configuration file overrides it.
inline const QString cDbKeySetting = QStringLiteral("DbKey");
inline const QString cDefaultDbKey = QStringLiteral("mub&kre");

// The database key: the setting in AConfigFile when present, the default
// otherwise.
QByteArray DatabaseKey(const QString &AConfigFile);

// The program's database connection, opened and keyed at its first statement
// and held for the run. It is opened anew when the file on disk has been
// replaced, removed or had its permissions changed, and after any failure,
// so a file the user has put right is used at the next statement. Only the
// table owners (PlanStore, HolidayStore, LogStore) send statements. A
// connection is used by one thread at a time: the one opened ahead is
// handed over whole, through its future, to the thread that asks for it.
class TDatabase
{
public:
    using TKeySource = std::function<QByteArray()>;
    // AKey is asked for the key each time the file is opened.
    TDatabase(const QString &AFileName, TKeySource AKey);
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // The whole result of a query. Open and query failures raise
    // ESqliteException.
    std::unique_ptr<TSqlTable> Query(const TSql &ASQL);
    // The same, each row handed to ARow as it is read; the column names.
    QStringList ReadRows(const TSql &ASQL, const std::function<void(const TSqlRow &)> &ARow);
    // True when the query returns at least one row; failures raise.
    bool Exists(const TSql &ASQL);
    // True when the statement ran. A failure of the statement is shown
    // through OnError and gives false; a failure to open the file raises.
    bool Exec(const TSql &ASQL);
    // Runs a statement, waiting up to ABusyMs for another program's lock;
    // any failure raises ESqliteException with the engine's result code.
    void ExecOrRaise(const TSql &ASQL, int ABusyMs = cBusyTimeoutMs);
    // Runs AWork's statements as one transaction: all of them land or, when
    // AWork raises, none (the connection is let go and the exception goes
    // on).
    void Transaction(const std::function<void()> &AWork);
    // Lets the file go; the next statement opens it again.
    void Close();
    // Opens and keys the file on a thread of its own, so that the key's
    // derivation (tens of milliseconds) keeps nobody waiting; the next
    // statement takes that connection, waiting for it if need be. AWork is
    // run there once keyed, with a database of its own on that connection
    // (what it raises is let go: a read that fails there fails again, and
    // says why, when it is run here). AReady is called on that thread once
    // all is done, opened or not (a file that cannot be opened is opened
    // again by the next statement, which says why).
    void OpenAhead(std::function<void()> AReady, std::function<void(TDatabase &)> AWork = {});
    // Whether the file's rows are still as AWork left them: no row changed
    // through this connection since, and no other program's write to the
    // file. False when the connection has been let go or opened anew, or
    // when the file cannot be read.
    bool UnchangedSinceAhead();
    const QString &FileName() const { return FFileName; }
    // Grows each time the file on disk is another than before (put in place
    // while the program runs, its rights changed): what the table owners
    // learnt of its layout (columns, index, tables) is learnt again.
    quint64 Generation();
    // A connection used off the user-interface thread (an import) may wait
    // this long at least for another's lock, rather than fail.
    void SetLockWait(int AMs) { FLockWaitMs = AMs; }

    // Where Exec shows the message of a failed statement; without one the
    // message goes to the debug output.
    std::function<void(const QString &AMessage)> OnError;

private:
    // The held connection, opened or opened again as needed.
    TSqliteDatabase &Connection(int ABusyMs);
    // Runs AWork on the connection; a failure closes it before it travels on.
    template <typename TWork> auto Run(int ABusyMs, TWork AWork);

    QString FFileName;
    TKeySource FKey;
    std::unique_ptr<TSqliteDatabase> FConnection;
    QString FIdentity;
    // The connection being opened ahead: the file's identity when it was
    // last used there, and its rows' change mark after the work.
    struct TAhead
    {
        std::unique_ptr<TSqliteDatabase> Connection;
        QString Identity;
        QString Mark;
    };
    std::future<TAhead> FAhead;
    // Connections this one has opened itself.
    quint64 FOpens = 0;
    // The connection taken from there, and its mark.
    const TSqliteDatabase *FAheadConnection = nullptr;
    QString FAheadMark;
    int FLockWaitMs = 0;
    QString FGenerationIdentity;
    quint64 FGeneration = 0;
};
