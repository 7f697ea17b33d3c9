/*
 * Turns pending log and status writes into JSON records, keeps them in files beside the database
 * and turns them back into writes. LogRecord and StatusRecord build objects tagged by a kind
 * field; SaveRecords stores a list through QSaveFile and LoadRecords reads it back, skipping
 * anything that is not an object. WriteOfRecord rebuilds a TWriteQueue write from each loaded
 * record, and DescribeRecord words one for the user. Plan fields are keyed by cPlanKeys in one
 * fixed order that the writing and reading sides both index by position.
 */
#include "engine/Journal.h"

#include "core/DataStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

const QString cKindLog = QStringLiteral("log");
const QString cKindStatus = QStringLiteral("status");
// A journal is a few records; anything far larger is not one of ours.
constexpr qint64 cMaxJournalBytes = 16 * 1024 * 1024;

// The values list in LogRecord and the positional TPlan built in WriteOfRecord follow this order;
// a key added or moved here must be added or moved in both.
const QStringList cPlanKeys{"id",        "type",    "status", "name",       "playDate",
                            "beginTime", "endTime", "music",  "limitBegin", "limitEnd"};

} // namespace

QJsonObject LogRecord(const QString &ACreateTime, const TPlan &APlan, const QString &AStatus,
                      const TPlayProof &AProof)
{
    QJsonObject plan;
    const QStringList values{
        APlan.ID,        APlan.PlanType, APlan.Status,   APlan.PlanName,       APlan.PlayDate,
        APlan.BeginTime, APlan.EndTime,  APlan.MusicUrl, APlan.LimitBeginDate, APlan.LimitEndDate};
    for (int i = 0; i < cPlanKeys.size(); ++i)
        plan.insert(cPlanKeys[i], values[i]);
    return QJsonObject{
        {"kind", cKindLog},    {"createTime", ACreateTime},     {"plan", plan},
        {"status", AStatus},   {"startTime", AProof.StartTime}, {"playedFor", AProof.PlayedFor},
        {"late", AProof.Late}, {"heardAt", AProof.HeardAt}};
}

QJsonObject StatusRecord(const QString &AID, const QString &AStatus)
{
    return QJsonObject{{"kind", cKindStatus}, {"id", AID}, {"status", AStatus}};
}

TWriteQueue::TWrite WriteOfRecord(TDataStore &AStore, const QJsonObject &ARecord)
{
    const QString kind = ARecord.value("kind").toString();
    if (kind == cKindStatus) {
        const QString id = ARecord.value("id").toString();
        const QString status = ARecord.value("status").toString();
        if (id.isEmpty() || status.isEmpty())
            return {};
        // The store is captured by reference, so it must outlive the queued write; id and status
        // are copied in.
        return
            [&AStore, id, status](int ABusyMs) { AStore.Plans.WriteStatus(status, id, ABusyMs); };
    }
    if (kind != cKindLog)
        return {};
    const QJsonObject plan = ARecord.value("plan").toObject();
    QStringList v;
    // A key missing from the plan object reads as an empty string, so an older or partial record
    // still yields ten values.
    for (const QString &key : cPlanKeys)
        v << plan.value(key).toString();
    const TPlan p{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
    const QString createTime = ARecord.value("createTime").toString();
    const QString status = ARecord.value("status").toString();
    const TPlayProof proof{ARecord.value("startTime").toString(),
                           ARecord.value("playedFor").toString(), ARecord.value("late").toString(),
                           ARecord.value("heardAt").toString()};
    // Without a create time, a status or a plan name the record cannot make a log entry and is
    // dropped as not one of ours.
    if (createTime.isEmpty() || status.isEmpty() || p.PlanName.isEmpty())
        return {};
    return [&AStore, createTime, p, status, proof](int ABusyMs) {
        // WriteLogOnce is what keeps a record replayed after a crash from adding a second log
        // entry.
        AStore.Log.WriteLogOnce(createTime, p, status, ABusyMs, proof);
    };
}

QString DescribeRecord(const QJsonObject &ARecord)
{
    const QString kind = ARecord.value("kind").toString();
    if (kind == cKindLog) {
        const QJsonObject plan = ARecord.value("plan").toObject();
        return QStringLiteral("运行日志 %1 %2【%3】%4")
            .arg(ARecord.value("createTime").toString(), plan.value("type").toString(),
                 plan.value("name").toString(), ARecord.value("status").toString());
    }
    if (kind == cKindStatus)
        return QStringLiteral("一次性计划（编号 %1）的状态“%2”")
            .arg(ARecord.value("id").toString(), ARecord.value("status").toString());
    return QStringLiteral("一项记录");
}

QString JournalFile(const QString &ADbFile)
{
    // The directory part of the database path: Data/Data.dll gives Data, and a bare file name
    // gives the current directory.
    return QFileInfo(ADbFile).path() + QStringLiteral("/PendingWrites.json");
}

QString PlayingNoteFile(const QString &ADbFile)
{
    return QFileInfo(ADbFile).path() + QStringLiteral("/Playing.json");
}

bool SaveRecords(const QString &AFile, const QList<QJsonObject> &ARecords, QString *AError)
{
    // An empty list means nothing is pending, so the file is removed; one already absent counts as
    // success.
    if (ARecords.isEmpty()) {
        if (!QFile::exists(AFile) || QFile::remove(AFile))
            return true;
        if (AError)
            *AError = QStringLiteral("无法删除“%1”").arg(AFile);
        return false;
    }
    QJsonArray array;
    for (const QJsonObject &record : ARecords)
        array.append(record);
    // QSaveFile writes a temporary file and renames it over AFile only on commit, so a failed
    // write leaves the previous journal intact.
    QSaveFile out(AFile);
    if (out.open(QIODevice::WriteOnly) &&
        out.write(QJsonDocument(array).toJson(QJsonDocument::Compact)) >= 0 && out.commit())
        return true;
    if (AError)
        *AError = QStringLiteral("无法写入“%1”：%2").arg(AFile, out.errorString());
    return false;
}

QList<QJsonObject> LoadRecords(const QString &AFile, QString *AError)
{
    QFile in(AFile);
    if (!in.exists())
        return {};
    // Files above cMaxJournalBytes are refused here, before readAll loads them.
    if (!in.open(QIODevice::ReadOnly) || in.size() > cMaxJournalBytes) {
        if (AError)
            *AError = QStringLiteral("无法读取“%1”：%2").arg(AFile, in.errorString());
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    // Anything that does not parse to a JSON array is treated as damaged and yields no records.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        if (AError)
            *AError = QStringLiteral("“%1”已损坏：%2").arg(AFile, error.errorString());
        return {};
    }
    QList<QJsonObject> records;
    for (const QJsonValue &value : document.array())
        if (value.isObject())
            records << value.toObject();
    return records;
}
