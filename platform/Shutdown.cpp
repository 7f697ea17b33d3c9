#include "platform/Shutdown.h"

#include <QProcess>
#include <QStandardPaths>

QStringList ShutdownArguments(const QString &ACommand)
{
    // A minute's delay, as the Windows tool gives by default, so that a
    // pending shutdown can still be aborted.
    if (ACommand == cCmdShutdown)
        return {QStringLiteral("-P"), QStringLiteral("+1")};
    if (ACommand == cCmdRestart)
        return {QStringLiteral("-r"), QStringLiteral("+1")};
    if (ACommand == cCmdAbort)
        return {QStringLiteral("-c")};
    return {};
}

bool RunHidden(const QString &ACommand)
{
    const QStringList arguments = ShutdownArguments(ACommand);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("shutdown"));
    if (arguments.isEmpty() || program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
