// Playing through a network audio server: the real snapserver and
// snapclients on loopback, each client writing what its loudspeaker would
// play; the engine runs on its real timers and the system clock, and what
// is measured is when each plan's first sample left each client.
#include "tests/SnapcastRig.h"
#include "tests/TestSupport.h"

#include "core/DataStore.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/StartTimer.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/SnapcastStream.h"

#include <QMutex>
#include <QTest>
#include <QTimer>
#include <chrono>

namespace {

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What the sound card was given: the moments its buffers began to carry
// sound after silence.
struct TCard
{
    QMutex Lock;
    bool InSound = false;
    QList<double> Onsets;
};

void ObserveCard(const quint8 *ABuffer, int ABytes, quint64, void *AData)
{
    auto *card = static_cast<TCard *>(AData);
    const double now = NowMs();
    const auto *samples = reinterpret_cast<const qint16 *>(ABuffer);
    int first = -1;
    int last = -1;
    for (int f = 0; f < ABytes / 4; ++f)
        if (qAbs(int(samples[2 * f])) >= 256 || qAbs(int(samples[2 * f + 1])) >= 256) {
            if (first < 0)
                first = f;
            last = f;
        }
    const QMutexLocker locker(&card->Lock);
    if (first >= 0 && !card->InSound)
        card->Onsets << now + first * 1000.0 / 44100.0;
    card->InSound = last >= 0;
}

// The engine as the main window wires it, on the system clock, with daily
// plans of a half-second tone.
struct TLiveEngine
{
    TProgramFolder Folder;
    TSystemClock Clock;
    TAppContext Context = Folder.Context(Clock);
    TDataStore Store{Context};
    TGridModel Models[7];
    TVirtualTreeAdapter Once{&Models[0], true}, Day{&Models[1], true}, Week{&Models[2], true},
        Month{&Models[3], true}, Holiday{&Models[4], true}, Playing{&Models[5], true},
        Log{&Models[6], true};
    TWriteQueue Writes;
    TScheduler Schedule{{&Once, &Day, &Week, &Month, &Holiday, &Playing}, Store, Clock};
    TRunLog RunLog{&Log, Store, Clock};
    TPlayback Playback{&Playing, &Schedule, &RunLog};
    TStartTimer Start{Schedule, Playback, &Writes};
    QTimer CheckPlan, CheckPlaying;
    TSnapcastStream Stream;
    TCard Card;

    explicit TLiveEngine(const TSnapcastRig &ARig)
    {
        Schedule.Writes = &Writes;
        RunLog.Writes = &Writes;
        Stream.Configure(QStringLiteral("127.0.0.1"), ARig.SourcePort, ARig.BufferMs);
        Playback.Player().SetNetworkStream(&Stream);
        TAudioPlayer::SetOutputObserver(ObserveCard, &Card);
        QObject::connect(&CheckPlan, &QTimer::timeout, [this] { Start.CheckPlans(); });
        QObject::connect(Start.tmrShot, &QTimer::timeout, [this] { Start.ShotFired(); });
        QObject::connect(&CheckPlaying, &QTimer::timeout,
                         [this] { Playback.tmrCheckPlayingTimer(); });
        QObject::connect(Playback.tmrMusicPlayTime, &QTimer::timeout,
                         [this] { Playback.tmrMusicPlayTimeTimer(); });
        CheckPlan.setInterval(333);
        CheckPlaying.setInterval(333);
    }
    ~TLiveEngine()
    {
        Playback.Player().Close();
        Playback.Player().SetNetworkStream(nullptr);
        TAudioPlayer::SetOutputObserver(nullptr, nullptr);
    }
    // Daily plans of a half-second tone due at ADue.
    void AddPlans(const QList<QDateTime> &ADue)
    {
        int n = 0;
        for (const QDateTime &due : ADue)
            Store.Plans.AddPlan(
                TPlan{"", cPlanTypeDay, "", QStringLiteral("bell %1").arg(++n), cPlayDateDaily,
                      due.time().toString(cFmtTime), due.time().addSecs(30).toString(cFmtTime),
                      QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"), cNoLimit, cNoLimit});
        Schedule.GetPlanList(&Day, cPlanTypeDay);
    }
    void Run()
    {
        CheckPlan.start();
        CheckPlaying.start();
        Start.CheckPlans();
    }
    QList<double> CardOnsets()
    {
        const QMutexLocker locker(&Card.Lock);
        return Card.Onsets;
    }
};

// Whole seconds from now on, ASpacing seconds apart, the first at least
// AFirstIn seconds ahead.
QList<QDateTime> DueSeconds(int ACount, int AFirstIn, int ASpacing)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime first = now.addSecs(AFirstIn);
    first = QDateTime(first.date(),
                      QTime(first.time().hour(), first.time().minute(), first.time().second()));
    QList<QDateTime> due;
    for (int i = 0; i < ACount; ++i)
        due << first.addSecs(qint64(i) * ASpacing);
    return due;
}

// The onset nearest AMs, as its distance from it; a large figure for none.
double Offset(const QList<double> &AOnsets, double AMs)
{
    double best = 1e9;
    for (const double onset : AOnsets)
        if (qAbs(onset - AMs) < qAbs(best))
            best = onset - AMs;
    return best;
}

void WaitUntil(const QDateTime &AMoment)
{
    while (QDateTime::currentDateTime() < AMoment)
        QTest::qWait(20);
}

} // namespace

class TestSnapcast : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        if (!TSnapcastRig::Available())
            QSKIP("snapserver and snapclient are not installed (scripts/install-deps.sh)");
    }

    // Every plan is heard on its second in every building, all together.
    void onTheSecondInEveryBuilding()
    {
        TSnapcastRig rig(1000);
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(rig.StartClient(c, &error), qPrintable(error));
        TLiveEngine engine(rig);
        const QList<QDateTime> due = DueSeconds(4, 5, 3);
        engine.AddPlans(due);
        engine.Run();
        WaitUntil(due.last().addSecs(3));
        for (const QDateTime &d : due) {
            const double dueMs = double(d.toMSecsSinceEpoch());
            QList<double> offsets;
            for (int c = 1; c <= 3; ++c)
                offsets << Offset(rig.Onsets(c), dueMs);
            qInfo().noquote() << d.time().toString() << "heard at" << offsets;
            for (const double offset : offsets)
                QVERIFY2(qAbs(offset) <= 15, qPrintable(QString::number(offset)));
            const auto [lo, hi] = std::minmax_element(offsets.begin(), offsets.end());
            QVERIFY2(*hi - *lo <= 5, "the buildings did not ring together");
        }
        // Nothing reached the local output.
        QCOMPARE(engine.CardOnsets(), QList<double>());
    }
};

QTEST_GUILESS_MAIN(TestSnapcast)
#include "tst_Snapcast.moc"
