// Start latency at the sound card: from a plan's due second to the first
// buffer that carries its music, and from the end of one plan's music to the
// first buffer of the plan queued behind it. Also the same by sound level,
// which adds the silence an MP3 holds at its start and end. Timed on the audio
// thread as SDL takes each mixed buffer (the dummy driver takes them at the
// pace of a real card), with the engine driven by its real timers and clock.
// At each due second two daily plans of a half-second tone fall due
// together; due seconds are three seconds apart, so the queue is empty at
// each of them.
#include "bench/BenchSupport.h"
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/StartTimer.h"
#include "engine/WriteQueue.h"
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "tools/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace {

// Samples quieter than this count as silence (the tone peaks near 12000).
constexpr int cSoundLevel = 256;
constexpr double cFrameMs = 1000.0 / 44100.0;
// Seconds between two due seconds.
constexpr int cSpacing = 3;

// What the card received, in ms since the epoch: for each music (by its
// number) the first buffer that carries it and the first that no longer
// does; and the start of every run of sound with the end of the one before
// it, which also holds the silence the MP3 files carry at their ends.
struct TOutput
{
    QMutex Lock;
    quint64 Music = 0;
    QList<double> MusicStarts, MusicEndsBefore;
    double MusicEnd = 0;
    bool InSound = false;
    double LastSoundEnd = 0;
    QList<double> Onsets;
    QList<double> EndsBefore;
};

void Observe(const quint8 *ABuffer, int ABytes, quint64 AMusic, void *AData)
{
    auto *out = static_cast<TOutput *>(AData);
    const double now = std::chrono::duration<double, std::milli>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const auto *samples = reinterpret_cast<const qint16 *>(ABuffer);
    const int frames = ABytes / 4;
    int first = -1;
    int last = -1;
    for (int f = 0; f < frames; ++f) {
        if (std::abs(samples[2 * f]) > cSoundLevel || std::abs(samples[2 * f + 1]) > cSoundLevel) {
            if (first < 0)
                first = f;
            last = f;
        }
    }
    const QMutexLocker locker(&out->Lock);
    if (AMusic != out->Music) {
        if (out->Music != 0)
            out->MusicEnd = now;
        if (AMusic != 0) {
            out->MusicStarts << now;
            out->MusicEndsBefore << out->MusicEnd;
        }
        out->Music = AMusic;
    }
    if (first >= 0 && !out->InSound) {
        out->Onsets << now + first * cFrameMs;
        out->EndsBefore << out->LastSoundEnd;
    }
    if (last >= 0)
        out->LastSoundEnd = now + last * cFrameMs;
    // A buffer that ends in silence ends the run of sound.
    out->InSound = last >= 0 && last >= frames - 32;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    // Arguments: due seconds (50), two plans each.
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    QTemporaryDir dir;
    QFile schema(QStringLiteral(TPM_SCHEMA_FILE));
    schema.open(QIODevice::ReadOnly);
    BuildDatabase(dir.path() + "/Data/Data.dll", QString::fromUtf8(schema.readAll()),
                  cDefaultDbKey.toUtf8());
    const TSystemClock clock;
    const TAppContext context{clock, dir.path(), QString()};

    const QDateTime first = QDateTime::currentDateTime().addSecs(3);
    TDataStore store(context);
    {
        for (int i = 0; i < 2 * seconds; ++i) {
            const QTime begin = first.time().addSecs(cSpacing * (i / 2));
            store.Plans.AddPlan(
                TPlan{"", cPlanTypeDay, "", QStringLiteral("plan %1").arg(i), cPlayDateDaily,
                      begin.toString(cFmtTime), begin.addSecs(60).toString(cFmtTime),
                      QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), cNoLimit, cNoLimit});
        }
    }

    TGridModel models[7];
    TVirtualTreeAdapter once(&models[0], true), day(&models[1], true), week(&models[2], true),
        month(&models[3], true), holiday(&models[4], true), playing(&models[5], true),
        log(&models[6], true);
    TScheduler schedule({&once, &day, &week, &month, &holiday, &playing}, store, clock);
    TRunLog runLog(&log, store, clock);
    TWriteQueue writes;
    schedule.Writes = &writes;
    runLog.Writes = &writes;
    TPlayback playback(&playing, &schedule, &runLog);
    TStartTimer start(schedule, playback, &writes);
    schedule.GetPlanList(&day, cPlanTypeDay);

    TOutput output;
    TAudioPlayer::SetOutputObserver(Observe, &output);
    QTimer checkPlan, checkPlaying;
    checkPlan.setInterval(333);
    checkPlaying.setInterval(333);
    // Wired as the main window wires them.
    QObject::connect(&checkPlan, &QTimer::timeout, [&] { start.CheckPlans(); });
    QObject::connect(start.tmrShot, &QTimer::timeout, [&] { start.ShotFired(); });
    QObject::connect(&checkPlaying, &QTimer::timeout, [&] { playback.tmrCheckPlayingTimer(); });
    QObject::connect(playback.tmrMusicPlayTime, &QTimer::timeout,
                     [&] { playback.tmrMusicPlayTimeTimer(); });
    checkPlan.start();
    checkPlaying.start();
    QTimer::singleShot(1000 * (3 + cSpacing * seconds + 2), &app, &QCoreApplication::quit);
    app.exec();
    TAudioPlayer::SetOutputObserver(nullptr, nullptr);

    // Each start belongs to the due second just before it: the first of a
    // second to the first plan, the next to the plan behind it.
    const QTime firstTime = first.time();
    const double firstDue = double(
        QDateTime(first.date(), QTime(firstTime.hour(), firstTime.minute(), firstTime.second()))
            .toMSecsSinceEpoch());
    const auto split = [&](const QList<double> &AStarts, const QList<double> &AEndsBefore,
                           QList<double> &ADueToStart, QList<double> &AEndToNext) {
        QHash<int, int> startsOfSecond;
        for (int r = 0; r < AStarts.size(); ++r) {
            // Music starts ahead of its second by what the output takes to
            // sound; it belongs to the nearest due second.
            const int second =
                int(std::floor((AStarts[r] - firstDue + 1000.0) / (1000.0 * cSpacing)));
            if (second < 0 || second >= seconds)
                continue;
            if (startsOfSecond[second]++ == 0)
                ADueToStart << AStarts[r] - (firstDue + 1000.0 * cSpacing * second);
            else
                AEndToNext << AStarts[r] - AEndsBefore[r];
        }
    };
    QList<double> dueToMusic, endToMusic, dueToSound, endToSound;
    const QMutexLocker locker(&output.Lock);
    split(output.MusicStarts, output.MusicEndsBefore, dueToMusic, endToMusic);
    split(output.Onsets, output.EndsBefore, dueToSound, endToSound);
    QTextStream out(stdout);
    if (dueToMusic.isEmpty() || endToMusic.isEmpty() || dueToSound.isEmpty() ||
        endToSound.isEmpty()) {
        out << "start latency: no music reached the card\n";
        return 1;
    }
    out << QStringLiteral("due second -> first buffer of its music      : %1\n")
               .arg(Figures(dueToMusic));
    out << QStringLiteral("end of music -> first buffer of the next    : %1\n")
               .arg(Figures(endToMusic));
    out << QStringLiteral("audible, with the files' own silence at their ends:\n");
    out << QStringLiteral("due second -> first loud sample             : %1\n")
               .arg(Figures(dueToSound));
    out << QStringLiteral("last loud sample -> next first loud sample  : %1\n")
               .arg(Figures(endToSound));
    return 0;
}
