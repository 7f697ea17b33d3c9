#include "engine/PowerSchedule.h"

#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "platform/Clock.h"
#include "platform/Shutdown.h"

namespace {
const QString cDefaultTime = QStringLiteral("00:00:00");
} // namespace

TPowerSchedule::TPowerSchedule(const TClock &AClock, const QString &AConfigFile, QObject *AParent)
    : QObject(AParent), FClock(AClock), FConfigFile(AConfigFile)
{
    RunCommand = [](const QString &ACommand) { RunHidden(ACommand); };
}

void TPowerSchedule::GetSetting()
{
    for (int i = 0; i < 3; ++i)
        FShutdown[size_t(i)] =
            IniReadBool(cIniSection, QStringLiteral("Shutdown%1").arg(i + 1), false, FConfigFile);
    for (int i = 0; i < 3; ++i)
        FShutTime[size_t(i)] = IniReadString(cIniSection, QStringLiteral("ShutTime%1").arg(i + 1),
                                             cDefaultTime, FConfigFile);
    for (int i = 0; i < 3; ++i)
        FRestart[size_t(i)] =
            IniReadBool(cIniSection, QStringLiteral("Restart%1").arg(i + 1), false, FConfigFile);
    for (int i = 0; i < 3; ++i)
        FRestTime[size_t(i)] = IniReadString(cIniSection, QStringLiteral("RestTime%1").arg(i + 1),
                                             cDefaultTime, FConfigFile);
}

void TPowerSchedule::tmrShutdownTimer()
{
    // The ticker moves on before anything is asked, so a tick that comes
    // while the question is open does not examine the same second again.
    for (const QDateTime &second : FTicker.Take(FClock))
        CheckSecond(TimeToStr(second.time()));
}

void TPowerSchedule::CheckSecond(const QString &ATime)
{
    const auto due = [&ATime](const std::array<bool, 3> &AOn,
                              const std::array<QString, 3> &ATimes) {
        for (size_t i = 0; i < 3; ++i)
            if (AOn[i] && ATimes[i] == ATime)
                return true;
        return false;
    };
    QList<TStep> steps;
    if (due(FShutdown, FShutTime))
        steps.append({cCmdShutdown, cAskShutdown});
    if (due(FRestart, FRestTime))
        steps.append({cCmdRestart, cAskRestart});
    RunSteps(std::move(steps));
}

void TPowerSchedule::RunSteps(QList<TStep> ASteps)
{
    if (ASteps.isEmpty())
        return;
    const TStep step = ASteps.takeFirst();
    RunCommand(step.Command);
    if (!AskConfirm) {
        RunSteps(std::move(ASteps));
        return;
    }
    AskConfirm(step.Question, [this, rest = std::move(ASteps)](bool AYes) mutable {
        if (!AYes)
            RunCommand(cCmdAbort);
        RunSteps(std::move(rest));
    });
}
