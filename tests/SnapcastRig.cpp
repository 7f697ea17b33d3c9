/*
 * Runs a network audio server and file-writing clients as child processes on free local ports, so
 * a test can see what each building would play. A watcher thread polls each client file's size and
 * records when it grew; Onsets reads a file, finds sound after silence and turns each onset frame
 * into a wall-clock moment from those records. Call sends one JSON-RPC request per connection.
 */
#include "tests/SnapcastRig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <chrono>
#include <sys/stat.h>

namespace {

double NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Port 0 lets the system pick a free port; the probe server closes on return, so the port is only
// likely to stay free.
int FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The file player asks for 50 ms at a time, for the moment 10 ms after it
// asks, and writes it at once.
constexpr int cBlockFrames = 2205;
// 2205 frames at 44100 Hz make the 50 ms block; cFrameMs is one frame, about 0.0227 ms.
constexpr double cBlockMs = 50.0;
constexpr double cDacMs = 10.0;
constexpr double cFrameMs = 1000.0 / 44100.0;

} // namespace

TSnapcastRig::TSnapcastRig(int ABufferMs) : BufferMs(ABufferMs)
{
    // Each probe is separate, so the same port can come back twice; the loops draw again until all
    // three differ.
    SourcePort = FreePort();
    ControlPort = FreePort();
    StreamPort = FreePort();
    while (ControlPort == SourcePort)
        ControlPort = FreePort();
    while (StreamPort == SourcePort || StreamPort == ControlPort)
        StreamPort = FreePort();
    FWatcher = std::thread([this] { Watch(); });
}

TSnapcastRig::~TSnapcastRig()
{
    for (size_t i = 0; i < FClients.size(); ++i)
        StopClient(int(i));
    StopServer();
    FQuit = true;
    FWatcher.join();
}

bool TSnapcastRig::Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("snapserver")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("snapclient")).isEmpty();
}

bool TSnapcastRig::StartServer(QString *AError)
{
    const QString data = FDir.filePath(QStringLiteral("server"));
    QDir().mkpath(data);
    // Each arg fills the lowest-numbered place left, so BufferMs lands at %5 and Codec at %6
    // though %6 comes first in the text. The source is in server mode, so the server listens on
    // SourcePort and the stream connects to it.
    const QString config = FDir.filePath(QStringLiteral("snapserver.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        *AError = file.errorString();
        return false;
    }
    // Only the program's source: the packaged default pipe source would be
    // the stream new clients join.
    file.write(QStringLiteral("[server]\ndatadir = %1\n"
                              "[http]\nenabled = false\n"
                              "[tcp]\nenabled = true\nbind_to_address = 127.0.0.1\nport = %2\n"
                              "[stream]\nbind_to_address = 127.0.0.1\nport = %3\n"
                              "source = tcp://127.0.0.1:%4?name=bell&mode=server&"
                              "sampleformat=44100:16:2\n"
                              "codec = %6\nbuffer = %5\nchunk_ms = %7\n"
                              "[logging]\nsink = stderr\nfilter = *:fatal\n")
                   .arg(data)
                   .arg(ControlPort)
                   .arg(StreamPort)
                   .arg(SourcePort)
                   .arg(BufferMs)
                   .arg(Codec)
                   .arg(ChunkMs)
                   .toUtf8());
    file.close();
    FServer = std::make_unique<QProcess>();
    FServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FServer->start(QStringLiteral("snapserver"), {QStringLiteral("-c"), config});
    if (!FServer->waitForStarted(5000)) {
        *AError = FServer->errorString();
        return false;
    }
    // Started is not ready: GetRPCVersion is tried every 50 ms for up to 10 s, and a server that
    // exits ends the wait at once.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        if (!Call(QStringLiteral("Server.GetRPCVersion")).isEmpty())
            return true;
        if (FServer->state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    *AError = QStringLiteral("snapserver did not answer on port %1").arg(ControlPort);
    return false;
}

void TSnapcastRig::StopServer()
{
    if (!FServer)
        return;
    // Asked to stop first; killed only after 5 s without exit, then given 2 s more.
    FServer->terminate();
    if (!FServer->waitForFinished(5000)) {
        FServer->kill();
        FServer->waitForFinished(2000);
    }
    FServer.reset();
}

bool TSnapcastRig::ServerRunning() const
{
    return FServer && FServer->state() == QProcess::Running;
}

bool TSnapcastRig::StartClient(int AIndex, QString *AError)
{
    // The slot is made under the lock because the watcher walks FClients; the process starts
    // outside it, so waitForStarted does not hold up the watcher. A slot kept from an earlier
    // start keeps its file and recorded writes.
    std::unique_ptr<TClient> client;
    {
        const std::lock_guard lock(FLock);
        if (size_t(AIndex) >= FClients.size())
            FClients.resize(size_t(AIndex) + 1);
        if (!FClients[size_t(AIndex)]) {
            FClients[size_t(AIndex)] = std::make_unique<TClient>();
            FClients[size_t(AIndex)]->File =
                FDir.filePath(QStringLiteral("building%1.raw").arg(AIndex));
        }
    }
    // Each element is a unique_ptr, so a later resize moves the pointer but not the client this
    // refers to.
    TClient &c = *FClients[size_t(AIndex)];
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Appends: a client started again goes on in the same file.
    process->start(QStringLiteral("snapclient"),
                   {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                    QString::number(StreamPort), QStringLiteral("--hostID"),
                    QStringLiteral("building%1").arg(AIndex), QStringLiteral("--player"),
                    QStringLiteral("file:filename=%1,mode=a").arg(c.File),
                    QStringLiteral("--logsink"), QStringLiteral("null")});
    if (!process->waitForStarted(5000)) {
        *AError = process->errorString();
        return false;
    }
    {
        const std::lock_guard lock(FLock);
        c.Process = std::move(process);
    }
    QElapsedTimer waited;
    waited.start();
    // Connection is read from the server's status every 50 ms for up to 10 s.
    while (waited.elapsed() < 10000) {
        if (ClientConnected(AIndex)) {
            // Named on the server as a keeper names them (all the players
            // here share one host name).
            Call(QStringLiteral("Client.SetName"),
                 {{QStringLiteral("id"), QStringLiteral("building%1").arg(AIndex)},
                  {QStringLiteral("name"), QStringLiteral("building%1").arg(AIndex)}});
            return true;
        }
        QThread::msleep(50);
    }
    *AError = QStringLiteral("building%1 did not connect").arg(AIndex);
    return false;
}

void TSnapcastRig::StopClient(int AIndex)
{
    std::unique_ptr<QProcess> process;
    {
        const std::lock_guard lock(FLock);
        if (size_t(AIndex) >= FClients.size() || !FClients[size_t(AIndex)])
            return;
        // Moved out under the lock and killed outside it; the slot and file stay, so the client
        // can start again into the same file.
        process = std::move(FClients[size_t(AIndex)]->Process);
    }
    if (!process)
        return;
    process->kill();
    process->waitForFinished(5000);
}

QJsonObject TSnapcastRig::Call(const QString &AMethod, const QJsonObject &AParams)
{
    // A fresh connection per call. No connection, no result or 2 s without an answer all give an
    // empty object, which callers take as failure.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(ControlPort));
    if (!socket.waitForConnected(1000))
        return {};
    QJsonObject request{{QStringLiteral("id"), 1},
                        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                        {QStringLiteral("method"), AMethod}};
    if (!AParams.isEmpty())
        request.insert(QStringLiteral("params"), AParams);
    // One JSON line ended by CRLF; id 1 is enough since each connection carries one request.
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\r\n");
    QByteArray line;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2000) {
        // Leaves early only when nothing came within 200 ms and the socket is no longer connected.
        if (!socket.waitForReadyRead(200) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        line += socket.readAll();
        // Notifications may come first; the answer carries the id.
        for (const QByteArray &one : line.split('\n')) {
            const QJsonObject reply = QJsonDocument::fromJson(one.trimmed()).object();
            if (reply.contains(QStringLiteral("id")) && reply.contains(QStringLiteral("result")))
                return reply.value(QStringLiteral("result")).toObject();
        }
    }
    return {};
}

bool TSnapcastRig::ClientConnected(int AIndex)
{
    // A client not listed in any group, or an empty status, counts as not connected.
    const QJsonObject status = Call(QStringLiteral("Server.GetStatus"));
    const QString id = QStringLiteral("building%1").arg(AIndex);
    for (const QJsonValue group : status.value(QStringLiteral("server"))
                                      .toObject()
                                      .value(QStringLiteral("groups"))
                                      .toArray())
        for (const QJsonValue client :
             group.toObject().value(QStringLiteral("clients")).toArray()) {
            const QJsonObject c = client.toObject();
            if (c.value(QStringLiteral("id")).toString() == id)
                return c.value(QStringLiteral("connected")).toBool();
        }
    return false;
}

void TSnapcastRig::Watch()
{
    while (!FQuit) {
        // While paused nothing is recorded, so growth during a pause shows as one write when
        // polling resumes.
        if (FPaused) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        {
            const std::lock_guard lock(FLock);
            for (const auto &client : FClients) {
                if (!client)
                    continue;
                struct stat info;
                if (::stat(client->File.toLocal8Bit().constData(), &info) != 0)
                    continue;
                const qint64 size = qint64(info.st_size);
                // A (moment, size) pair is added only when the size changes, in time order;
                // appended files only grow, so sizes ascend.
                if (client->Writes.empty() || client->Writes.back().second != size)
                    client->Writes.emplace_back(NowMs(), size);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

QList<double> TSnapcastRig::Onsets(int AIndex, int ASilenceMs, int ALevel)
{
    std::vector<std::pair<double, qint64>> writes;
    QString path;
    {
        const std::lock_guard lock(FLock);
        if (size_t(AIndex) >= FClients.size() || !FClients[size_t(AIndex)])
            return {};
        writes = FClients[size_t(AIndex)]->Writes;
        path = FClients[size_t(AIndex)]->File;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qint64 frames = bytes.size() / 4;
    // When each frame was written: the write that took the file past it.
    // A block is asked for on a fixed beat, so the least late block nearby
    // tells the beat better than any one write seen.
    const auto writtenAt = [&](qint64 AFrame) -> double {
        const qint64 byte = AFrame * 4;
        size_t i = 0;
        // Binary search for the first recorded size past the frame's byte, that is, the write that
        // brought the frame in; a frame past every record gives -1.
        size_t lo = 0, hi = writes.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (writes[mid].second > byte)
                hi = mid;
            else
                lo = mid + 1;
        }
        i = lo;
        if (i >= writes.size())
            return -1;
        // The block's own start, and the beat from the writes around it.
        const qint64 block = AFrame / cBlockFrames;
        double best = writes[i].first;
        for (size_t j = i > 20 ? i - 20 : 0; j < std::min(writes.size(), i + 20); ++j) {
            const qint64 lastFrame = writes[j].second / 4 - 1;
            if (lastFrame < 0)
                continue;
            const qint64 itsBlock = lastFrame / cBlockFrames;
            best = std::min(best, writes[j].first - double(itsBlock - block) * cBlockMs);
        }
        // Then moved on by the 10 ms the player asks ahead and by the frame's place in its block:
        // frame 441 of a block adds 10 ms.
        return best + cDacMs + double(AFrame - block * cBlockFrames) * cFrameMs;
    };
    QList<double> onsets;
    // 100 ms, for instance, is 4410 frames.
    const qint64 silenceFrames = qint64(ASilenceMs) * 44100 / 1000;
    qint64 quietSince = 0;
    bool inSound = false;
    for (qint64 f = 0; f < frames; ++f) {
        const bool loud =
            qAbs(int(samples[2 * f])) >= ALevel || qAbs(int(samples[2 * f + 1])) >= ALevel;
        if (loud) {
            // An onset needs a loud frame at least silenceFrames after the last loud one;
            // quietSince starts at 0, so a file that begins loud gives an onset at frame 0 only
            // when ASilenceMs is 0. Onsets whose moment is not above 0 are dropped.
            if (!inSound && f - quietSince >= silenceFrames) {
                const double at = writtenAt(f);
                if (at > 0)
                    onsets << at;
            }
            inSound = true;
            quietSince = f + 1;
        } else if (inSound) {
            inSound = false;
        }
    }
    return onsets;
}
