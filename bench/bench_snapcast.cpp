// Playing through a network audio server, measured where it is heard: the
// real snapserver and three snapclients on loopback, each client writing
// what its loudspeaker would play, the engine on its real timers and the
// system clock. For each plan: from its due second to its first audible
// sample at each client, and the spread of that moment between clients.
// Then with the server stopped: from the due second to the first audible
// sample on this computer's card. Last, the program's CPU time for ten
// seconds of music streamed against the same played on the card.
#include "bench/BenchSupport.h"
#include "tests/LiveEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <algorithm>
#include <sys/resource.h>

namespace {

// The same for the size of each value (how far from the second, either way).
QString AbsFigures(QList<double> AValues)
{
    for (double &value : AValues)
        value = qAbs(value);
    return Figures(AValues);
}

double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Each thread's time on a CPU so far, in ms, by its name and id.
QMap<QString, double> ThreadCpu()
{
    QMap<QString, double> threads;
    for (const QString &tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (!name.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        threads.insert(QString::fromUtf8(name.readAll()).trimmed() + '/' + tid,
                       stat.readAll().split(' ').value(0).toDouble() / 1e6);
    }
    return threads;
}

// CPU time of this process while ten seconds of music play, ahead of
// nothing else; with AThreads, each thread's share.
double CpuWhilePlaying(TAudioPlayer &APlayer, QString *AThreads)
{
    APlayer.SetFileName(QStringLiteral(TPM_TEST_DATA_DIR "/tone_10s.mp3"));
    APlayer.Open();
    WaitUntil(QDateTime::currentDateTime().addMSecs(1500));
    const double before = CpuMs();
    const QMap<QString, double> threadsBefore = ThreadCpu();
    APlayer.Play();
    WaitUntil(QDateTime::currentDateTime().addSecs(10));
    const double used = CpuMs() - before;
    const QMap<QString, double> threadsAfter = ThreadCpu();
    QStringList shares;
    for (auto it = threadsAfter.begin(); it != threadsAfter.end(); ++it)
        if (it.value() - threadsBefore.value(it.key()) >= 1)
            shares << QStringLiteral("%1 %2 ms")
                          .arg(it.key())
                          .arg(it.value() - threadsBefore.value(it.key()), 0, 'f', 0);
    *AThreads = shares.join(QStringLiteral(", "));
    APlayer.Close();
    return used;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (!TSnapcastRig::Available()) {
        out << "network audio: snapserver and snapclient are not installed\n";
        return 1;
    }
    // Arguments: plans through the server (30), plans with it stopped (5),
    // seconds between plans (2: the stream stays up between them; from 8 on
    // it ends between them and begins again for each).
    const int plans = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    const int local = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const int spacing = argc > 3 ? qMax(2, QString::fromLocal8Bit(argv[3]).toInt()) : 2;
    // and the music of every plan (a half-second tone).
    const QString music = argc > 4 ? QString::fromLocal8Bit(argv[4])
                                   : QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3");
    TSnapcastRig rig(1000);
    QString error;
    if (!rig.StartServer(&error)) {
        out << "network audio: " << error << "\n";
        return 1;
    }
    for (int c = 1; c <= 3; ++c)
        if (!rig.StartClient(c, &error)) {
            out << "network audio: " << error << "\n";
            return 1;
        }

    QList<double> heard, spread, fallback;
    double streamedCpu = 0;
    double localCpu = 0;
    QString streamedThreads, localThreads;
    {
        TLiveEngine engine(rig);
        const QList<QDateTime> due = DueSeconds(plans + local, 5, spacing);
        engine.AddPlans(due, music);
        engine.Run();
        if (plans > 0)
            WaitUntil(due[plans - 1].addSecs(1));
        rig.StopServer();
        if (!due.isEmpty())
            WaitUntil(due.last().addSecs(2));
        for (int i = 0; i < plans; ++i) {
            const QList<double> offsets = HeardBy(rig, {1, 2, 3}, due[i]);
            heard += offsets;
            const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
            spread << *hi - *lo;
        }
        const QList<double> card = engine.CardOnsets();
        for (int i = plans; i < due.size(); ++i)
            fallback << NearestOffset(card, due[i]);

        // CPU: the same ten seconds on the card and through the server.
        TAudioPlayer &player = engine.Playback.Player();
        engine.CheckPlan.stop();
        engine.CheckPlaying.stop();
        engine.Start.tmrShot->stop();
        rig.PauseWatching(true);
        localCpu = CpuWhilePlaying(player, &localThreads);
        if (!rig.StartServer(&error)) {
            out << "network audio: " << error << "\n";
            return 1;
        }
        WaitUntil(QDateTime::currentDateTime().addSecs(2));
        streamedCpu = CpuWhilePlaying(player, &streamedThreads);
    }

    out << QStringLiteral("due second -> first audible sample, each client : %1\n")
               .arg(Figures(heard));
    out << QStringLiteral("  the same, how far from the second either way  : %1\n")
               .arg(AbsFigures(heard));
    out << QStringLiteral("spread between the clients of one plan          : %1\n")
               .arg(Figures(spread));
    out << QStringLiteral("server stopped: due second -> sound on the card : %1\n")
               .arg(Figures(fallback));
    out << QStringLiteral("  the same, how far from the second either way  : %1\n")
               .arg(AbsFigures(fallback));
    out << QStringLiteral("CPU for 10 s of music: streamed %1 ms, on the card %2 ms, %3 x\n")
               .arg(streamedCpu, 0, 'f', 0)
               .arg(localCpu, 0, 'f', 0)
               .arg(localCpu > 0 ? streamedCpu / localCpu : 0.0, 0, 'f', 2);
    out << QStringLiteral("  by thread, streamed: %1\n  by thread, on the card: %2\n")
               .arg(streamedThreads, localThreads);
    return 0;
}
