/*
 * Creates a keyed SQLCipher database only where no file of the target name exists. BuildDatabase
 * makes the target's folder and creates a temporary file beside it. WriteSchema applies the key to
 * that file and runs the schema text. The file is then renamed onto the target. If the target
 * appeared meanwhile, the result is Kept rather than Failed.
 */
#include "tools/DatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlcipher/sqlite3.h>

namespace {

bool WriteSchema(const QString &AFileName, const QString &ASchemaText, const QByteArray &AKey,
                 QString *AError)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(AFileName.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_key(db, AKey.constData(), int(AKey.size()));
    char *msg = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, ASchemaText.toUtf8().constData(), nullptr, nullptr, &msg);
    // The error text is taken first from sqlite3_exec's message, then from sqlite3_errmsg, and is
    // "cannot open" only when no handle was returned.
    if (rc != SQLITE_OK && AError)
        *AError = msg ? QString::fromUtf8(msg)
                      : QString::fromUtf8(db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_free(msg);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace

TBuildResult BuildDatabase(const QString &AFileName, const QString &ASchemaText,
                           const QByteArray &AKey, QString *AError)
{
    const QFileInfo target(AFileName);
    // exists() follows links, so a dangling symlink reads as absent; isSymLink keeps it from being
    // replaced.
    if (target.exists() || target.isSymLink())
        return TBuildResult::Kept;
    if (!QDir().mkpath(target.absolutePath())) {
        if (AError)
            *AError = QStringLiteral("cannot create %1").arg(target.absolutePath());
        return TBuildResult::Failed;
    }
    // Build beside the target, then move it into place without replacing
    // anything that appeared meanwhile.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.Data-XXXXXX.tmp"));
    if (!temp.open()) {
        if (AError)
            *AError = temp.errorString();
        return TBuildResult::Failed;
    }
    // Closing leaves the empty file on disk so SQLite can open it by name.
    temp.close();
    if (!WriteSchema(temp.fileName(), ASchemaText, AKey, AError))
        return TBuildResult::Failed;
    if (!QFile::rename(temp.fileName(), AFileName)) {
        // QFile::rename refuses an existing destination, so a file present now was made by someone
        // else.
        if (QFileInfo::exists(AFileName))
            return TBuildResult::Kept;
        if (AError)
            *AError = QStringLiteral("cannot move the new database to %1").arg(AFileName);
        return TBuildResult::Failed;
    }
    // The file now lives under the target name, so the temporary object must not remove it.
    temp.setAutoRemove(false);
    QFile::setPermissions(AFileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::ReadOther);
    return TBuildResult::Created;
}
