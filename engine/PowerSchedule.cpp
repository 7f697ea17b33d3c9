#include "engine/PowerSchedule.h"

#include "core/FormatHelper.h"
#include "core/IniHelper.h"
#include "platform/Clock.h"
#include "platform/Shutdown.h"

namespace {
const QString cDefaultTime = QStringLiteral("00:00:00");
} // namespace

TPowerSchedule::TPowerSchedule(QObject *AParent) : QObject(AParent)
{
    RunCommand = [](const QString &ACommand) { RunHidden(ACommand); };
}

void TPowerSchedule::GetSetting()
{
    for (int i = 0; i < 3; ++i)
        FShutdown[size_t(i)] =
            IniReadBool(cIniSection, QStringLiteral("Shutdown%1").arg(i + 1), false);
    for (int i = 0; i < 3; ++i)
        FShutTime[size_t(i)] =
            IniReadString(cIniSection, QStringLiteral("ShutTime%1").arg(i + 1), cDefaultTime);
    for (int i = 0; i < 3; ++i)
        FRestart[size_t(i)] =
            IniReadBool(cIniSection, QStringLiteral("Restart%1").arg(i + 1), false);
    for (int i = 0; i < 3; ++i)
        FRestTime[size_t(i)] =
            IniReadString(cIniSection, QStringLiteral("RestTime%1").arg(i + 1), cDefaultTime);
}

void TPowerSchedule::tmrShutdownTimer()
{
    const QDateTime current = Now();
    const QTime time = current.time();
    // The second of the last tick: nothing to do, and no conversion through
    // the time zone needed.
    if (FLastChecked.isValid() && FLastChecked.date() == current.date() &&
        FLastChecked.time() == QTime(time.hour(), time.minute(), time.second()))
        return;
    const QDateTime now = WholeSecond(current);
    const QList<QDateTime> seconds = SecondsToCheck(FLastChecked, now);
    // Set before asking: the question runs its own event loop, in which this
    // timer keeps ticking.
    FLastChecked = now;
    for (const QDateTime &second : seconds)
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
