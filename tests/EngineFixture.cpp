/*
 * Wires the engine's parts over the fixture's models and database, then gives tests ways to store
 * plans, holidays and make-up workdays, reload the grids, run one scheduler tick at a set moment
 * and read back what is playing, plan statuses and the log. The scheduler, playback, write queue
 * and database all report errors into Errors, so a test can check that none came. Playback is
 * built in the constructor and reset first in the destructor.
 */
#include "tests/EngineFixture.h"

#include "core/DataStore.h"
#include "core/FormatHelper.h"

#include <QDir>
#include <QFile>

TEngineFixture::TEngineFixture()
{
    // Built in the body, once the Playing grid, the scheduler and the run log it is given pointers
    // to all exist.
    Playback = std::make_unique<TPlayback>(&Playing, &Schedule, &RunLog);
    // The clock is the test's: plans end by its ticks, not when the music
    // runs out in real time.
    Playback->FinishOnMusicEnd = false;
    Schedule.OnError = [this](const QString &AMsg) { Errors << AMsg; };
    Playback->OnError = [this](const QString &AMsg) { Errors << AMsg; };
    Writes.OnError = [this](const QString &AMsg) { Errors << AMsg; };
    Writes.Database = &Store().Database;
    Schedule.Writes = &Writes;
    RunLog.Writes = &Writes;
    Store().Database.OnError = [this](const QString &AMsg) { Errors << AMsg; };
}

TEngineFixture::~TEngineFixture()
{
    // Reset while every member is still alive: by reverse declaration order Errors, which
    // Playback's OnError appends to, would be destroyed before Playback.
    Playback.reset();
}

void TEngineFixture::TickAt(const QDateTime &ANow)
{
    SetNow(ANow);
    Schedule.tmrCheckPlanTimer();
}

QString TEngineFixture::AddPlan(const QString &AType, const QString &AName,
                                const QString &APlayDate, const QString &ABegin,
                                const QString &AEnd, const QString &AMusic,
                                const QString &ALimitBegin, const QString &ALimitEnd,
                                const QString &AStatus)
{
    // The ID is left empty for the store to assign; it is read back as the largest ID in tb_Plan,
    // which is this plan's as long as nothing else adds a plan in between.
    const TPlan plan{QString(), AType, cStatusEnabled, AName,       APlayDate,
                     ABegin,    AEnd,  AMusic,         ALimitBegin, ALimitEnd};
    if (!Store().Plans.AddPlan(plan))
        qFatal("cannot store a test plan");
    auto table = Store().Database.Query(TSql().Add("select max(ID) as ID from tb_Plan"));
    const QString id = table->FieldAsString("ID");
    // Every plan is stored enabled; another status is then set by the ID just read.
    if (AStatus != cStatusEnabled)
        Store().Plans.SetPlanStatusById(AStatus, id);
    return id;
}

void TEngineFixture::AddWorkday(const QString &AName, const QString &ADate, const QString &AFollows,
                                const QString &AStatus)
{
    if (!Store().Workdays.AddWorkday(TWorkday{QString(), AStatus, AName, ADate, AFollows}))
        qFatal("cannot store the make-up workday");
}

void TEngineFixture::AddHoliday(const QString &AName, const QString &ABegin, const QString &AEnd,
                                const QString &AStatus)
{
    if (!Store().Holidays.AddHoliday(THoliday{QString(), AStatus, AName, ABegin, AEnd}))
        qFatal("cannot store a test holiday");
}

void TEngineFixture::LoadAll()
{
    Schedule.GetPlanLists();
    Schedule.GetHolidayList();
    Schedule.GetWorkdayList();
}

QStringList TEngineFixture::PlayingNames() const
{
    QStringList names;
    for (int r = 0; r < Playing.RowCount(); ++r)
        names << Playing.GetCell(PlanCell::PlanName, r);
    return names;
}

QString TEngineFixture::PlanStatus(const QString &AID) const
{
    auto table =
        Store().Database.Query(TSql().Add("select Status from tb_Plan where ID = ?", SqlId(AID)));
    // An empty string when no plan has that ID.
    return table->Eof() ? QString() : table->FieldAsString("Status");
}

QStringList TEngineFixture::LogEntries() const
{
    QStringList entries;
    auto table = Store().Database.Query(TSql().Add("select * from tb_Log order by ID desc"));
    for (; !table->Eof(); table->Next())
        entries << table->FieldAsString("PlanName") + ' ' + table->FieldAsString("Status");
    return entries;
}

QString TEngineFixture::Music(const QString &AFile) const
{
    // Made on demand; an existing copy is kept, so repeated calls give the same path without
    // copying again.
    const QString dir = Folder.Path() + QStringLiteral("/音乐 it's here");
    QDir().mkpath(dir);
    const QString target = dir + '/' + AFile;
    if (!QFile::exists(target))
        QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR) + '/' + AFile, target);
    return target;
}
