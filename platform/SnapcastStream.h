#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Where the music goes when a network audio server plays it in every
// building: the server's address, the port of its TCP source (raw PCM,
// 44100:16:2, the server listening), the port of its JSON-RPC control and
// the server's buffer (how long after it has read a sample the clients play
// it).
struct TSnapcastSettings
{
    bool Enabled = false;
    QString Host = QStringLiteral("127.0.0.1");
    int SourcePort = 4953;
    int ControlPort = 1705;
    int BufferMs = 1000;
    bool operator==(const TSnapcastSettings &) const = default;
};

// The PCM stream to the server's TCP source, written on a thread of its own
// at the pace of real time, a little ahead of it.
//
// The server stamps each chunk it reads with the time it read the chunk's
// last sample, and its clients play a sample the server's buffer after its
// stamp. Written ahead of time, the source is read at the server's own pace
// from the first chunk on, so every sample's stamp follows from the moment
// the connection began: music placed at a frame is heard at a known moment,
// to the sample, in every building.
//
// The music comes from the mixer (Feed, on the audio thread); a music that is
// to be heard at a set moment is placed at the frame that plays then
// (PlaceIn), other music at once. Between musics the stream carries silence;
// with nothing wanted (Release) there is no connection. When the server
// cannot be reached or stops reading, Feed refuses the music, which then
// plays on the local output; the stream tries again every few seconds.
class TSnapcastStream
{
public:
    static constexpr int cRate = 44100;
    static constexpr int cFrameBytes = 4;
    // The server reads its source this much at a time (its default
    // chunk_ms, unless it says otherwise): its first stamp lies this far
    // before the first read.
    static constexpr int cChunkMs = 20;
    // Written ahead of real time, so that the server never waits for us.
    static constexpr int cAheadMs = 100;
    // How often the stream is topped up.
    static constexpr int cTickMs = 20;

    enum class TState
    {
        Off,
        Connecting,
        Streaming,
        Failed
    };

    TSnapcastStream();
    ~TSnapcastStream();
    TSnapcastStream(const TSnapcastStream &) = delete;
    TSnapcastStream &operator=(const TSnapcastStream &) = delete;

    // The server to stream to; a change ends the connection and, while the
    // stream is wanted, opens one to the new server.
    void Configure(const QString &AHost, int APort, int ABufferMs);
    // How much the server reads at a time, as it says (from the next
    // connection on).
    void SetChunkMs(int AChunkMs) { FChunkMs = qBound(1, AChunkMs, 1000); }
    // Opens the connection (on the stream's thread) and keeps it, streaming
    // silence between musics, until Release.
    void Want();
    void Release();
    bool Wanted() const { return FWanted.load(); }
    TState State() const { return FState.load(); }
    // Whether music started now is expected on the network: the stream is
    // up, or coming up while the server was not last found away (a server
    // tried again after a failure is not counted on until it answers).
    bool ExpectedUp() const;
    // How long before its moment a music placed by PlaceIn has to reach the
    // mixer: the server's buffer, less the first chunk, plus what is written
    // ahead and a margin for the mixer's own buffers.
    int LeadMs() const;
    // The music numbered AMusic is to be heard AInMs from now (late music is
    // placed at once). Told before its first frame is fed.
    void PlaceIn(quint64 AMusic, qint64 AInMs);
    // On the audio thread: AFrames stereo frames mixed for music AMusic (0
    // for none). True when they go to the server, so the local output stays
    // silent; false when they are to be heard locally: the stream is not up,
    // or the music began while it was not (it stays local to its end).
    bool Feed(const qint16 *ASamples, int AFrames, quint64 AMusic);
    // Whether music AMusic began on the network and went on locally.
    bool FellBack(quint64 AMusic) const;
    // Whether music AMusic, placed ahead, lost the network more than
    // cHoldMs before its moment: the local output is kept silent until that
    // moment, for the player to start the music again on time.
    bool Held(quint64 AMusic) const;
    static constexpr int cHoldMs = 50;

    // Told on the stream's thread when the server has been reached (true) or
    // cannot be reached or has stopped taking the stream (false, with why).
    std::function<void(bool AUp, const QString &AReason)> OnStateChanged;

private:
    using TSteady = std::chrono::steady_clock;

    void Run();
    // Puts the next AFrames frames of the stream into FBytes: silence, or the
    // queued music from the frame it is placed at.
    void FillFrames(qint64 AFrames);
    void SetState(TState AState, const QString &AReason = QString());
    // Under FLock: music AMusic goes on locally from here.
    void FallBack(quint64 AMusic);
    bool HeldBack(quint64 AMusic) const;
    void DropSession();

    std::thread FThread;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::condition_variable FDrained;
    bool FQuit = false;
    std::atomic<bool> FWanted{false};
    std::atomic<TState> FState{TState::Off};
    // What OnStateChanged said last: 1 reached, 0 not, -1 nothing yet.
    int FTold = -1;
    // Set when the server changed: the connection starts again.
    bool FRestart = false;
    QString FHost = QStringLiteral("127.0.0.1");
    int FPort = 4953;
    std::atomic<int> FBufferMs{1000};
    std::atomic<int> FChunkMs{cChunkMs};

    // The session: when it began and how many frames have been written.
    TSteady::time_point FBegan;
    qint64 FWritten = 0;
    // The music fed and not yet written: its samples in a ring, and its
    // runs as (music, frames), in order.
    static constexpr qint64 cRingFrames = qint64(cRate) * 11;
    std::vector<qint16> FRing;
    qint64 FRingStart = 0;
    std::deque<std::pair<quint64, qint64>> FRuns;
    qint64 FQueuedFrames = 0;
    // Where each music placed ahead is to begin, by its number, as the moment
    // it is heard.
    std::map<quint64, TSteady::time_point> FPlaced;
    // The music being written, and the frame it begins at.
    quint64 FCurrent = 0;
    qint64 FCurrentStart = 0;
    // The last music seen by Feed, and whether it plays on the network.
    quint64 FLastFed = 0;
    bool FLastFedOnNetwork = false;
    quint64 FFellBack = 0;
    // The music placed last and its moment (kept once it is written), and
    // the one held back from the local output.
    quint64 FLastPlaced = 0;
    TSteady::time_point FLastPlacedAt;
    quint64 FHeld = 0;
    std::vector<char> FBytes;
    // Ticks written, and how often the connection is read for its end.
    static constexpr int cReadEvery = 5;
    quint64 FTicks = 0;
};
