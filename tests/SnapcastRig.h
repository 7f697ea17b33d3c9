#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A network audio server with clients on this machine, for tests and
// benchmarks: the real snapserver, with a configuration file of its own
// (the program's source only) on free loopback ports, and snapclients that
// each write what their loudspeaker would play to a file. A watcher notes
// when each client writes, so that the moment every sample left its
// loudspeaker is known to about a millisecond.
class TSnapcastRig
{
public:
    explicit TSnapcastRig(int ABufferMs = 1000);
    ~TSnapcastRig();
    TSnapcastRig(const TSnapcastRig &) = delete;
    TSnapcastRig &operator=(const TSnapcastRig &) = delete;

    // Whether snapserver and snapclient are installed.
    static bool Available();

    // Starts the server; false with why when it does not come up.
    bool StartServer(QString *AError);
    void StopServer();
    bool ServerRunning() const;
    // Starts client AIndex (host id "building<AIndex>"), writing to its own
    // file, and waits until the server lists it as connected.
    bool StartClient(int AIndex, QString *AError);
    // Kills client AIndex; what it wrote stays.
    void StopClient(int AIndex);

    // Stops (true) or resumes noting the clients' writes, which wakes this
    // process every 0.3 ms: off while its own CPU time is measured.
    void PauseWatching(bool APause) { FPaused = APause; }

    // One JSON-RPC call to the server's control port; an empty object when
    // it does not answer.
    QJsonObject Call(const QString &AMethod, const QJsonObject &AParams = {});
    // Whether the server lists client AIndex as connected.
    bool ClientConnected(int AIndex);
    // The program's [Snapcast] section for this server, as Config.ini holds it.
    QByteArray ProgramConfig() const
    {
        return QStringLiteral("[Snapcast]\nEnabled=1\nHost=127.0.0.1\nSourcePort=%1\n"
                              "ControlPort=%2\nBufferMs=%3\n")
            .arg(SourcePort)
            .arg(ControlPort)
            .arg(BufferMs)
            .toUtf8();
    }

    int SourcePort = 0;
    int ControlPort = 0;
    int StreamPort = 0;
    int BufferMs = 1000;
    // The codec the server uses for the program's source (set before
    // StartServer).
    QString Codec = QStringLiteral("pcm");
    int ChunkMs = 20;

    // Moments (ms since the epoch, fractional) at which client AIndex began
    // to sound after at least ASilenceMs of silence: the first sample at or
    // above ALevel in each such run, at the moment it left the loudspeaker.
    QList<double> Onsets(int AIndex, int ASilenceMs = 200, int ALevel = 256);

private:
    struct TClient
    {
        QString File;
        std::unique_ptr<QProcess> Process;
        // When the file was seen to grow, and to what size.
        std::vector<std::pair<double, qint64>> Writes;
    };
    void Watch();

    QTemporaryDir FDir;
    std::unique_ptr<QProcess> FServer;
    std::vector<std::unique_ptr<TClient>> FClients;
    std::mutex FLock;
    std::atomic<bool> FQuit{false};
    std::atomic<bool> FPaused{false};
    std::thread FWatcher;
};
