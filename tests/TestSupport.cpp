/*
 * Test helpers that give each test its own program folder and a database connection bound to it,
 * plus scoped changes to the effective user, environment variables and SDL's audio output.
 * Constructing a TProgramFolder records its path in gFolder; Store() then opens a TDataStore on
 * that folder's database and reuses it until the path changes. Destroying the folder drops the
 * store and clears the path, so Store() must be called only while a TProgramFolder lives.
 */
#include "tests/TestSupport.h"

#include "core/DataStore.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "tools/DatabaseBuilder.h"

#include <QDir>
#include <QFile>
#include <grp.h>
#include <unistd.h>

namespace {
std::unique_ptr<TDataStore> gStore;
// The folder of the newest TProgramFolder, empty when none lives.
QString gFolder;
} // namespace

// A function-local static, so every caller gets the same clock, which outlives any context that
// holds a reference to it.
const TClock &SystemClock()
{
    static const TSystemClock clock;
    return clock;
}

TDataStore &Store()
{
    if (gFolder.isEmpty())
        qFatal("Store() needs a TProgramFolder");
    const TAppContext context{SystemClock(), gFolder, AppExeName()};
    // Reopens when a newer folder's database file differs from the one the cached store was opened
    // on.
    if (!gStore || gStore->Database.FileName() != context.DbFile())
        gStore = std::make_unique<TDataStore>(context);
    return *gStore;
}

QDateTime At(const QDate &ADate, const QString &ATime)
{
    return QDateTime(ADate, QTime::fromString(ATime, QStringLiteral("HH:mm:ss")));
}

QDateTime At(const QString &ATime)
{
    return At(cTestDay, ATime);
}

QString SchemaText()
{
    QFile file(QStringLiteral(TPM_SCHEMA_FILE));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema file");
    return QString::fromUtf8(file.readAll());
}

TProgramFolder::TProgramFolder(bool AWithDatabase, bool AWithDataFolder)
{
    if (AWithDataFolder)
        QDir(FDir.path()).mkpath(QStringLiteral("Data"));
    if (AWithDatabase)
        BuildDatabase();
    gFolder = FDir.path();
}

TProgramFolder::~TProgramFolder()
{
    gStore.reset();
    gFolder.clear();
}

TAppContext TProgramFolder::Context(const TClock &AClock) const
{
    return {AClock, Path(), AppExeName()};
}

void TProgramFolder::WriteConfig(const QByteArray &AText) const
{
    QFile file(ConfigFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write the configuration file");
    file.write(AText);
}

void TProgramFolder::BuildDatabase(const QByteArray &AKey) const
{
    QString error;
    // An empty AKey selects the default key; any result other than Created ends the test run.
    const QByteArray key = AKey.isEmpty() ? cDefaultDbKey.toUtf8() : AKey;
    if (::BuildDatabase(DbFile(), SchemaText(), key, &error) != TBuildResult::Created)
        qFatal("cannot build the test database: %s", qPrintable(error));
}

TAsUnprivileged::TAsUnprivileged()
{
    if (geteuid() != 0)
        return;
    // Groups first: without root they can no longer be changed. Root's
    // supplementary group would still grant what its group bits allow.
    FGroups.resize(getgroups(0, nullptr));
    const gid_t nogroup = 65534;
    // The gid must change before the uid, since nobody may no longer change its own gid.
    if (getgroups(int(FGroups.size()), FGroups.data()) < 0 || setgroups(1, &nogroup) != 0 ||
        setegid(nogroup) != 0 || seteuid(65534) != 0)
        qFatal("cannot act as nobody");
    FSwitched = true;
}

// Restores in reverse order: the uid must be root again before the gid and the groups may be set
// back.
TAsUnprivileged::~TAsUnprivileged()
{
    // Root comes back through the saved set-user-ID, which stays 0.
    if (FSwitched && (seteuid(0) != 0 || setegid(0) != 0 ||
                      setgroups(size_t(FGroups.size()), FGroups.data()) != 0))
        qFatal("cannot return to root");
}

TEnvVar::TEnvVar(const char *AName, const QByteArray &AValue)
    : FName(AName), FHad(qEnvironmentVariableIsSet(AName)), FOld(qgetenv(AName))
{
    qputenv(AName, AValue);
}

TEnvVar::~TEnvVar()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

TDiskAudio::TDiskAudio()
    : FDriver("SDL_AUDIODRIVER", "disk"), FOutput("SDL_DISKAUDIOFILE", Default().toUtf8())
{
}

bool MusicHeardIn(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray written = file.readAll();
    file.remove();
    // Any nonzero byte counts as music; an empty file gives 0 == 0, so false.
    return written.count('\0') != written.size();
}

QStringList StoredCalendar()
{
    QStringList rows;
    for (const THoliday &h : Store().Holidays.GetHolidayList())
        rows << QStringLiteral("H %1 %2 %3").arg(h.HolidayName, h.BeginDate, h.EndDate);
    for (const TWorkday &w : Store().Workdays.GetWorkdayList())
        rows << QStringLiteral("W %1 %2 %3").arg(w.WorkdayName, w.WorkDate, w.FollowWeekday);
    return rows;
}
