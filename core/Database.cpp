#include "core/Database.h"

#include "core/IniHelper.h"
#include "platform/Exceptions.h"
#include "platform/FileIdentity.h"

#include <QDebug>
#include <algorithm>

QByteArray DatabaseKey(const QString &AConfigFile)
{
    return IniReadString(cIniSection, cDbKeySetting, cDefaultDbKey, AConfigFile).toUtf8();
}

TDatabase::TDatabase(const QString &AFileName, TKeySource AKey)
    : FFileName(AFileName), FKey(std::move(AKey))
{
}

TDatabase::~TDatabase() = default;

void TDatabase::Close()
{
    FConnection.reset();
    FIdentity.clear();
}

TSqliteDatabase &TDatabase::Connection(int ABusyMs)
{
    ABusyMs = std::max(ABusyMs, FLockWaitMs);
    // A look at the file's identity costs a few microseconds; opening and
    // keying it costs tens of milliseconds.
    const QString identity = FileIdentity(FFileName);
    if (FConnection && (identity.isEmpty() || identity != FIdentity))
        Close();
    if (!FConnection) {
        FConnection = std::make_unique<TSqliteDatabase>(FFileName, FKey(), ABusyMs);
        FIdentity = identity;
    }
    FConnection->SetBusyTimeout(ABusyMs);
    return *FConnection;
}

template <typename TWork> auto TDatabase::Run(int ABusyMs, TWork AWork)
{
    try {
        return AWork(Connection(ABusyMs));
    } catch (const ESqliteException &) {
        Close();
        throw;
    }
}

std::unique_ptr<TSqlTable> TDatabase::Query(const TSql &ASQL)
{
    return Run(cBusyTimeoutMs, [&](TSqliteDatabase &ADB) { return ADB.GetTable(ASQL); });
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
        if (OnError)
            OnError(e.Message());
        else
            qWarning().noquote() << e.Message();
        return false;
    }
}
