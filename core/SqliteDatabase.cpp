/*
 * Wraps a SQLCipher connection to an existing file. The constructor opens the file, keys it with a
 * key derived from the file's salt when that works and with the passphrase otherwise, then sets
 * the lock wait. Prepare compiles each distinct statement text once into FStatements and binds the
 * values for every run. ExecSQL and ReadRows step the statement, with TStmtReset putting it back
 * to a ready state on every way out, including exceptions. GetTable collects rows into a
 * TSqlTable. TSqlRow reuses the decoded text of recent values per column. RaiseError turns engine
 * failures into ESqliteException with the code, its description, the SQL and the engine's message.
 */
#include "core/SqliteDatabase.h"

#include "core/CipherKey.h"
#include "platform/Exceptions.h"

#include <QScopeGuard>
#include <openssl/crypto.h>

#include <sqlcipher/sqlite3.h>
#include <string>
#include <string_view>

namespace {

const QString cMsgOpenFailed = QStringLiteral("Failed to open database \"%1\" : %2");
const QString cMsgUnknownError = QStringLiteral("unknown error");
const QString cMsgCannotEncrypt = QStringLiteral("Cannot encrypt database");
const QString cMsgExecError = QStringLiteral("Error executing SQL");
const QString cMsgCannotPrepare = QStringLiteral("Could not prepare SQL statement");
const QString cMsgStepError = QStringLiteral("Error executing SQL statement");
const QString cMsgRetrieveError = QStringLiteral("Could not retrieve data");

// Leaves a kept statement ready for its next run: the cursor reset (which
// also releases the statement's read lock) and the values cleared.
struct TStmtReset
{
    // The statement belongs to the FStatements cache; it is reset here, never finalized.
    sqlite3_stmt *Stmt;
    ~TStmtReset()
    {
        sqlite3_reset(Stmt);
        sqlite3_clear_bindings(Stmt);
    }
};

} // namespace

// The text is both what the engine compiles and the cache key, so two TSql built from the same
// lines share one prepared statement whatever their values.
QString TSql::Text() const
{
    QString text;
    for (const QString &line : FLines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// For example, "42" binds as the 64-bit integer 42, while "x" or "" stays text.
QVariant SqlId(const QString &AID)
{
    bool ok = false;
    const qlonglong id = AID.toLongLong(&ok);
    return ok ? QVariant(id) : QVariant(AID);
}

TSqlTable::TSqlTable(QStringList AColumns, std::vector<QStringList> ARows)
    : FColumns(std::move(AColumns)), FRows(std::move(ARows))
{
}

void TSqlTable::Next()
{
    // Stops at the end and never wraps.
    if (!Eof())
        ++FRow;
}

int ColumnIndex(const QStringList &AColumns, const QString &AName)
{
    // A linear scan in which the first matching name wins when a query returns two columns with
    // the same name.
    for (int i = 0; i < AColumns.size(); ++i)
        if (AColumns.at(i).compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TSqlTable::FieldIndex(const QString &AName) const
{
    return ColumnIndex(FColumns, AName);
}

QString TSqlTable::FieldAsString(int AIndex) const
{
    // Checked in this order, so an empty table reports emptiness before it reports end of file.
    if (RowCount() == 0)
        throw ESqliteException(QStringLiteral("Table is empty"));
    if (Eof())
        throw ESqliteException(QStringLiteral("Table is at End of File"));
    if (AIndex < 0 || AIndex >= FColumns.size())
        throw ESqliteException(QStringLiteral("Field index out of range"));
    return FRows[size_t(FRow)].at(AIndex);
}

QString TSqlTable::FieldAsString(const QString &AName) const
{
    const int index = FieldIndex(AName);
    if (index < 0)
        throw ESqliteException(QStringLiteral("Field %1 Not Found").arg(AName));
    return FieldAsString(index);
}

// The handle is opened, then keyed, then checked, then given its lock wait. The wait comes last,
// so the key check does not wait on a lock.
TSqliteDatabase::TSqliteDatabase(const QString &AFileName, const QByteArray &AKey, int ABusyMs)
{
    OpenFile(AFileName);
    // The key derived here from the file's salt, unless the file says it
    // is not its key after all (replaced since the salt was read, say):
    // then the passphrase, for the engine to derive. The salt is read
    // through the engine's own handle: closing a handle of our own on the
    // file would drop every lock this program holds on it.
    QByteArray raw = RawCipherKey(AKey, FileStart(cCipherSaltBytes));
    // Wipes the derived key on every exit, including when Key throws.
    const auto wipe = qScopeGuard([&raw] { OPENSSL_cleanse(raw.data(), size_t(raw.size())); });
    // An empty raw key, for example from a file too short to hold a salt, means the engine derives
    // the key from the passphrase.
    Key(raw.isEmpty() ? AKey : raw);
    if (!raw.isEmpty()) {
        // The first read checks the key. No wait for a lock here: a file
        // locked by another program cannot say, and the key is kept.
        const int rc =
            sqlite3_exec(FDB, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        // The extended code is folded to its primary code. Any result other than "not a database",
        // such as SQLITE_BUSY, counts as the key being accepted.
        FKeyDerivedHere = (rc & 0xFF) != SQLITE_NOTADB;
        if (!FKeyDerivedHere) {
            // A fresh handle is opened so that the passphrase is applied to a connection that has
            // not been keyed.
            sqlite3_close(FDB);
            FDB = nullptr;
            OpenFile(AFileName);
            Key(AKey);
        }
    }
    // FBusyMs starts at -1, so this first call applies any other value.
    SetBusyTimeout(ABusyMs);
}

void TSqliteDatabase::OpenFile(const QString &AFileName)
{
    // A connection is used by one thread at a time (the key's thread hands
    // it over whole), so the engine's lock on it, taken for every column
    // read, is left out.
    const int rc = sqlite3_open_v2(AFileName.toUtf8().constData(), &FDB,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The engine can hand back a handle even when the open fails; its message is read before
        // the handle is closed.
        const QString reason = FDB ? QString::fromUtf8(sqlite3_errmsg(FDB)) : cMsgUnknownError;
        sqlite3_close(FDB);
        FDB = nullptr;
        throw ESqliteException(cMsgOpenFailed.arg(AFileName, reason), rc);
    }
}

void TSqliteDatabase::Key(const QByteArray &AKey)
{
    // On failure the handle is closed and cleared, so the destructor will not close it a second
    // time.
    if (sqlite3_key(FDB, AKey.constData(), int(AKey.size())) != SQLITE_OK) {
        sqlite3_close(FDB);
        FDB = nullptr;
        throw ESqliteException(cMsgCannotEncrypt);
    }
}

QByteArray TSqliteDatabase::FileStart(int ABytes) const
{
    sqlite3_file *file = nullptr;
    // Reaches the open file of the main database through the engine's own handle.
    if (sqlite3_file_control(FDB, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return QByteArray();
    QByteArray bytes(ABytes, '\0');
    // A shorter file (a new one) reads short: no salt yet.
    if (file->pMethods->xRead(file, bytes.data(), ABytes, 0) != SQLITE_OK)
        return QByteArray();
    return bytes;
}

TSqliteDatabase::~TSqliteDatabase()
{
    // Statements are finalized before the close, since the engine will not close a connection that
    // still has unfinalized statements.
    for (sqlite3_stmt *stmt : std::as_const(FStatements))
        sqlite3_finalize(stmt);
    if (FDB)
        sqlite3_close(FDB);
}

void TSqliteDatabase::SetBusyTimeout(int AMs)
{
    // Skips the engine call when the wait is unchanged.
    if (AMs == FBusyMs)
        return;
    sqlite3_busy_timeout(FDB, AMs);
    FBusyMs = AMs;
}

QString TSqliteDatabase::ErrorCodeText(int ACode)
{
    switch (ACode) {
    case SQLITE_OK:
        return QStringLiteral("Successful result");
    case SQLITE_ERROR:
        return QStringLiteral("SQL error or missing database");
    case SQLITE_INTERNAL:
        return QStringLiteral("Internal logic error in SQLite");
    case SQLITE_PERM:
        return QStringLiteral("Access permission denied");
    case SQLITE_ABORT:
        return QStringLiteral("Callback routine requested an abort");
    case SQLITE_BUSY:
        return QStringLiteral("The database file is locked");
    case SQLITE_LOCKED:
        return QStringLiteral("A table in the database is locked");
    case SQLITE_NOMEM:
        return QStringLiteral("A malloc() failed");
    case SQLITE_READONLY:
        return QStringLiteral("Attempt to write a readonly database");
    case SQLITE_INTERRUPT:
        return QStringLiteral("Operation terminated by sqlite3_interrupt()");
    case SQLITE_IOERR:
        return QStringLiteral("Some kind of disk I/O error occurred");
    case SQLITE_CORRUPT:
        return QStringLiteral("The database disk image is malformed");
    case SQLITE_NOTFOUND:
        return QStringLiteral("Unknown opcode in sqlite3_file_control()");
    case SQLITE_FULL:
        return QStringLiteral("Insertion failed because database is full");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Unable to open the database file");
    case SQLITE_PROTOCOL:
        return QStringLiteral("Database lock protocol error");
    case SQLITE_EMPTY:
        return QStringLiteral("Database is empty");
    case SQLITE_SCHEMA:
        return QStringLiteral("The database schema changed");
    case SQLITE_TOOBIG:
        return QStringLiteral("String or BLOB exceeds size limit");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("Abort due to constraint violation");
    case SQLITE_MISMATCH:
        return QStringLiteral("Data type mismatch");
    case SQLITE_MISUSE:
        return QStringLiteral("Library used incorrectly");
    case SQLITE_NOLFS:
        return QStringLiteral("Uses OS features not supported on host");
    case SQLITE_AUTH:
        return QStringLiteral("Authorization denied");
    case SQLITE_FORMAT:
        return QStringLiteral("Auxiliary database format error");
    case SQLITE_RANGE:
        return QStringLiteral("2nd parameter to sqlite3_bind out of range");
    case SQLITE_NOTADB:
        return QStringLiteral("File opened that is not a database file");
    case SQLITE_NOTICE:
        return QStringLiteral("Notifications from sqlite3_log()");
    case SQLITE_WARNING:
        return QStringLiteral("Warnings from sqlite3_log()");
    case SQLITE_ROW:
        return QStringLiteral("sqlite3_step() has another row ready");
    case SQLITE_DONE:
        return QStringLiteral("sqlite3_step() has finished executing");
    default:
        return QStringLiteral("Unknown SQLite Error Code \"%1\"").arg(ACode);
    }
}

void TSqliteDatabase::RaiseError(const QString &AMessage, const QString &ASQL)
{
    // Extended codes are folded to their primary code, whose description the
    // message carries.
    const int code = sqlite3_errcode(FDB) & 0xFF;
    // An OK code means the engine recorded no failure, so only the caller's message is raised.
    if (code == SQLITE_OK)
        throw ESqliteException(AMessage);
    const QString engineMsg = QString::fromUtf8(sqlite3_errmsg(FDB));
    throw ESqliteException(QStringLiteral("%1.\rError [%2]: %3.\r\"%4\": %5")
                               .arg(AMessage)
                               .arg(code)
                               .arg(ErrorCodeText(code), ASQL, engineMsg),
                           code);
}

sqlite3_stmt *TSqliteDatabase::Prepare(const TSql &ASQL, const QString &ACompileError)
{
    const QString text = ASQL.Text();
    // A cache hit skips compiling. The first use of a text compiles it and keeps it.
    sqlite3_stmt *stmt = FStatements.value(text);
    if (!stmt) {
        const QByteArray utf8 = text.toUtf8();
        if (sqlite3_prepare_v2(FDB, utf8.constData(), int(utf8.size()), &stmt, nullptr) !=
            SQLITE_OK)
            RaiseError(ACompileError, text);
        if (!stmt)
            RaiseError(cMsgCannotPrepare, text);
        FStatements.insert(text, stmt);
    }
    const QVariantList &params = ASQL.Params();
    // Value i fills placeholder i+1, because the engine counts from 1. An invalid QVariant binds
    // NULL, Int and LongLong bind as 64-bit integers, and anything else binds as UTF-8 text.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        int rc;
        if (!value.isValid()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            rc = sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
        } else {
            const QByteArray bytes = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the bytes, because the array is freed at the
            // end of this iteration.
            rc = sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            // No guard exists yet inside Prepare, so the partial bindings are cleared here before
            // the throw.
            sqlite3_clear_bindings(stmt);
            RaiseError(cMsgCannotPrepare, text);
        }
    }
    return stmt;
}

void TSqliteDatabase::ExecSQL(const TSql &ASQL)
{
    TStmtReset guard{Prepare(ASQL, cMsgExecError)};
    // Any result other than done, including a returned row, is raised as an error, so queries
    // belong in GetTable or ReadRows.
    if (sqlite3_step(guard.Stmt) != SQLITE_DONE) {
        sqlite3_reset(guard.Stmt);
        RaiseError(cMsgStepError, ASQL.Text());
    }
}

QString TSqliteDatabase::ChangeMark()
{
    return GetTable(TSql().Add("pragma data_version"))->FieldAsString(0) + ':' +
           QString::number(sqlite3_total_changes(FDB));
}

TSqlRow::TSqlRow(sqlite3_stmt *AStmt) : FStmt(AStmt)
{
    // Column names are read once. FSeen holds one cache of recent values per column.
    const int count = sqlite3_column_count(AStmt);
    for (int c = 0; c < count; ++c)
        FColumns << QString::fromUtf8(sqlite3_column_name(AStmt, c));
    FSeen.resize(size_t(count));
}

QString TSqlRow::Text(int AColumn) const
{
    // Text is fetched before the byte count, so the count measures the text form of the value.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, AColumn));
    if (!text)
        return QString();
    const std::string_view bytes(text, size_t(sqlite3_column_bytes(FStmt, AColumn)));
    TColumnSeen &column = FSeen[size_t(AColumn)];
    // Compares the raw bytes against up to four kept values; a hit hands back the kept QString,
    // shared rather than decoded again.
    for (const TSeen &seen : column.Seen)
        if (seen.Valid && seen.Bytes == bytes)
            return seen.Text;
    // The oldest makes way; assigned in place, with no allocation once it
    // is long enough.
    TSeen &slot = column.Seen[column.Next];
    // Round robin: with Next at 3, slot 3 is overwritten and Next returns to 0.
    column.Next = (column.Next + 1) % cSeenPerColumn;
    slot.Bytes.assign(bytes);
    slot.Text = QString::fromUtf8(text, qsizetype(bytes.size()));
    slot.Valid = true;
    return slot.Text;
}

QStringList TSqliteDatabase::ReadRows(const TSql &ASQL,
                                      const std::function<void(const TSqlRow &)> &ARow)
{
    TStmtReset guard{Prepare(ASQL, cMsgExecError)};
    // One TSqlRow serves every step, so the per-column cache carries over from row to row.
    const TSqlRow row(guard.Stmt);
    for (;;) {
        const int rc = sqlite3_step(guard.Stmt);
        // The column names come back even when there are no rows.
        if (rc == SQLITE_DONE)
            return row.Columns();
        if (rc == SQLITE_ROW) {
            ARow(row);
            continue;
        }
        sqlite3_reset(guard.Stmt);
        // A busy file is reported with the prepare message; every other failure is reported with
        // the retrieve message.
        RaiseError(rc == SQLITE_BUSY ? cMsgCannotPrepare : cMsgRetrieveError, ASQL.Text());
    }
}

std::unique_ptr<TSqlTable> TSqliteDatabase::GetTable(const TSql &ASQL)
{
    std::vector<QStringList> rows;
    // Each cell is copied into the row list, so the table stays valid after the statement is
    // reset.
    QStringList columns = ReadRows(ASQL, [&](const TSqlRow &ARow) {
        QStringList row;
        row.reserve(ARow.Count());
        for (int c = 0; c < ARow.Count(); ++c)
            row << ARow.Text(c);
        rows.push_back(std::move(row));
    });
    return std::make_unique<TSqlTable>(std::move(columns), std::move(rows));
}
