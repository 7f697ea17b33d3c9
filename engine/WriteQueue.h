#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

// What became of a write.
enum class TWriteResult
{
    Written,
    Kept,
    Failed
};

// The writes that playing plans leave behind: run-log entries and one-time
// plans' statuses. A write the database cannot take now (another program
// holds a lock, the file is read-only or gone) is kept in memory, in order,
// and tried again every second until it is written, exactly once. While any
// write is kept, later ones queue behind it, so the order stays.
class TWriteQueue : public QObject
{
    Q_OBJECT
public:
    // One write as its table's owner sends it: it waits up to ABusyMs for
    // another program's lock and raises ESqliteException when it cannot be
    // written.
    using TWrite = std::function<void(int ABusyMs)>;

    explicit TWriteQueue(QObject *AParent = nullptr);

    // ARecord describes the write for the journal (see Journal.h); a write
    // without one is not kept beyond the run.
    TWriteResult Write(const TWrite &AWrite, const QJsonObject &ARecord = {});
    // Writes kept from an earlier run, written before any new one; they are
    // tried at once.
    void Restore(const QList<TWrite> &AWrites, const QList<QJsonObject> &ARecords);
    // Tries the kept writes in order; true when none is left.
    bool Flush();
    bool HasKept() const { return !FKept.isEmpty(); }
    // Whether a hold lives (writes wait for its end).
    bool IsHeld() const { return FHolds > 0; }
    int KeptCount() const { return int(FKept.size()); }

    // Where the writes kept because the database failed are kept while they
    // wait, so that the program's end or a crash does not lose them; none
    // when empty. The file goes once they are written.
    QString JournalFile;
    // The database the writes go to: with it, writes kept together are
    // written in one transaction (one sync of the file instead of one each).
    class TDatabase *Database = nullptr;
    // Whether the journal holds every write kept for a failure (false when
    // the file could not be written).
    bool JournalSaved() const { return FJournalSaved; }

    // While one lives, writes are kept in order and run when the last one
    // ends: what must happen at once (music starting on its second) is not
    // held up by the database. A null queue holds nothing.
    class THold
    {
    public:
        explicit THold(TWriteQueue *AQueue);
        ~THold();
        THold(const THold &) = delete;
        THold &operator=(const THold &) = delete;

    private:
        TWriteQueue *FQueue;
    };

    // Told once each time writes start to be kept, and for a write that
    // failed for good; never a box that waits.
    std::function<void(const QString &AMessage)> OnError;

signals:
    // Every kept write has been written.
    void Flushed();

private:
    struct TKept
    {
        TWrite Write;
        QJsonObject Record;
    };
    void Release();
    // Writes the kept writes unless a hold lives or they wait for their
    // retry; when the database fails, they wait for it and that is said.
    void FlushOrRetry();
    // Puts the kept writes into the journal, or removes it when none is.
    void SyncJournal();
    // Flush's kept writes in one transaction: 1 when all are in, 0 when the
    // database failed and they stay kept, -1 when one was refused for good
    // (the transaction is let go, and they are written one at a time).
    int FlushTogether();

    QList<TKept> FKept;
    bool FJournalSaved = true;
    QString FJournalError;
    QTimer FRetry;
    int FHolds = 0;
    // Why the last flush stopped short, for the report of a held write.
    QString FPassingError;
};

// Put on top of the box that said writes were kept, once they are in.
inline const QString cMsgWritesLanded =
    QStringLiteral("数据库已恢复可写，先前保存在内存中的运行日志和计划状态已按顺序全部写入。");
// The words by which that box is known.
inline const QString cMsgWritesKeptAbout = QStringLiteral("数据库暂时无法写入");

// A write the database refused for good: what was lost, and why.
inline const QString cMsgWriteDropped =
    QStringLiteral("这项记录无法写入数据库，已放弃：%1\r\r(详细信息: %2)");

// Shown when the kept writes cannot be put in their file either.
inline const QString cMsgJournalFailed =
    QStringLiteral("尚未写入数据库的运行日志和计划状态也无法保存到文件中，程序结束前请让数据库恢复"
                   "可写。\r\r(详细信息: %1)");

// Whether a failure of the database may pass by itself (a lock, a file that
// cannot be written or opened just now), so a write should wait for it.
bool IsPassingFailure(int ACode);

// Shown when writes start to be kept; %1 is the database's own reason.
inline const QString cMsgWritesKept = QStringLiteral(
    "数据库暂时无法写入，运行日志和计划状态先保存在内存中，数据库可以写入后会按顺序自动写入。\r\r"
    "请检查数据文件 Data/Data.dll 是否被其他程序占用、是否只读或已被删除。\r\r(详细信息: %1)");
