#include "platform/SnapcastStream.h"

#include <QTcpSocket>
#include <algorithm>
#include <cstring>
#include <pthread.h>

namespace {

using namespace std::chrono;
using TSteady = steady_clock;

constexpr qint64 cAheadFrames = qint64(TSnapcastStream::cRate) * TSnapcastStream::cAheadMs / 1000;
// A server that has not taken this much of what was written has stopped
// reading (a host that went away without closing the connection).
constexpr qint64 cStalledBytes = qint64(TSnapcastStream::cRate) * TSnapcastStream::cFrameBytes;
// How long a connection may take, and how soon a failed one is tried again.
constexpr int cConnectMs = 1000;
constexpr auto cRetry = seconds(3);
// The mixer waits at most this long for room in the queue, so the window's
// own calls into the mixer are never held up for longer.
constexpr auto cFeedWait = milliseconds(20);
// Placings this old whose music never came are forgotten.
constexpr auto cPlacedKept = seconds(30);

QString Reason(const QTcpSocket &ASocket)
{
    return ASocket.errorString();
}

} // namespace

TSnapcastStream::TSnapcastStream()
{
    FThread = std::thread([this] { Run(); });
}

TSnapcastStream::~TSnapcastStream()
{
    {
        const std::lock_guard lock(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    FDrained.notify_all();
    FThread.join();
}

void TSnapcastStream::Configure(const QString &AHost, int APort, int ABufferMs)
{
    {
        const std::lock_guard lock(FLock);
        FBufferMs = qBound(0, ABufferMs, 10000);
        if (AHost == FHost && APort == FPort)
            return;
        FHost = AHost;
        FPort = APort;
        FRestart = true;
        FTold = -1;
    }
    FWake.notify_all();
}

void TSnapcastStream::Want()
{
    if (FWanted.exchange(true))
        return;
    FWake.notify_all();
}

void TSnapcastStream::Release()
{
    if (!FWanted.exchange(false))
        return;
    FWake.notify_all();
    FDrained.notify_all();
}

int TSnapcastStream::LeadMs() const
{
    // Music reaches the queue within two of the mixer's buffers of its start;
    // 60 ms leaves room for a device that asks for large ones.
    return FBufferMs.load() - FChunkMs.load() + cAheadMs + 60;
}

void TSnapcastStream::PlaceIn(quint64 AMusic, qint64 AInMs)
{
    const std::lock_guard lock(FLock);
    const auto now = TSteady::now();
    for (auto it = FPlaced.begin(); it != FPlaced.end();) {
        if (it->second + cPlacedKept < now)
            it = FPlaced.erase(it);
        else
            ++it;
    }
    FPlaced[AMusic] = now + milliseconds(AInMs);
    FLastPlaced = AMusic;
    FLastPlacedAt = FPlaced[AMusic];
}

void TSnapcastStream::FallBack(quint64 AMusic)
{
    FLastFedOnNetwork = false;
    FFellBack = AMusic;
    // Placed music not yet heard anywhere would be heard here ahead of its
    // moment: the card stays silent until the player starts it again.
    if (AMusic == FLastPlaced && TSteady::now() + milliseconds(cHoldMs) < FLastPlacedAt)
        FHeld = AMusic;
}

bool TSnapcastStream::HeldBack(quint64 AMusic) const
{
    return AMusic != 0 && AMusic == FHeld && TSteady::now() < FLastPlacedAt;
}

bool TSnapcastStream::Feed(const qint16 *ASamples, int AFrames, quint64 AMusic)
{
    if (AMusic == 0 || AFrames <= 0)
        return false;
    std::unique_lock lock(FLock);
    if (AMusic != FLastFed) {
        FLastFed = AMusic;
        FLastFedOnNetwork = FState.load() == TState::Streaming;
    }
    if (FLastFedOnNetwork && FState.load() != TState::Streaming)
        FallBack(AMusic);
    if (!FLastFedOnNetwork)
        return HeldBack(AMusic);
    // The stream takes music at the pace of real time; a mixer that runs
    // faster (a device without a clock of its own) is held back here.
    const qint64 room = qint64(LeadMs() + 500) * cRate / 1000;
    FDrained.wait_for(lock, cFeedWait, [&] {
        return FQueuedFrames < room || FState.load() != TState::Streaming || FQuit;
    });
    if (FState.load() != TState::Streaming) {
        FallBack(AMusic);
        return HeldBack(AMusic);
    }
    // Into the ring, allocated once for the longest buffer; what does not
    // fit (the mixer held back too long) is dropped, not waited for.
    if (FRing.empty())
        FRing.assign(size_t(cRingFrames) * 2, 0);
    const qint64 frames = std::min<qint64>(AFrames, cRingFrames - FQueuedFrames);
    qint64 at = (FRingStart + FQueuedFrames) % cRingFrames;
    for (qint64 done = 0; done < frames;) {
        const qint64 count = std::min(frames - done, cRingFrames - at);
        std::memcpy(FRing.data() + at * 2, ASamples + done * 2, size_t(count) * cFrameBytes);
        done += count;
        at = (at + count) % cRingFrames;
    }
    if (!FRuns.empty() && FRuns.back().first == AMusic)
        FRuns.back().second += frames;
    else
        FRuns.emplace_back(AMusic, frames);
    FQueuedFrames += frames;
    return true;
}

bool TSnapcastStream::ExpectedUp() const
{
    const TState state = FState.load();
    if (state == TState::Streaming)
        return true;
    const std::lock_guard lock(FLock);
    return state == TState::Connecting && FTold != 0;
}

bool TSnapcastStream::FellBack(quint64 AMusic) const
{
    const std::lock_guard lock(FLock);
    return AMusic != 0 && FFellBack == AMusic;
}

bool TSnapcastStream::Held(quint64 AMusic) const
{
    const std::lock_guard lock(FLock);
    return HeldBack(AMusic);
}

void TSnapcastStream::SetState(TState AState, const QString &AReason)
{
    FState = AState;
    // Told when it changes from what was told last: a connection that ends
    // because nothing is wanted, and begins again, is no news.
    const int told = AState == TState::Streaming ? 1 : AState == TState::Failed ? 0 : -1;
    if (told < 0 || told == FTold)
        return;
    FTold = told;
    if (OnStateChanged)
        OnStateChanged(told == 1, AReason);
}

void TSnapcastStream::DropSession()
{
    FRuns.clear();
    FRingStart = 0;
    FQueuedFrames = 0;
    FCurrent = 0;
    FCurrentStart = 0;
    FWritten = 0;
    FDrained.notify_all();
}

void TSnapcastStream::Run()
{
    pthread_setname_np(pthread_self(), "network-audio");
    std::unique_lock lock(FLock);
    std::unique_ptr<QTcpSocket> socket;
    TSteady::time_point retryAt;
    const auto endSession = [&] {
        if (socket) {
            socket->abort();
            socket.reset();
        }
        DropSession();
    };
    while (!FQuit) {
        if (!FWanted.load() || FRestart) {
            FRestart = false;
            if (socket || FState.load() != TState::Off) {
                endSession();
                FState = TState::Off;
                retryAt = {};
            }
            if (!FWanted.load()) {
                FWake.wait(lock, [&] { return FQuit || FWanted.load() || FRestart; });
                continue;
            }
        }
        if (!socket) {
            if (FState.load() == TState::Failed && TSteady::now() < retryAt) {
                FWake.wait_until(lock, retryAt,
                                 [&] { return FQuit || !FWanted.load() || FRestart; });
                continue;
            }
            if (FState.load() != TState::Failed)
                FState = TState::Connecting;
            const QString host = FHost;
            const int port = FPort;
            lock.unlock();
            auto next = std::make_unique<QTcpSocket>();
            next->connectToHost(host, quint16(port));
            const bool connected = next->waitForConnected(cConnectMs);
            lock.lock();
            if (FQuit || !FWanted.load() || FRestart)
                continue;
            if (!connected) {
                SetState(TState::Failed, Reason(*next));
                retryAt = TSteady::now() + cRetry;
                continue;
            }
            next->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            socket = std::move(next);
            DropSession();
            // What is written ahead goes at once: the server reads its first
            // chunk as soon as it is there, and stamps it from then.
            FBegan = TSteady::now();
            FillFrames(cAheadFrames);
            if (socket->write(FBytes.data(), qint64(FBytes.size())) < 0 || !socket->flush()) {
                SetState(TState::Failed, Reason(*socket));
                endSession();
                retryAt = TSteady::now() + cRetry;
                continue;
            }
            SetState(TState::Streaming);
        }
        const auto now = TSteady::now();
        const qint64 target =
            cAheadFrames + duration_cast<microseconds>(now - FBegan).count() * cRate / 1000000;
        QString reason;
        bool ok = true;
        if (target > FWritten) {
            FillFrames(target - FWritten);
            ok = socket->write(FBytes.data(), qint64(FBytes.size())) >= 0;
            FDrained.notify_all();
        }
        // Nothing ever comes back on this connection: reading is how a
        // closed one shows (a write to it fails as well, a little later).
        if (ok) {
            socket->flush();
            if (++FTicks % cReadEvery == 0) {
                socket->waitForReadyRead(0);
                if (socket->bytesAvailable() > 0)
                    socket->readAll();
            }
            ok = socket->state() == QAbstractSocket::ConnectedState;
            if (ok && socket->bytesToWrite() > cStalledBytes) {
                ok = false;
                reason = QStringLiteral("the server has stopped reading the stream");
            }
        }
        if (!ok) {
            if (reason.isEmpty())
                reason = Reason(*socket);
            endSession();
            SetState(TState::Failed, reason);
            retryAt = TSteady::now() + cRetry;
            continue;
        }
        FWake.wait_until(lock, now + milliseconds(cTickMs),
                         [&] { return FQuit || !FWanted.load() || FRestart; });
    }
    endSession();
}

void TSnapcastStream::FillFrames(qint64 AFrames)
{
    FBytes.assign(size_t(AFrames) * cFrameBytes, 0);
    char *out = FBytes.data();
    const qint64 bufferFrames = qint64(FBufferMs.load()) * cRate / 1000;
    const qint64 chunkFrames = qint64(FChunkMs.load()) * cRate / 1000;
    while (AFrames > 0) {
        qint64 count = AFrames;
        if (!FRuns.empty()) {
            auto &run = FRuns.front();
            if (run.first != FCurrent) {
                FCurrent = run.first;
                FCurrentStart = FWritten;
                const auto placed = FPlaced.find(run.first);
                if (placed != FPlaced.end()) {
                    // Heard at: began - chunk + frame / rate + buffer.
                    const qint64 sinceBegan =
                        duration_cast<microseconds>(placed->second - FBegan).count();
                    const qint64 frame =
                        (sinceBegan * cRate + 500000) / 1000000 + chunkFrames - bufferFrames;
                    FCurrentStart = std::max(FWritten, frame);
                    FPlaced.erase(placed);
                }
            }
            if (FWritten < FCurrentStart) {
                count = std::min(count, FCurrentStart - FWritten);
            } else {
                count = std::min({count, run.second, cRingFrames - FRingStart});
                std::memcpy(out, FRing.data() + FRingStart * 2, size_t(count) * cFrameBytes);
                FRingStart = (FRingStart + count) % cRingFrames;
                FQueuedFrames -= count;
                run.second -= count;
                if (run.second == 0)
                    FRuns.pop_front();
            }
        }
        out += count * cFrameBytes;
        FWritten += count;
        AFrames -= count;
    }
}
