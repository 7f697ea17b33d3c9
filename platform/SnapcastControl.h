#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class QTcpSocket;
class QTimer;

// A building's player as the network audio server lists it.
struct TBuilding
{
    QString Id;
    // The name given on the server, else the player's host name.
    QString Name;
    bool Connected = false;
    int Volume = 100;
    bool Muted = false;
    int LatencyMs = 0;
    bool operator==(const TBuilding &) const = default;
};

// What a building's name may be: the rule it breaks, empty when none.
constexpr int cMaxBuildingName = 64;
QString BuildingNameProblem(const QString &AName);

// The server's control interface (JSON-RPC over TCP): the buildings' players,
// kept up to date from the server's notifications, and the few changes the
// program makes to them. Never waits: connecting, asking and answering all
// happen as the event loop goes; a server that cannot be reached is tried
// again every few seconds.
class TSnapcastControl : public QObject
{
    Q_OBJECT
public:
    // The longest line the server may send (a status of many players is a
    // few kilobytes): more is no answer of its, and the connection is
    // dropped.
    static constexpr qsizetype cMaxLine = 4 * 1024 * 1024;
    static constexpr int cRetryMs = 5000;

    explicit TSnapcastControl(QObject *AParent = nullptr);
    ~TSnapcastControl() override;

    // The server to follow; an empty host follows none.
    void Configure(const QString &AHost, int APort);
    bool Reached() const { return FReached; }
    const QString &Host() const { return FHost; }
    int Port() const { return FPort; }
    // Why the server could not be reached, while it cannot.
    const QString &Problem() const { return FProblem; }
    const QList<TBuilding> &Buildings() const { return FBuildings; }
    // The server's stream that reads the program's source (a TCP source on
    // ASourcePort), as the server describes it: its codec and how much it
    // reads at a time. Empty and 0 while it is not known.
    void WatchSource(int ASourcePort);
    const QString &SourceCodec() const { return FSourceCodec; }
    int SourceChunkMs() const { return FSourceChunkMs; }

    // Changes on the server; its answer (or its notification) updates the
    // list. A refusal is told by Failed.
    void SetName(const QString &AId, const QString &AName);
    void SetVolume(const QString &AId, int APercent, bool AMuted);

    // Proof of play: from MarkHeard on, which buildings heard it. The names
    // of the players connected since, those that dropped out marked so.
    void MarkHeard();
    QString HeardSinceMark() const;

signals:
    // The list or the server's state has changed.
    void Changed();
    // A player that was connected has dropped out.
    void BuildingLost(const QString &AName);
    // The server refused a change, with its words.
    void Failed(const QString &AReason);
    // What the server says of the program's source has changed.
    void SourceChanged();

private:
    void Connect();
    void Request(const QString &AMethod, const QJsonObject &AParams = {});
    void ReadLines();
    void Handle(const QJsonObject &AMessage);
    void TakeStatus(const QJsonObject &AServer);
    void TakeClient(const QJsonObject &AClient);
    void SetConnected(TBuilding &ABuilding, bool AConnected);
    TBuilding *Find(const QString &AId);
    void Lost(const QString &AWhy);

    QTcpSocket *FSocket;
    QTimer *FRetry;
    QString FHost;
    int FPort = 0;
    bool FReached = false;
    QString FProblem;
    QByteArray FPending;
    int FNextId = 1;
    // What was asked, by the request's id: the method and the player.
    QHash<int, QPair<QString, QString>> FAsked;
    QList<TBuilding> FBuildings;
    int FSourcePort = 0;
    QString FSourceCodec;
    int FSourceChunkMs = 0;
    // Since MarkHeard: the players that were connected, and those that
    // dropped out.
    bool FMarked = false;
    QList<QString> FHeard;
    QSet<QString> FDropped;
};
