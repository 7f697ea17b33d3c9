/*
 * Follows a network audio server's players over its JSON-RPC control connection and keeps a local
 * list of them. Configure starts connecting, and after a loss a single-shot retry timer does; once
 * connected the full status is asked for, and each newline-ended line read is parsed and passed to
 * Handle. Handle feeds status answers and notifications to TakeStatus and TakeClient, and applies
 * answers to SetName and SetVolume through FAsked, which maps each request id to its method and
 * player. MarkHeard and HeardSinceMark record which players connected during a play.
 */
#include "platform/SnapcastControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString cHeardSeparator = QStringLiteral("、");
const QString cHeardDropped = QStringLiteral("（中途断开）");
const QString cHeardNobody = QStringLiteral("没有在线的楼宇");

// The name a player goes by: the one given on the server when it keeps the
// rules the window's editor keeps (it goes into the run log), else its host
// name or id, cut to the editor's length.
QString NameOf(const QJsonObject &AClient)
{
    const QString given =
        AClient.value(QStringLiteral("config")).toObject().value(QStringLiteral("name")).toString();
    // A name the editor would refuse, such as one with leading spaces or control characters, is
    // passed over for the host name.
    if (BuildingNameProblem(given).isEmpty())
        return given;
    const QString host =
        AClient.value(QStringLiteral("host")).toObject().value(QStringLiteral("name")).toString();
    // A blank host name falls back to the id; either is cut, so an 80-character host name shows
    // its first 64.
    return (host.trimmed().isEmpty() ? AClient.value(QStringLiteral("id")).toString() : host)
        .left(cMaxBuildingName);
}

} // namespace

// Rules are checked in order and the first broken one is returned: " A" passes the first check and
// fails the second.
QString BuildingNameProblem(const QString &AName)
{
    if (AName.trimmed().isEmpty())
        return QStringLiteral("楼宇名称不能为空。");
    if (AName != AName.trimmed())
        return QStringLiteral("楼宇名称的前后不能有空格。");
    // The length counts UTF-16 units, so a character outside the Basic Multilingual Plane counts
    // as two.
    if (AName.size() > cMaxBuildingName)
        return QStringLiteral("楼宇名称最长 64 个字。");
    for (const QChar c : AName)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("楼宇名称中不能有控制字符。");
    return QString();
}

TSnapcastControl::TSnapcastControl(QObject *AParent)
    : QObject(AParent), FSocket(new QTcpSocket(this)), FRetry(new QTimer(this))
{
    FRetry->setSingleShot(true);
    FRetry->setInterval(cRetryMs);
    connect(FRetry, &QTimer::timeout, this, &TSnapcastControl::Connect);
    // FReached must be set before Request, which sends nothing otherwise; an unfinished line from
    // an earlier connection is discarded.
    connect(FSocket, &QTcpSocket::connected, this, [this] {
        FReached = true;
        FProblem.clear();
        FPending.clear();
        Request(QStringLiteral("Server.GetStatus"));
        emit Changed();
    });
    connect(FSocket, &QTcpSocket::readyRead, this, &TSnapcastControl::ReadLines);
    // Both go to Lost, which emits Changed only when the connection had been reached, so a second
    // report of the same loss is silent.
    connect(FSocket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { Lost(FSocket->errorString()); });
    connect(FSocket, &QTcpSocket::disconnected, this,
            [this] { Lost(QStringLiteral("the server closed the connection")); });
}

TSnapcastControl::~TSnapcastControl()
{
    // Signals are cut first so that anything abort emits cannot reach Lost and start the retry
    // timer while this object is being destroyed.
    FSocket->disconnect(this);
    FSocket->abort();
}

void TSnapcastControl::Configure(const QString &AHost, int APort)
{
    // Repeating the current server keeps the connection and the list; any change drops both, and
    // an empty host stays unconnected.
    if (AHost == FHost && APort == FPort)
        return;
    FHost = AHost;
    FPort = APort;
    FSocket->abort();
    FRetry->stop();
    FReached = false;
    FProblem.clear();
    FBuildings.clear();
    emit Changed();
    if (!FHost.isEmpty())
        Connect();
}

void TSnapcastControl::Connect()
{
    // Only from the unconnected state, so the retry timer firing during an attempt or while
    // connected does nothing.
    if (FHost.isEmpty() || FSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    FSocket->connectToHost(FHost, quint16(FPort));
}

void TSnapcastControl::Lost(const QString &AWhy)
{
    // Changed is emitted only on the change from reached; a failed retry while the server is away
    // just updates FProblem.
    const bool was = FReached;
    FReached = false;
    FProblem = AWhy;
    FPending.clear();
    FAsked.clear();
    FSocket->abort();
    // Nothing is known of the players while the server is away; they are
    // not told as lost one by one (the server's absence is said instead).
    for (TBuilding &building : FBuildings)
        building.Connected = false;
    // The timer is single-shot: each loss arms one attempt cRetryMs (5 s) later, and a failed
    // attempt comes back here through errorOccurred to arm the next.
    if (!FHost.isEmpty() && !FRetry->isActive())
        FRetry->start();
    if (was)
        emit Changed();
}

void TSnapcastControl::Request(const QString &AMethod, const QJsonObject &AParams)
{
    if (!FReached)
        return;
    QJsonObject request{{QStringLiteral("id"), FNextId++},
                        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                        {QStringLiteral("method"), AMethod}};
    if (!AParams.isEmpty())
        request.insert(QStringLiteral("params"), AParams);
    // The server answers the one who asked, and notifies only the others.
    FAsked.insert(FNextId - 1, {AMethod, AParams.value(QStringLiteral("id")).toString()});
    FSocket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\r\n");
}

void TSnapcastControl::ReadLines()
{
    FPending += FSocket->readAll();
    qsizetype end;
    // Trimming removes a carriage return before the newline. A partial line stays in FPending
    // until more arrives, and a line that parses as neither array nor object is skipped.
    while ((end = FPending.indexOf('\n')) >= 0) {
        const QByteArray line = FPending.left(end).trimmed();
        FPending.remove(0, end + 1);
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // A batch answer is an array; each of its parts is one message.
        if (document.isArray()) {
            for (const QJsonValue part : document.array())
                Handle(part.toObject());
        } else if (document.isObject()) {
            Handle(document.object());
        }
    }
    // Checked after the complete lines are handled, so only an unfinished tail can exceed
    // cMaxLine.
    if (FPending.size() > cMaxLine)
        Lost(QStringLiteral("the server sent a line longer than %1 bytes").arg(cMaxLine));
}

void TSnapcastControl::Handle(const QJsonObject &AMessage)
{
    const QJsonObject params = AMessage.value(QStringLiteral("params")).toObject();
    const QString method = AMessage.value(QStringLiteral("method")).toString();
    // Taken whatever the message is; a notification has no id and looks up -1, which no request
    // uses since ids start at 1.
    const auto asked = FAsked.take(AMessage.value(QStringLiteral("id")).toInt(-1));
    if (AMessage.contains(QStringLiteral("error"))) {
        const QJsonObject error = AMessage.value(QStringLiteral("error")).toObject();
        emit Failed(error.value(QStringLiteral("message")).toString() + ' ' +
                    error.value(QStringLiteral("data")).toVariant().toString());
        return;
    }
    if (AMessage.contains(QStringLiteral("result"))) {
        const QJsonObject result = AMessage.value(QStringLiteral("result")).toObject();
        if (result.contains(QStringLiteral("server")))
            TakeStatus(result.value(QStringLiteral("server")).toObject());
        // A change of ours, as the server took it.
        if (TBuilding *b = Find(asked.second)) {
            // Only a request of ours that named a player finds one here: TakeClient never lists an
            // empty id, so a status answer finds none.
            if (asked.first == QStringLiteral("Client.SetName")) {
                const QString name = result.value(QStringLiteral("name")).toString();
                // A name that breaks the editor's rules leaves the old one, though Changed is
                // still emitted.
                if (BuildingNameProblem(name).isEmpty())
                    b->Name = name;
            } else if (asked.first == QStringLiteral("Client.SetVolume")) {
                const QJsonObject volume = result.value(QStringLiteral("volume")).toObject();
                b->Volume = volume.value(QStringLiteral("percent")).toInt(b->Volume);
                b->Muted = volume.value(QStringLiteral("muted")).toBool(b->Muted);
            }
            emit Changed();
        }
        return;
    }
    if (method == QStringLiteral("Server.OnUpdate")) {
        TakeStatus(params.value(QStringLiteral("server")).toObject());
    } else if (method == QStringLiteral("Client.OnConnect") ||
               method == QStringLiteral("Client.OnDisconnect")) {
        // Both notifications carry the whole player, so a new one is added and a disconnect goes
        // through SetConnected, which emits BuildingLost.
        TakeClient(params.value(QStringLiteral("client")).toObject());
        emit Changed();
    } else if (method == QStringLiteral("Client.OnVolumeChanged")) {
        if (TBuilding *b = Find(params.value(QStringLiteral("id")).toString())) {
            const QJsonObject volume = params.value(QStringLiteral("volume")).toObject();
            b->Volume = volume.value(QStringLiteral("percent")).toInt(b->Volume);
            b->Muted = volume.value(QStringLiteral("muted")).toBool(b->Muted);
            emit Changed();
        }
    } else if (method == QStringLiteral("Client.OnLatencyChanged")) {
        if (TBuilding *b = Find(params.value(QStringLiteral("id")).toString())) {
            b->LatencyMs = params.value(QStringLiteral("latency")).toInt(b->LatencyMs);
            emit Changed();
        }
    } else if (method == QStringLiteral("Client.OnNameChanged")) {
        if (TBuilding *b = Find(params.value(QStringLiteral("id")).toString())) {
            const QString name = params.value(QStringLiteral("name")).toString();
            if (BuildingNameProblem(name).isEmpty())
                b->Name = name;
            emit Changed();
        }
    }
}

void TSnapcastControl::WatchSource(int ASourcePort)
{
    FSourcePort = ASourcePort;
}

void TSnapcastControl::TakeStatus(const QJsonObject &AServer)
{
    // The program's source: a TCP stream on its port. The server writes the
    // codec and chunk size it uses into the stream's address when they are
    // set; flac and 20 ms are its defaults.
    for (const QJsonValue stream : AServer.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject uri = stream.toObject().value(QStringLiteral("uri")).toObject();
        // Matched on the port at the end of the stream's host: with port 4953, a host ending in
        // ":14953" does not match.
        if (uri.value(QStringLiteral("scheme")).toString() != QStringLiteral("tcp") ||
            !uri.value(QStringLiteral("host"))
                 .toString()
                 .endsWith(QStringLiteral(":%1").arg(FSourcePort)))
            continue;
        const QJsonObject query = uri.value(QStringLiteral("query")).toObject();
        const QString codec = query.value(QStringLiteral("codec")).toString(QStringLiteral("flac"));
        bool ok = false;
        // chunk_ms is read as text; a missing, unreadable or out-of-range value such as 5000 gives
        // 20.
        int chunk = query.value(QStringLiteral("chunk_ms")).toString().toInt(&ok);
        if (!ok || chunk < 1 || chunk > 1000)
            chunk = 20;
        // SourceChanged is emitted only when the codec or chunk size differs from what is held.
        if (codec != FSourceCodec || chunk != FSourceChunkMs) {
            FSourceCodec = codec;
            FSourceChunkMs = chunk;
            emit SourceChanged();
        }
    }
    QSet<QString> seen;
    for (const QJsonValue group : AServer.value(QStringLiteral("groups")).toArray())
        for (const QJsonValue client :
             group.toObject().value(QStringLiteral("clients")).toArray()) {
            TakeClient(client.toObject());
            seen.insert(client.toObject().value(QStringLiteral("id")).toString());
        }
    // A player the server no longer lists was deleted there.
    for (qsizetype i = FBuildings.size() - 1; i >= 0; --i)
        if (!seen.contains(FBuildings[i].Id))
            FBuildings.removeAt(i);
    // Players removed above are not reported through BuildingLost; Changed is emitted after every
    // status, changed or not.
    emit Changed();
}

void TSnapcastControl::TakeClient(const QJsonObject &AClient)
{
    const QString id = AClient.value(QStringLiteral("id")).toString();
    // A player without an id is never listed, which keeps Find of an empty id from matching.
    if (id.isEmpty())
        return;
    TBuilding *building = Find(id);
    if (!building) {
        // A new player starts at 100 percent, unmuted, 0 ms; the lines below keep these for fields
        // the server leaves out.
        FBuildings << TBuilding{id, QString(), false, 100, false, 0};
        building = &FBuildings.last();
    }
    building->Name = NameOf(AClient);
    const QJsonObject config = AClient.value(QStringLiteral("config")).toObject();
    const QJsonObject volume = config.value(QStringLiteral("volume")).toObject();
    building->Volume = volume.value(QStringLiteral("percent")).toInt(building->Volume);
    building->Muted = volume.value(QStringLiteral("muted")).toBool(building->Muted);
    building->LatencyMs = config.value(QStringLiteral("latency")).toInt(building->LatencyMs);
    SetConnected(*building, AClient.value(QStringLiteral("connected")).toBool());
}

void TSnapcastControl::SetConnected(TBuilding &ABuilding, bool AConnected)
{
    const bool was = ABuilding.Connected;
    ABuilding.Connected = AConnected;
    // While marked, each player is recorded once, in the order it was first seen connected.
    if (AConnected && FMarked && !FHeard.contains(ABuilding.Id))
        FHeard << ABuilding.Id;
    // Only a change from connected to disconnected counts as a drop; Lost marks players
    // disconnected directly, so a lost server reports no drops.
    if (was && !AConnected) {
        if (FMarked)
            FDropped.insert(ABuilding.Id);
        emit BuildingLost(ABuilding.Name);
    }
}

TBuilding *TSnapcastControl::Find(const QString &AId)
{
    for (TBuilding &building : FBuildings)
        if (building.Id == AId)
            return &building;
    return nullptr;
}

void TSnapcastControl::SetName(const QString &AId, const QString &AName)
{
    Request(QStringLiteral("Client.SetName"),
            {{QStringLiteral("id"), AId}, {QStringLiteral("name"), AName}});
}

void TSnapcastControl::SetVolume(const QString &AId, int APercent, bool AMuted)
{
    Request(QStringLiteral("Client.SetVolume"),
            {{QStringLiteral("id"), AId},
             {QStringLiteral("volume"), QJsonObject{{QStringLiteral("percent"), APercent},
                                                    {QStringLiteral("muted"), AMuted}}}});
}

// Players already connected count as heard at once; the record then grows until the next
// MarkHeard, the only thing that restarts it.
void TSnapcastControl::MarkHeard()
{
    FMarked = true;
    FHeard.clear();
    FDropped.clear();
    for (const TBuilding &building : FBuildings)
        if (building.Connected)
            FHeard << building.Id;
}

QString TSnapcastControl::HeardSinceMark() const
{
    QStringList names;
    for (const QString &id : FHeard) {
        QString name = id;
        for (const TBuilding &building : FBuildings)
            if (building.Id == id)
                name = building.Name;
        // A player that dropped and came back keeps the mark, since only MarkHeard clears
        // FDropped. Heard a and b with b dropped gives a's name, the separator, then b's name with
        // the dropped text.
        names << (FDropped.contains(id) ? name + cHeardDropped : name);
    }
    // Before any MarkHeard FHeard is empty, so this returns the nobody text.
    return names.isEmpty() ? cHeardNobody : names.join(cHeardSeparator);
}
