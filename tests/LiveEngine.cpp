/*
 * Runs the real engine against a local network audio server and notes what the sound card is
 * given. ObserveCard is installed as the audio player's output observer and keeps TCard's onsets
 * and sound time up to date under its lock; the test reads them back under the same lock. The free
 * helpers pick due moments on whole seconds, match onsets to a due moment and wait on the event
 * loop.
 */
#include "tests/LiveEngine.h"

#include <QTest>
#include <chrono>

namespace {

// A frame is loud when either channel reaches 256; only the first and last loud frames of the
// buffer matter.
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
    // The onset is placed inside the buffer: a first loud frame of 441 lies 10 ms after the
    // buffer's arrival. A buffer that starts loud right after a loud one adds no onset.
    if (first >= 0 && !card->InSound)
        card->Onsets << now + first * 1000.0 / 44100.0;
    // Only whether this buffer had any sound carries over, so a quiet stretch inside one buffer
    // ends nothing.
    card->InSound = last >= 0;
    if (first >= 0)
        card->SoundMs += (last - first + 1) * 1000.0 / 44100.0;
}

} // namespace

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TLiveEngine::TLiveEngine(const TSnapcastRig &ARig)
{
    Schedule.Writes = &Writes;
    RunLog.Writes = &Writes;
    TSnapcastSettings settings;
    settings.Enabled = true;
    settings.SourcePort = ARig.SourcePort;
    settings.ControlPort = ARig.ControlPort;
    settings.BufferMs = ARig.BufferMs;
    // Playback streams to the rig's source port; the control client talks to its JSON-RPC port.
    Playback.SetNetwork(settings);
    Control.Configure(settings.Host, settings.ControlPort);
    Playback.Buildings = &Control;
    TAudioPlayer::SetOutputObserver(ObserveCard, &Card);
    // Only the timeouts of tmrShot and tmrMusicPlayTime are wired here; CheckPlan and CheckPlaying
    // tick every 333 ms once Run starts them.
    QObject::connect(&CheckPlan, &QTimer::timeout, [this] { Start.CheckPlans(); });
    QObject::connect(Start.tmrShot, &QTimer::timeout, [this] { Start.ShotFired(); });
    QObject::connect(&CheckPlaying, &QTimer::timeout, [this] { Playback.tmrCheckPlayingTimer(); });
    QObject::connect(Playback.tmrMusicPlayTime, &QTimer::timeout,
                     [this] { Playback.tmrMusicPlayTimeTimer(); });
    CheckPlan.setInterval(333);
    CheckPlaying.setInterval(333);
}

TLiveEngine::~TLiveEngine()
{
    // Closed first so no more buffers reach ObserveCard, then the observer is cleared before Card
    // goes away.
    Playback.Player().Close();
    TAudioPlayer::SetOutputObserver(nullptr, nullptr);
}

void TLiveEngine::AddPlans(const QList<QDateTime> &ADue, const QString &AMusic)
{
    int n = 0;
    // Each plan runs daily from its due time to 30 s later, with no date limits; the Day grid is
    // reloaded afterwards.
    for (const QDateTime &due : ADue)
        Store.Plans.AddPlan(TPlan{"", cPlanTypeDay, "", QStringLiteral("bell %1").arg(++n),
                                  cPlayDateDaily, due.time().toString(cFmtTime),
                                  due.time().addSecs(30).toString(cFmtTime), AMusic, cNoLimit,
                                  cNoLimit});
    Schedule.GetPlanList(&Day, cPlanTypeDay);
}

void TLiveEngine::Run()
{
    CheckPlan.start();
    CheckPlaying.start();
    // One check at once rather than waiting for the first 333 ms tick.
    Start.CheckPlans();
}

double TLiveEngine::CardSoundMs()
{
    const QMutexLocker locker(&Card.Lock);
    return Card.SoundMs;
}

QList<double> TLiveEngine::CardOnsets()
{
    const QMutexLocker locker(&Card.Lock);
    return Card.Onsets;
}

QHash<QString, QString> TLiveEngine::PlayedFor()
{
    QHash<QString, QString> played;
    for (const TLogEntry &entry : Store.Log.ShowLog(false, QString()))
        played.insert(entry.PlanName, entry.PlayedFor);
    return played;
}

QHash<QString, QString> TLiveEngine::HeardAt()
{
    QHash<QString, QString> places;
    for (const TLogEntry &entry : Store.Log.ShowLog(false, QString()))
        places.insert(entry.PlanName, entry.HeardAt);
    return places;
}

QList<QDateTime> DueSeconds(int ACount, int AFirstIn, int ASpacing)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime first = now.addSecs(AFirstIn);
    // Milliseconds are dropped: now 12:00:00.700 with AFirstIn 5 gives 12:00:05.
    first = QDateTime(first.date(),
                      QTime(first.time().hour(), first.time().minute(), first.time().second()));
    QList<QDateTime> due;
    for (int i = 0; i < ACount; ++i)
        due << first.addSecs(qint64(i) * ASpacing);
    return due;
}

double NearestOffset(const QList<double> &AOnsets, const QDateTime &ADue)
{
    const double due = double(ADue.toMSecsSinceEpoch());
    // An empty list returns the start value 1e9; a negative result means the onset came early.
    double best = 1e9;
    for (const double onset : AOnsets)
        if (qAbs(onset - due) < qAbs(best))
            best = onset - due;
    return best;
}

QList<double> HeardBy(TSnapcastRig &ARig, const QList<int> &AClients, const QDateTime &ADue)
{
    QList<double> offsets;
    for (const int c : AClients)
        offsets << NearestOffset(ARig.Onsets(c), ADue);
    return offsets;
}

void WaitUntil(const QDateTime &AMoment)
{
    while (QDateTime::currentDateTime() < AMoment)
        QTest::qWait(20);
}
