#pragma once

#include "tests/SnapcastRig.h"
#include "tests/TestSupport.h"

#include "core/DataStore.h"
#include "engine/Playback.h"
#include "engine/RunLog.h"
#include "engine/Schedule.h"
#include "engine/StartTimer.h"
#include "engine/WriteQueue.h"
#include "platform/Clock.h"
#include "platform/SnapcastControl.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QTimer>

// Now, in ms since the epoch, to the microsecond.
double NowMs();

// What the sound card was given: the moments its buffers began to carry
// sound after silence.
struct TCard
{
    QMutex Lock;
    bool InSound = false;
    QList<double> Onsets;
    // How long the card carried sound, over all buffers.
    double SoundMs = 0;
};

// The engine as the main window wires it, on the system clock and its real
// timers, playing through the network server of ARig (this computer's
// output when it cannot), with daily plans of a half-second tone; the sound
// card's onsets are noted.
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
    TSnapcastControl Control;
    TCard Card;

    explicit TLiveEngine(const TSnapcastRig &ARig);
    ~TLiveEngine();
    // Daily plans of AMusic (a half-second tone) due at ADue, named
    // "bell 1", "bell 2", ...
    void AddPlans(const QList<QDateTime> &ADue,
                  const QString &AMusic = QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3"));
    void Run();
    QList<double> CardOnsets();
    double CardSoundMs();
    // Where the log says each plan was heard, by plan name.
    QHash<QString, QString> HeardAt();
    // How long the log says each plan played, by plan name.
    QHash<QString, QString> PlayedFor();
};

// Whole seconds from now on, ASpacing seconds apart, the first at least
// AFirstIn seconds ahead.
QList<QDateTime> DueSeconds(int ACount, int AFirstIn, int ASpacing);
// How far from ADue the onset of AOnsets nearest it is; 1e9 for none.
double NearestOffset(const QList<double> &AOnsets, const QDateTime &ADue);
// The offsets from ADue of the onsets nearest it in each of AClients' files.
QList<double> HeardBy(TSnapcastRig &ARig, const QList<int> &AClients, const QDateTime &ADue);
// Runs the event loop until AMoment.
void WaitUntil(const QDateTime &AMoment);
