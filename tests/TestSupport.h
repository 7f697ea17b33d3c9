#pragma once

#include "core/AppContext.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/types.h>

// The system's clock, for tests that run on real time.
const TClock &SystemClock();

// A program folder of its own for one test: a temporary folder with
// Data/Data.dll built from the schema with the default key. While it lives,
// Store() reads and writes its database.
class TProgramFolder
{
public:
    // AWithDatabase false leaves the Data folder without a database;
    // AWithDataFolder false leaves out the Data folder as well.
    explicit TProgramFolder(bool AWithDatabase = true, bool AWithDataFolder = true);
    ~TProgramFolder();

    QString Path() const { return FDir.path(); }
    QString DataPath() const { return FDir.path() + QStringLiteral("/Data"); }
    QString DbFile() const { return DataPath() + QStringLiteral("/Data.dll"); }
    QString ConfigFile() const { return DataPath() + QStringLiteral("/Config.ini"); }
    // What the program's parts are handed for this folder, with AClock; the
    // executable is the test's own.
    TAppContext Context(const TClock &AClock = SystemClock()) const;
    // Writes Data/Config.ini with the given text.
    void WriteConfig(const QByteArray &AText) const;
    // Builds the database at DbFile() with AKey (the default key when empty).
    void BuildDatabase(const QByteArray &AKey = QByteArray()) const;

private:
    QTemporaryDir FDir;
};

// As root, acts as nobody/nogroup while it lives, so that permission bits apply; else no-op.
class TAsUnprivileged
{
public:
    TAsUnprivileged();
    ~TAsUnprivileged();
    TAsUnprivileged(const TAsUnprivileged &) = delete;
    TAsUnprivileged &operator=(const TAsUnprivileged &) = delete;

private:
    bool FSwitched = false;
    QList<gid_t> FGroups;
};

struct TDataStore;

// Sets an environment variable while it lives, then puts back what was there.
class TEnvVar
{
public:
    TEnvVar(const char *AName, const QByteArray &AValue);
    ~TEnvVar();
    TEnvVar(const TEnvVar &) = delete;
    TEnvVar &operator=(const TEnvVar &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// SDL's disk driver in place of the sound card while it lives. Its outputs
// are files in a folder of its own: Default() is the default output's,
// Output(AName) names another.
class TDiskAudio
{
public:
    TDiskAudio();
    QString Default() const { return Output(QStringLiteral("default.raw")); }
    QString Output(const QString &AName) const { return FDir.filePath(AName); }

private:
    QTemporaryDir FDir;
    TEnvVar FDriver;
    TEnvVar FOutput;
};

// What SDL's disk driver has written to the output file APath, read once
// its device is closed: whether music was heard there (it writes silence
// while nothing plays). The file goes, so the next look sees only what
// follows.
bool MusicHeardIn(const QString &APath);

// The day the tests play on: 2017-05-01, a Monday and the first of a month.
inline const QDate cTestDay(2017, 5, 1);
// ATime ("HH:mm:ss") on ADate, or on the test day.
QDateTime At(const QDate &ADate, const QString &ATime);
QDateTime At(const QString &ATime);

// The database of the newest program folder, for a test to arrange and check
// its rows: a connection of its own, made again for each folder.
TDataStore &Store();
// The holidays ("H name begin end") and make-up workdays ("W name date
// weekday") of Store(), as stored.
QStringList StoredCalendar();

// The schema file of the program's database.
QString SchemaText();
