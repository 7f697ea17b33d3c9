#include "core/Database.h"

#include "core/IniHelper.h"
#include "platform/Exceptions.h"
#include "platform/FileIdentity.h"

#include <sqlcipher/sqlite3.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Gives the pages of the heap that nothing holds back to the system.
void TrimHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

const QString cMsgWrongKey = QStringLiteral(
    "无法用配置文件 %1 中 [Main] 的 DbKey 打开数据库 %2：密钥不对，或者这个文件不是本软件的数据库。"
    "请检查 DbKey 的值，或者把数据库换回本软件的数据库。\r\r(详细信息: %3)");

// The engine's text for a file it cannot read as a database, which is what
// a wrong key gives, with the setting to look at in the user's words.
ESqliteException Explained(const ESqliteException &AError, const QString &ADbFile)
{
    if ((AError.Code() & 0xFF) != SQLITE_NOTADB)
        return AError;
    const QString config = QFileInfo(ADbFile).path() + QStringLiteral("/Config.ini");
    return ESqliteException(cMsgWrongKey.arg(QDir::toNativeSeparators(config),
                                             QDir::toNativeSeparators(ADbFile), AError.Message()),
                            AError.Code());
}

} // namespace

QByteArray DatabaseKey(const QString &AConfigFile)
{
    return IniReadString(cIniSection, cDbKeySetting, cDefaultDbKey, AConfigFile).toUtf8();
}

TDatabase::TDatabase(const QString &AFileName, TKeySource AKey)
    : FFileName(AFileName), FKey(std::move(AKey))
{
}

TDatabase::~TDatabase() = default;

quint64 TDatabase::Generation()
{
    const QString identity = FileIdentity(FFileName);
    if (FGeneration == 0 || identity != FGenerationIdentity) {
        FGenerationIdentity = identity;
        ++FGeneration;
    }
    return FGeneration;
}

void TDatabase::Close()
{
    FConnection.reset();
    FAheadConnection = nullptr;
    FIdentity.clear();
    if (FAhead.valid())
        FAhead.get();
}

void TDatabase::OpenAhead(std::function<void()> AReady, std::function<void(TDatabase &)> AWork)
{
    if (FConnection || FAhead.valid())
        return;
    FAhead = std::async(std::launch::async, [file = FFileName, key = FKey(),
                                             identity = FileIdentity(FFileName),
                                             ready = std::move(AReady), work = std::move(AWork)] {
        TAhead ahead;
        try {
            ahead.Connection = std::make_unique<TSqliteDatabase>(file, key, cBusyTimeoutMs);
            // The key is derived as the file is opened; this reads the
            // schema in.
            ahead.Connection->GetTable(TSql().Add("select count(*) from sqlite_master"));
            ahead.Identity = identity;
        } catch (...) {
            ahead.Connection.reset();
        }
        if (ahead.Connection && work) {
            // The work's statements go through a database of its own, which
            // checks the file's identity as this one does.
            TDatabase database(file, [key] { return key; });
            database.FConnection = std::move(ahead.Connection);
            database.FIdentity = ahead.Identity;
            try {
                // The mark before the work's first read: a write made while
                // it reads changes the mark. It holds only on the connection
                // it was taken on, so not when the work had to open the
                // file anew.
                const QString mark = database.FConnection->ChangeMark();
                work(database);
                if (database.FConnection && database.FOpens == 0)
                    ahead.Mark = mark;
            } catch (...) {
                ahead.Mark.clear();
            }
            ahead.Connection = std::move(database.FConnection);
            ahead.Identity = database.FIdentity;
        }
        // What the work read and let go stays with this thread's heap
        // otherwise, held for a thread that is about to end.
        TrimHeap();
        if (ready)
            ready();
        return ahead;
    });
}

TSqliteDatabase &TDatabase::Connection(int ABusyMs)
{
    ABusyMs = std::max(ABusyMs, FLockWaitMs);
    // A look at the file's identity costs a few microseconds; opening and
    // keying it costs tens of milliseconds.
    const QString identity = FileIdentity(FFileName);
    if (FAhead.valid()) {
        TAhead ahead = FAhead.get();
        if (ahead.Connection && !FConnection && !identity.isEmpty() && identity == ahead.Identity) {
            FConnection = std::move(ahead.Connection);
            FIdentity = identity;
            FAheadConnection = FConnection.get();
            FAheadMark = ahead.Mark;
        }
    }
    if (FConnection && (identity.isEmpty() || identity != FIdentity))
        Close();
    if (!FConnection) {
        FConnection = std::make_unique<TSqliteDatabase>(FFileName, FKey(), ABusyMs);
        ++FOpens;
        FIdentity = identity;
    }
    FConnection->SetBusyTimeout(ABusyMs);
    return *FConnection;
}

template <typename TWork> auto TDatabase::Run(int ABusyMs, TWork AWork)
{
    try {
        return AWork(Connection(ABusyMs));
    } catch (const ESqliteException &e) {
        Close();
        if ((e.Code() & 0xFF) == SQLITE_NOTADB)
            throw Explained(e, FFileName);
        throw;
    }
}

bool TDatabase::UnchangedSinceAhead()
{
    try {
        return Run(cBusyTimeoutMs, [this](TSqliteDatabase &ADB) {
            return &ADB == FAheadConnection && !FAheadMark.isEmpty() &&
                   ADB.ChangeMark() == FAheadMark;
        });
    } catch (const ESqliteException &) {
        return false;
    }
}

std::unique_ptr<TSqlTable> TDatabase::Query(const TSql &ASQL)
{
    return Run(cBusyTimeoutMs, [&](TSqliteDatabase &ADB) { return ADB.GetTable(ASQL); });
}

QStringList TDatabase::ReadRows(const TSql &ASQL, const std::function<void(const TSqlRow &)> &ARow)
{
    return Run(cBusyTimeoutMs, [&](TSqliteDatabase &ADB) { return ADB.ReadRows(ASQL, ARow); });
}

bool TDatabase::Exists(const TSql &ASQL)
{
    return Query(ASQL)->RowCount() > 0;
}

void TDatabase::Transaction(const std::function<void()> &AWork)
{
    ExecOrRaise(TSql().Add("begin immediate"));
    try {
        AWork();
        ExecOrRaise(TSql().Add("commit"));
    } catch (...) {
        // Letting the connection go rolls back what was begun.
        Close();
        throw;
    }
}

void TDatabase::ExecOrRaise(const TSql &ASQL, int ABusyMs)
{
    Run(ABusyMs, [&](TSqliteDatabase &ADB) { ADB.ExecSQL(ASQL); });
}

bool TDatabase::Exec(const TSql &ASQL)
{
    TSqliteDatabase &db = Connection(cBusyTimeoutMs);
    try {
        db.ExecSQL(ASQL);
        return true;
    } catch (const ESqliteException &e) {
        Close();
        const QString message = Explained(e, FFileName).Message();
        if (OnError)
            OnError(message);
        else
            qWarning().noquote() << message;
        return false;
    }
}
