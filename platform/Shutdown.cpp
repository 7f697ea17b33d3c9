/*
 * Turns one of three power command texts into arguments for the system's shutdown program and runs
 * it with QProcess without blocking. Every outcome reaches ADone through one path: failures found
 * before starting are deferred through the event loop, while a start failure, the program's end
 * and a timeout share a flag so only the first of them reports. The process is a child of
 * AContext.
 */
#include "platform/Shutdown.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace {
// What the program says is kept up to this much.
constexpr qsizetype cMaxOutput = 4096;
// How long the program may run before it is reported as not answering and killed.
constexpr int cAnswerMs = 10000;
} // namespace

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

void StartPowerCommand(const QString &ACommand, QObject *AContext,
                       std::function<void(const QString &AFailure)> ADone)
{
    const QStringList arguments = ShutdownArguments(ACommand);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("shutdown"));
    // Failures found before starting are still delivered from the event loop, never inside this
    // call.
    const auto later = [AContext, ADone](const QString &AFailure) {
        QTimer::singleShot(0, AContext, [ADone, AFailure] { ADone(AFailure); });
    };
    if (arguments.isEmpty())
        return later(QStringLiteral("未知的关机命令“%1”").arg(ACommand));
    if (program.isEmpty())
        return later(QStringLiteral("系统中找不到 shutdown 程序"));

    auto *process = new QProcess(AContext);
    process->setProgram(program);
    process->setArguments(arguments);
    // Error output joins standard output, so a refusal's own words are collected too.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto output = std::make_shared<QByteArray>();
    auto ended = std::make_shared<bool>(false);
    // The first report wins: after the timeout reports and kills the process, the finished signal
    // that follows finds ended set and does nothing.
    const auto done = [process, ended, ADone](const QString &AFailure) {
        if (*ended)
            return;
        *ended = true;
        process->deleteLater();
        ADone(AFailure);
    };
    QObject::connect(process, &QProcess::readyRead, process, [process, output] {
        const QByteArray more = process->readAll();
        // At most cMaxOutput bytes are kept in all: with 4000 kept and 200 arriving, only 96 are
        // added.
        output->append(more.left(cMaxOutput - output->size()));
    });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError AError) {
            // Other errors are left to finished or the timeout.
            if (AError == QProcess::FailedToStart)
                done(QStringLiteral("shutdown 程序无法启动：%1").arg(process->errorString()));
        });
    QObject::connect(process, &QProcess::finished, process,
                     [process, output, done](int ACode, QProcess::ExitStatus AStatus) {
                         output->append(process->readAll().left(cMaxOutput - output->size()));
                         if (AStatus == QProcess::NormalExit && ACode == 0)
                             return done(QString());
                         const QString said =
                             QString::fromLocal8Bit(*output).simplified().left(300);
                         QString failure =
                             AStatus == QProcess::CrashExit
                                 ? QStringLiteral("shutdown 程序意外终止")
                                 : QStringLiteral("shutdown 程序报告失败（退出码 %1）").arg(ACode);
                         if (!said.isEmpty())
                             failure += QStringLiteral("：") + said;
                         done(failure);
                     });
    QTimer::singleShot(cAnswerMs, process, [process, done] {
        done(QStringLiteral("shutdown 程序 %1 秒内没有结束").arg(cAnswerMs / 1000));
        process->kill();
    });
    process->start();
}
