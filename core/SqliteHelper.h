#pragma once

#include "core/SqliteDatabase.h"

#include <QString>
#include <functional>
#include <memory>

// The plan database, relative to the program folder.
inline const QString cDbFile = QStringLiteral("Data/Data.dll");
// The key the database was delivered with; the setting DbKey in section Main
// of the configuration file overrides it.
inline const QString cDbKeySetting = QStringLiteral("DbKey");
inline const QString cDefaultDbKey = QStringLiteral("mub&kre");

// The program folder followed by ARelPath.
QString AppPath(const QString &ARelPath);
// The database key: the setting when present, the default otherwise.
QByteArray DatabaseKey();

// Each helper opens the database, runs one statement and closes it again.

// The whole result of a query, owned by the caller. Open and query failures
// raise ESqliteException.
std::unique_ptr<TSqlTable> SqlQuery(const TSql &ASQL, const QString &ADBPath = cDbFile);
// True when the query returns at least one row; failures raise.
bool SqlExists(const TSql &ASQL, const QString &ADBPath = cDbFile);
// True when the statement ran. A failure of the statement is shown through the
// error handler and gives false; a failure to open the database raises.
bool SqlExec(const TSql &ASQL, const QString &ADBPath = cDbFile);
inline bool SqlInsert(const TSql &ASQL, const QString &ADBPath = cDbFile)
{
    return SqlExec(ASQL, ADBPath);
}
inline bool SqlUpdate(const TSql &ASQL, const QString &ADBPath = cDbFile)
{
    return SqlExec(ASQL, ADBPath);
}
inline bool SqlDelete(const TSql &ASQL, const QString &ADBPath = cDbFile)
{
    return SqlExec(ASQL, ADBPath);
}

// Runs a statement; any failure raises ESqliteException, with the engine's
// result code, and nothing is shown.
void SqlExecOrRaise(const TSql &ASQL, int ABusyMs = cBusyTimeoutMs,
                    const QString &ADBPath = cDbFile);

// Where SqlExec shows the message of a failed statement. The windows install
// a plain message box; without one the message goes to the debug output.
using TSqlErrorHandler = std::function<void(const QString &AMessage)>;
void SetSqlErrorHandler(TSqlErrorHandler AHandler);
