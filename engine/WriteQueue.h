#pragma once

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

    TWriteResult Write(const TWrite &AWrite);
    // Tries the kept writes in order; true when none is left.
    bool Flush();
    bool HasKept() const { return !FKept.isEmpty(); }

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
    void Release();

    QList<TWrite> FKept;
    QTimer FRetry;
    int FHolds = 0;
    // Why the last flush stopped short, for the report of a held write.
    QString FPassingError;
};

// Whether a failure of the database may pass by itself (a lock, a file that
// cannot be written or opened just now), so a write should wait for it.
bool IsPassingFailure(int ACode);

// Shown when writes start to be kept; %1 is the database's own reason.
inline const QString cMsgWritesKept = QStringLiteral(
    "数据库暂时无法写入，运行日志和计划状态先保存在内存中，数据库可以写入后会按顺序自动写入。\r\r"
    "请检查数据文件 Data/Data.dll 是否被其他程序占用、是否只读或已被删除。\r\r(详细信息: %1)");
