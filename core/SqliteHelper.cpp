/*
 * Each call opens its own connection to a database file under the program's folder, keyed with the
 * passphrase from the INI file. It runs one statement, and the connection closes when the call
 * returns. SqlExec catches engine failures and reports them through a handler that can be replaced
 * and by default logs with qWarning. SqlQuery, SqlExists and SqlExecOrRaise let exceptions
 * through.
 */
#include "core/SqliteHelper.h"

#include "platform/Exceptions.h"
#include "core/IniHelper.h"
#include "platform/AppFolder.h"

#include <QDebug>

namespace {

TSqlErrorHandler &ErrorHandler()
{
    static TSqlErrorHandler handler = [](const QString &AMessage) {
        qWarning().noquote() << AMessage;
    };
    return handler;
}

} // namespace

QString AppPath(const QString &ARelPath)
{
    QString rel = ARelPath;
    // Backslashes become slashes, so "data\a.db" resolves to the folder followed by "/data/a.db".
    rel.replace('\\', '/');
    return AppFolder() + '/' + rel;
}

QByteArray DatabaseKey()
{
    return IniReadString(cIniSection, cDbKeySetting, cDefaultDbKey).toUtf8();
}

std::unique_ptr<TSqlTable> SqlQuery(const TSql &ASQL, const QString &ADBPath)
{
    // The connection closes on return; the table holds copies of every cell.
    TSqliteDatabase db(AppPath(ADBPath), DatabaseKey());
    return db.GetTable(ASQL);
}

bool SqlExists(const TSql &ASQL, const QString &ADBPath)
{
    return SqlQuery(ASQL, ADBPath)->RowCount() > 0;
}

bool SqlExec(const TSql &ASQL, const QString &ADBPath)
{
    QString failure;
    {
        // A failure to open or key the file is thrown from here rather than passed to the handler.
        TSqliteDatabase db(AppPath(ADBPath), DatabaseKey());
        try {
            db.ExecSQL(ASQL);
        } catch (const ESqliteException &e) {
            failure = e.Message();
        }
    }
    // The file is closed before the message is shown: the box runs its own
    // event loop, in which other statements may run.
    if (failure.isEmpty())
        return true;
    ErrorHandler()(failure);
    return false;
}

void SqlExecOrRaise(const TSql &ASQL, int ABusyMs, const QString &ADBPath)
{
    TSqliteDatabase db(AppPath(ADBPath), DatabaseKey(), ABusyMs);
    db.ExecSQL(ASQL);
}

void SetSqlErrorHandler(TSqlErrorHandler AHandler)
{
    // Replaces the default handler for every later SqlExec failure.
    ErrorHandler() = std::move(AHandler);
}
