#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One SQL statement as a list of lines. Its text is every line followed by
// CR LF, the last one too. Values are never part of the text: each "?" in the
// lines is bound to the next value of Params.
class TSql
{
public:
    TSql &Add(const QString &ALine)
    {
        FLines << ALine;
        return *this;
    }
    template <typename... TValues> TSql &Add(const QString &ALine, const TValues &...AValues)
    {
        FLines << ALine;
        (FParams << ... << QVariant(AValues));
        return *this;
    }
    QString Text() const;
    const QVariantList &Params() const { return FParams; }

private:
    QStringList FLines;
    QVariantList FParams;
};

// An ID cell text as a value to bind: an integer when it reads as one.
// Anything else stays text, which matches no row.
QVariant SqlId(const QString &AID);

// Where the column named AName is among AColumns, in any case; -1 when it
// is not.
int ColumnIndex(const QStringList &AColumns, const QString &AName);

// All rows of a query, read completely while the query ran. The current row
// starts at the first; fields are found by column name regardless of case.
class TSqlTable
{
public:
    TSqlTable(QStringList AColumns, std::vector<QStringList> ARows);

    int RowCount() const { return int(FRows.size()); }
    bool Eof() const { return FRow >= RowCount(); }
    void Next();
    // Raises ESqliteException when the result is past its end or has no such
    // column.
    QString FieldAsString(const QString &AName) const;
    QString FieldAsString(int AIndex) const;
    int FieldIndex(const QString &AName) const;
    const QStringList &Columns() const { return FColumns; }

private:
    QStringList FColumns;
    std::vector<QStringList> FRows;
    int FRow = 0;
};

// A row of a query as it is stepped through. A column's text that is one of
// the last few it held (a kind, a status, a date, kinds taking turns) is
// that copy, shared, not decoded and held again.
class TSqlRow
{
public:
    const QStringList &Columns() const { return FColumns; }
    int Count() const { return int(FColumns.size()); }
    // The column's text; null when NULL.
    QString Text(int AColumn) const;

private:
    friend class TSqliteDatabase;
    explicit TSqlRow(sqlite3_stmt *AStmt);
    struct TSeen
    {
        std::string Bytes;
        QString Text;
        bool Valid = false;
    };
    static constexpr size_t cSeenPerColumn = 4;
    struct TColumnSeen
    {
        std::array<TSeen, cSeenPerColumn> Seen;
        size_t Next = 0;
    };
    sqlite3_stmt *FStmt;
    QStringList FColumns;
    mutable std::vector<TColumnSeen> FSeen;
};

// How long a statement waits for a lock held by another program. Statements
// run on the user-interface thread (the first reads at start on the thread
// that opens the file), so the wait stays short: a write that cannot wait is
// kept and tried again later by its owner.
inline constexpr int cBusyTimeoutMs = 100;

// An open, keyed database file. Opening never creates the file. Each
// statement text is prepared once and kept for the life of the connection;
// its values are bound anew for every run.
class TSqliteDatabase
{
public:
    // Raises ESqliteException when the file cannot be opened or keyed. The
    // key is checked with one read that does not wait for a lock; a lock
    // held by another program is waited for up to ABusyMs by the statements.
    TSqliteDatabase(const QString &AFileName, const QByteArray &AKey, int ABusyMs = cBusyTimeoutMs);
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase &) = delete;
    TSqliteDatabase &operator=(const TSqliteDatabase &) = delete;

    // Runs a statement that returns no rows; raises on any failure.
    void ExecSQL(const TSql &ASQL);
    // Runs a query and returns its whole result; raises on any failure.
    std::unique_ptr<TSqlTable> GetTable(const TSql &ASQL);
    // Runs a query and hands each row to ARow as it is read, with no table
    // of them all, and gives the column names; raises on any failure, after
    // the rows read before it. ARow must not use this connection.
    QStringList ReadRows(const TSql &ASQL, const std::function<void(const TSqlRow &)> &ARow);
    // How long the next statements wait for another program's lock.
    void SetBusyTimeout(int AMs);
    // Changes when a row is changed through this connection or another
    // connection commits to the file: the same mark twice means the rows
    // are as they were. Raises on failure.
    QString ChangeMark();

    // The description of a result code as the engine's header gives it.
    static QString ErrorCodeText(int ACode);
    // Whether the file was opened with the key derived here, not by the
    // engine.
    bool KeyDerivedHere() const { return FKeyDerivedHere; }

private:
    void OpenFile(const QString &AFileName);
    void Key(const QByteArray &AKey);
    // The first bytes of the file as they are on the disk; empty when it is
    // shorter.
    QByteArray FileStart(int ABytes) const;
    [[noreturn]] void RaiseError(const QString &AMessage, const QString &ASQL);
    // The kept statement for the text, reset and bound to the values.
    sqlite3_stmt *Prepare(const TSql &ASQL, const QString &ACompileError);

    sqlite3 *FDB = nullptr;
    int FBusyMs = -1;
    bool FKeyDerivedHere = false;
    QHash<QString, sqlite3_stmt *> FStatements;
};
