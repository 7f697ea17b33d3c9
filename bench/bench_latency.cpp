// Start latency at the sound card: from a plan's due second to the first
// buffer that carries its music, and from the last sample of one plan's
// music to the first of the plan queued behind it. Timed on the audio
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
#include "platform/AudioPlayer.h"
#include "platform/Clock.h"
#include "tools/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>

namespace {

// Samples quieter than this count as silence (the tone peaks near 12000).
constexpr int cSoundLevel = 256;
constexpr double cFrameMs = 1000.0 / 44100.0;
// Seconds between two due seconds.
constexpr int cSpacing = 3;

// What the card received: the start of every run of sound and the end of the
// one before it, in ms since the epoch.
struct TOutput
{
    QMutex Lock;
    bool InSound = false;
    double LastSoundEnd = 0;
    QList<double> Onsets;
    QList<double> EndsBefore;
};

void Observe(const quint8 *ABuffer, int ABytes, void *AData)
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
    if (first >= 0 && !out->InSound) {
        out->Onsets << now + first * cFrameMs;
        out->EndsBefore << out->LastSoundEnd;
    }
    if (last >= 0)
        out->LastSoundEnd = now + last * cFrameMs;
    // A buffer that ends in silence ends the run of sound.
    out->InSound = last >= 0 && last >= frames - 32;
}

// Median, 99th percentile and worst of AValues, sorted in place.
QString Figures(QList<double> &AValues)
{
    std::sort(AValues.begin(), AValues.end());
    const auto at = [&](double AQuantile) {
        return AValues[qMin(AValues.size() - 1, qsizetype(AQuantile * double(AValues.size())))];
    };
    return QStringLiteral("median %1 ms, p99 %2 ms, worst %3 ms over %4")
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.99), 0, 'f', 1)
        .arg(AValues.last(), 0, 'f', 1)
        .arg(AValues.size());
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
    TPlayback playback(&playing, &schedule, &runLog);
    schedule.GetPlanList(&day, cPlanTypeDay);

    TOutput output;
    TAudioPlayer::SetOutputObserver(Observe, &output);
    QTimer checkPlan, checkPlaying;
    checkPlan.setInterval(333);
    checkPlaying.setInterval(333);
    QObject::connect(&checkPlan, &QTimer::timeout, [&] { schedule.tmrCheckPlanTimer(); });
    QObject::connect(&checkPlaying, &QTimer::timeout, [&] { playback.tmrCheckPlayingTimer(); });
    QObject::connect(playback.tmrMusicPlayTime, &QTimer::timeout,
                     [&] { playback.tmrMusicPlayTimeTimer(); });
    checkPlan.start();
    checkPlaying.start();
    QTimer::singleShot(1000 * (3 + cSpacing * seconds + 2), &app, &QCoreApplication::quit);
    app.exec();
    TAudioPlayer::SetOutputObserver(nullptr, nullptr);

    // Each run of sound belongs to the due second just before it: the first
    // of a second to the first plan, the next to the plan behind it.
    QList<double> dueToSound, endToNext;
    const QTime firstTime = first.time();
    const double firstDue = double(
        QDateTime(first.date(), QTime(firstTime.hour(), firstTime.minute(), firstTime.second()))
            .toMSecsSinceEpoch());
    QHash<int, int> runsOfSecond;
    const QMutexLocker locker(&output.Lock);
    for (int r = 0; r < output.Onsets.size(); ++r) {
        const double onset = output.Onsets[r];
        const int second = int((onset - firstDue) / (1000.0 * cSpacing));
        if (second < 0 || second >= seconds)
            continue;
        const double due = firstDue + 1000.0 * cSpacing * second;
        if (runsOfSecond[second]++ == 0)
            dueToSound << onset - due;
        else
            endToNext << onset - output.EndsBefore[r];
    }
    QTextStream out(stdout);
    if (dueToSound.isEmpty() || endToNext.isEmpty()) {
        out << "start latency: no music reached the card\n";
        return 1;
    }
    out << QStringLiteral("due second -> first sample at the card : %1\n").arg(Figures(dueToSound));
    out << QStringLiteral("end of music -> next plan's first sample: %1\n").arg(Figures(endToNext));
    return 0;
}
