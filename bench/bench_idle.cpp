// CPU used by the running program, idle with 1,000 plans (none due), over
// minutes: the real executable in a prepared program folder, offscreen.
#include "core/DataStore.h"
#include "tools/DatabaseBuilder.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {
// Time the process's threads have run, in nanoseconds, from the scheduler's
// own accounting (more exact than the clock-tick counts of /proc/pid/stat).
// Run time and wake-ups per thread (keyed by thread id and name).
struct TThreadCpu
{
    // The first field of a thread's schedstat: nanoseconds spent running on a CPU.
    long long Nanoseconds = 0;
    // The third field: how many time slices the thread has run.
    long long Slices = 0;
};

// Reads every thread under /proc/<pid>/task. The key joins the thread id and its comm name, so the
// same thread is matched across two snapshots.
QMap<QString, TThreadCpu> CpuByThread(qint64 APid)
{
    QMap<QString, TThreadCpu> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(APid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        // A thread whose schedstat cannot be opened, such as one that ended between listing and
        // reading, is left out of the snapshot.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        const QString name = comm.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(comm.readAll().trimmed())
                                 : QString();
        // A missing field gives an empty value, which converts to 0.
        threads[task + ' ' + name] = {fields.value(0).toLongLong(), fields.value(2).toLongLong()};
    }
    return threads;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Arguments: seconds per window (60) and windows (5).
    const int seconds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 60;
    const int runs = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 5;
    QTemporaryDir dir;
    QFile schema(QStringLiteral(TPM_SCHEMA_FILE));
    schema.open(QIODevice::ReadOnly);
    const QString dbFile = dir.path() + "/Data/Data.dll";
    BuildDatabase(dbFile, QString::fromUtf8(schema.readAll()), cDefaultDbKey.toUtf8());
    {
        // The store is scoped so its connection is closed before the program under test opens the
        // same database.
        TDataStore store(dbFile, [] { return cDefaultDbKey.toUtf8(); });
        // i mod 4 pairs each plan type with the date form at the same index, giving 250 plans of
        // each kind, all between 03:00:00 and 03:30:00.
        const QString types[] = {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth};
        const QString dates[] = {"2000-01-01", cPlayDateDaily, "周一、三、五", "每月 5 号"};
        for (int i = 0; i < 1000; ++i)
            store.Plans.AddPlan(TPlan{"", types[i % 4], "", QStringLiteral("plan %1").arg(i),
                                      dates[i % 4], "03:00:00", "03:30:00", "/music/a.mp3",
                                      cNoLimit, cNoLimit});
    }
    // The executable is copied into the temporary folder so that the Data folder built above sits
    // beside it.
    const QString exe = dir.path() + "/TimingPlayMusic";
    QFile::copy(QStringLiteral(TPM_PROGRAM_EXE), exe);
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display and no sound card, the program runs unattended while its timers and threads
    // still work as usual.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(exe, {});
    // The floor runs beside it, through the same windows: what this machine
    // charges any Qt program for waking at these periods.
    QProcess floor;
    floor.setProcessEnvironment(env);
    floor.start(QStringLiteral(TPM_FLOOR_EXE), {});
    program.waitForStarted();
    floor.waitForStarted();
    // Five seconds of start-up are let pass, so loading the plans does not count toward the first
    // window.
    QThread::sleep(5); // start-up done
    // This machine's figures vary from window to window (other guests on
    // the same host), so the program is measured over several windows of the
    // given length, one after another, and the median is the figure.
    QTextStream out(stdout);
    // A thread missing from the earlier snapshot is counted from zero by value()'s default. A
    // thread gone by the later snapshot adds nothing.
    const auto cpuSince = [](const QMap<QString, TThreadCpu> &ABefore,
                             const QMap<QString, TThreadCpu> &AAfter, long long *AWakeups) {
        long long total = 0;
        for (auto it = AAfter.cbegin(); it != AAfter.cend(); ++it) {
            const TThreadCpu start = ABefore.value(it.key());
            total += it->Nanoseconds - start.Nanoseconds;
            *AWakeups += it->Slices - start.Slices;
        }
        return total;
    };
    QList<double> percents, floorPercents, wakes, floorWakes;
    for (int run = 0; run < runs; ++run) {
        // Both processes are sampled back to back at the start and end of the same sleep, so their
        // figures cover the same window.
        const auto before = CpuByThread(program.processId());
        const auto floorBefore = CpuByThread(floor.processId());
        QThread::sleep(seconds);
        const auto after = CpuByThread(program.processId());
        const auto floorAfter = CpuByThread(floor.processId());
        long long wakeups = 0, floorWakeups = 0;
        const long long total = cpuSince(before, after, &wakeups);
        const long long floorTotal = cpuSince(floorBefore, floorAfter, &floorWakeups);
        wakes << double(wakeups) / seconds;
        floorWakes << double(floorWakeups) / seconds;
        // Nanoseconds ÷ 1e9 ÷ seconds × 100 gives percent of one core. For example, 30 ms over 60
        // s gives 0.05 %.
        percents << 100.0 * double(total) / 1e9 / seconds;
        floorPercents << 100.0 * double(floorTotal) / 1e9 / seconds;
        out << QStringLiteral("  window %1: program %2 % (%3 ms, %4 wake-ups), floor %5 % (%6 ms, "
                              "%7 wake-ups)\n")
                   .arg(run + 1)
                   .arg(percents.last(), 0, 'f', 3)
                   .arg(total / 1e6, 0, 'f', 1)
                   .arg(wakeups)
                   .arg(floorPercents.last(), 0, 'f', 3)
                   .arg(floorTotal / 1e6, 0, 'f', 1)
                   .arg(floorWakeups);
        out.flush();
    }
    // Both children are asked to end and are waited for before the results are printed.
    program.terminate();
    floor.terminate();
    program.waitForFinished();
    floor.waitForFinished();
    QList<double> ratios;
    // Ratios are taken before any sorting, so each one pairs the program and the floor from the
    // same window.
    for (int i = 0; i < percents.size(); ++i)
        ratios << percents[i] / floorPercents[i];
    std::sort(ratios.begin(), ratios.end());
    std::sort(wakes.begin(), wakes.end());
    std::sort(floorWakes.begin(), floorWakes.end());
    std::sort(percents.begin(), percents.end());
    std::sort(floorPercents.begin(), floorPercents.end());
    // The median is element size/2 of the sorted list. For example, 5 windows give element 2, with
    // the lowest and highest at either end.
    out << QStringLiteral("idle CPU with 1,000 plans, %1 windows of %2 s: median %3 %, lowest %4 "
                          "%, highest %5 % of one core\n")
               .arg(runs)
               .arg(seconds)
               .arg(percents.at(percents.size() / 2), 0, 'f', 3)
               .arg(percents.first(), 0, 'f', 3)
               .arg(percents.last(), 0, 'f', 3);
    out << QStringLiteral("floor (empty window, one 1 s timer) in the same windows: median %1 %, "
                          "lowest %2 %, highest %3 %\n")
               .arg(floorPercents.at(floorPercents.size() / 2), 0, 'f', 3)
               .arg(floorPercents.first(), 0, 'f', 3)
               .arg(floorPercents.last(), 0, 'f', 3);
    out << QStringLiteral("program/floor, window by window: median %1, lowest %2, highest %3; "
                          "wake-ups a second: program %4, floor %5 (medians)\n")
               .arg(ratios.at(ratios.size() / 2), 0, 'f', 2)
               .arg(ratios.first(), 0, 'f', 2)
               .arg(ratios.last(), 0, 'f', 2)
               .arg(wakes.at(wakes.size() / 2), 0, 'f', 2)
               .arg(floorWakes.at(floorWakes.size() / 2), 0, 'f', 2);
    return 0;
}
