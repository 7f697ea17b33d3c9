#include "gui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

namespace {
constexpr int cConnectMs = 2000;
// A program that holds the lock listens within moments of taking it.
constexpr int cStartingMs = 5000;
const QByteArray cShowRequest = QByteArrayLiteral("show\n");

const QString cMsgNoLock =
    QStringLiteral("无法建立防止重复运行的锁文件：%1\n(%2)\n"
                   "本软件照常运行并播放计划；请不要再启动一个本软件管理这个文件夹：%3");
const QString cMsgNotAnswering = QStringLiteral(
    "另一个本软件正在管理这个文件夹，但它没有响应：%1\n"
    "为了不重复播放，这次启动已退出。请结束那个程序（或重新启动电脑）后再启动本软件。");

// The canonical path of a program folder, so that two spellings of one
// folder give one lock.
QString FolderKey(const QString &AFolder)
{
    const QString canonical = QFileInfo(AFolder).canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(AFolder) : canonical;
    return QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Why a file cannot be made at APath, as the system says it.
QString WhyNoFile(const QString &APath)
{
    if (!QFileInfo(QFileInfo(APath).path()).isDir())
        return QStringLiteral("文件夹不存在");
    QFile probe(APath + QStringLiteral(".probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        const bool written = probe.write(QByteArray(64, '0')) == 64 && probe.flush();
        const QString error = probe.errorString();
        probe.remove();
        if (!written)
            return error;
        return QStringLiteral("未知原因");
    }
    return probe.errorString();
}

} // namespace

TSingleInstance::TSingleInstance(const QString &AFolder, const QString &ALockFolder,
                                 QObject *AParent)
    : QObject(AParent), FFolder(AFolder), FLockFolder(ALockFolder)
{
    connect(&FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = FServer.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Whatever the later start says, it wants to see the window.
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                socket->readAll();
                ShowWindow();
            });
        }
    });
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::LockFileName(const QString &AFolder, const QString &ALockFolder)
{
    QString folder = ALockFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/TimingPlayMusic-") + FolderKey(AFolder) +
           QStringLiteral(".lock");
}

QString TSingleInstance::ServerName(const QString &AFolder)
{
    return QStringLiteral("TimingPlayMusic-") + FolderKey(AFolder);
}

bool TSingleInstance::AskRunning(int AWaitMs)
{
    const QDeadlineTimer deadline(AWaitMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(ServerName(FFolder));
        if (socket.waitForConnected(cConnectMs)) {
            socket.write(cShowRequest);
            socket.waitForBytesWritten(cConnectMs);
            socket.disconnectFromServer();
            return true;
        }
        if (AWaitMs > 0)
            QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}

void TSingleInstance::Listen()
{
    // Only a name that nobody answers on is taken over (a program that was
    // killed leaves its socket file behind).
    QLocalServer::removeServer(ServerName(FFolder));
    FServer.listen(ServerName(FFolder));
}

TSingleInstance::TStart TSingleInstance::Check()
{
    const QString lockFile = LockFileName(FFolder, FLockFolder);
    FLock = std::make_unique<QLockFile>(lockFile);
    // A lock whose process is gone is stale whatever its age; a living one
    // never is.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0)) {
        // A program that keeps its lock elsewhere (an older version) may
        // still answer.
        if (AskRunning(0)) {
            FLock.reset();
            return TStart::Running;
        }
        Listen();
        return TStart::First;
    }
    if (FLock->error() == QLockFile::LockFailedError) {
        FLock.reset();
        return AskRunning(cStartingMs) ? TStart::Running : TStart::NotAnswering;
    }
    // No lock could be made at all: a program that answers still counts;
    // otherwise this one runs, and says so.
    FLock.reset();
    if (AskRunning(0))
        return TStart::Running;
    FLockProblem = cMsgNoLock.arg(QDir::toNativeSeparators(lockFile), WhyNoFile(lockFile),
                                  QDir::toNativeSeparators(FFolder));
    Listen();
    return TStart::First;
}

void TSingleInstance::ShowWindow()
{
    if (!FWindow)
        return;
    if (FWindow->isMinimized())
        FWindow->setWindowState(FWindow->windowState() & ~Qt::WindowMinimized);
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

QString NotAnsweringText(const QString &AFolder)
{
    return cMsgNotAnswering.arg(QDir::toNativeSeparators(AFolder));
}
