#include "gui/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QWidget>

namespace {
constexpr int cConnectMs = 2000;
const QByteArray cShowRequest = QByteArrayLiteral("show\n");
} // namespace

TSingleInstance::TSingleInstance(const QString &AFolder, QObject *AParent)
    : QObject(AParent), FFolder(AFolder)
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

QString TSingleInstance::LockFileName(const QString &AFolder)
{
    const QString data = AFolder + QStringLiteral("/Data");
    const QString folder = QFileInfo(data).isDir() ? data : AFolder;
    return folder + QStringLiteral("/TimingPlayMusic.lock");
}

QString TSingleInstance::ServerName(const QString &AFolder)
{
    const QString folder = QFileInfo(AFolder).canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("TimingPlayMusic-") + QString::fromLatin1(hash.left(16));
}

bool TSingleInstance::IsFirst()
{
    FLock = std::make_unique<QLockFile>(LockFileName(FFolder));
    // A lock whose process is gone is stale whatever its age; a living one
    // never is.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0) || FLock->error() == QLockFile::PermissionError) {
        // A folder where no lock can be made (read-only) does not stop the
        // program; the local server still keeps a second start out.
        QLocalServer::removeServer(ServerName(FFolder));
        FServer.listen(ServerName(FFolder));
        return true;
    }
    QLocalSocket socket;
    socket.connectToServer(ServerName(FFolder));
    if (socket.waitForConnected(cConnectMs)) {
        socket.write(cShowRequest);
        socket.waitForBytesWritten(cConnectMs);
        socket.disconnectFromServer();
    }
    return false;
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
