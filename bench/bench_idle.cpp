// CPU used by the running program, idle with 1,000 plans (none due), over
// a minute: the real executable in a prepared program folder, offscreen.
#include "helpers/SqlStatements.h"
#include "helpers/SqliteHelper.h"
#include "tools/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {
// Time the process's threads have run, in nanoseconds, from the scheduler's
// own accounting (more exact than the clock-tick counts of /proc/pid/stat).
// Run time and wake-ups per thread (keyed by thread id and name).
struct TThreadCpu {
    long long Nanoseconds = 0;
    long long Slices = 0;
};

QMap<QString, TThreadCpu> CpuByThread(qint64 APid)
{
    QMap<QString, TThreadCpu> threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(APid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().trimmed().split(' ');
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
        threads[task + ' ' + name] = {fields.value(0).toLongLong(), fields.value(2).toLongLong()};
    }
    return threads;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;
    QTemporaryDir dir;
    QFile schema(QStringLiteral(TPM_SCHEMA_FILE));
    schema.open(QIODevice::ReadOnly);
    const QString dbFile = dir.path() + "/Data/Data.dll";
    BuildDatabase(dbFile, QString::fromUtf8(schema.readAll()), cDefaultDbKey.toUtf8());
    {
        TSqliteDatabase db(dbFile, cDefaultDbKey.toUtf8());
        const QString types[] = {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth};
        const QString dates[] = {"2000-01-01", cPlayDateDaily, "周一、三、五", "每月 5 号"};
        for (int i = 0; i < 1000; ++i)
            db.ExecSQL(SqlAddPlan(TPlan{"", types[i % 4], "", QStringLiteral("plan %1").arg(i), dates[i % 4],
                                        "03:00:00", "03:30:00", "/music/a.mp3", cNoLimit, cNoLimit}));
    }
    const QString exe = dir.path() + "/TimingPlayMusic";
    QFile::copy(QStringLiteral(TPM_PROGRAM_EXE), exe);
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SDL_AUDIODRIVER", "dummy");
    program.setProcessEnvironment(env);
    program.start(exe, {});
    program.waitForStarted();
    QThread::sleep(5); // start-up done
    const auto before = CpuByThread(program.processId());
    QThread::sleep(seconds);
    const auto after = CpuByThread(program.processId());
    program.terminate();
    program.waitForFinished();
    QTextStream out(stdout);
    long long total = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const TThreadCpu start = before.value(it.key());
        const long long ns = it->Nanoseconds - start.Nanoseconds;
        const long long slices = it->Slices - start.Slices;
        total += ns;
        out << QStringLiteral("  thread %1: %2 ms, %3 wake-ups\n").arg(it.key()).arg(ns / 1e6, 0, 'f', 1).arg(slices);
    }
    const double percent = 100.0 * double(total) / 1e9 / seconds;
    out << QStringLiteral("idle CPU with 1,000 plans over %1 s: %2 % of one core\n")
                               .arg(seconds)
                               .arg(percent, 0, 'f', 3);
    return 0;
}
