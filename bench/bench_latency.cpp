// Start latency: from the start of a plan's due second to the call that
// starts its music, with the engine driven by its real timers and clock.
// Daily plans fall due every two seconds; each plays a half-second tone.
#include "bench/BenchSupport.h"
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "platform/Clock.h"
#include "tools/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char *argv[])
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    const int plans = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20;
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
        for (int i = 0; i < plans; ++i) {
            const QTime begin = first.time().addSecs(2 * i);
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

    std::vector<double> latencies;
    QTimer checkPlan, checkPlaying;
    checkPlan.setInterval(333);
    checkPlaying.setInterval(333);
    QObject::connect(&checkPlan, &QTimer::timeout, [&] { schedule.tmrCheckPlanTimer(); });
    QObject::connect(&checkPlaying, &QTimer::timeout, [&] {
        const int before = playback.PlayingRow();
        playback.tmrCheckPlayingTimer();
        const int row = playback.PlayingRow();
        if (row >= 0 && row != before) {
            const QDateTime due(QDate::currentDate(),
                                StrToTime(playing.GetCell(PlanCell::BeginTime, row)));
            latencies.push_back(double(due.msecsTo(QDateTime::currentDateTime())));
        }
    });
    QObject::connect(playback.tmrMusicPlayTime, &QTimer::timeout,
                     [&] { playback.tmrMusicPlayTimeTimer(); });
    checkPlan.start();
    checkPlaying.start();
    QTimer::singleShot(3000 + 2000 * plans + 2000, &app, &QCoreApplication::quit);
    app.exec();

    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        QTextStream(stdout) << "start latency: no plan started\n";
        return 1;
    }
    QTextStream(stdout)
        << QStringLiteral("start latency over %1 plans (%2 started): median %3 ms, worst %4 ms\n")
               .arg(plans)
               .arg(latencies.size())
               .arg(latencies[latencies.size() / 2], 0, 'f', 0)
               .arg(latencies.back(), 0, 'f', 0);
    return 0;
}
