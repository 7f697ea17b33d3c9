/*
 * Reads three shutdown and three restart slots from the configuration file, then compares each
 * second the ticker hands over with the enabled slots' time texts, shutdown before restart. Steps
 * run one after another through callbacks: a step's command starts first, and only once the system
 * has taken it is its question asked. A No sends the abort command. The next step waits for that
 * answer, so no call here holds up the timer.
 */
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
    // The default runs the system power command with this object as its context; being a public
    // member, it can be replaced before the first tick.
    RunCommand = [this](const QString &ACommand, std::function<void(const QString &)> ADone) {
        StartPowerCommand(ACommand, this, std::move(ADone));
    };
}

void TPowerSchedule::GetSetting()
{
    // Keys are numbered 1 to 3 (Shutdown1 to Shutdown3); a missing key reads as off, and a missing
    // time as midnight's text.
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
    // A slot matches only when it is on and its stored text equals ATime exactly, as text.
    const auto due = [&ATime](const std::array<bool, 3> &AOn,
                              const std::array<QString, 3> &ATimes) {
        for (size_t i = 0; i < 3; ++i)
            if (AOn[i] && ATimes[i] == ATime)
                return true;
        return false;
    };
    QList<TStep> steps;
    // Example: Shutdown2 on at 22:00:00 and Restart1 on at 22:00:00 give two steps; the restart
    // command starts only after the shutdown question is answered.
    if (due(FShutdown, FShutTime))
        steps.append({cCmdShutdown, cAskShutdown, cMsgShutdownFailed});
    if (due(FRestart, FRestTime))
        steps.append({cCmdRestart, cAskRestart, cMsgRestartFailed});
    RunSteps(std::move(steps));
}

void TPowerSchedule::RunSteps(QList<TStep> ASteps)
{
    if (ASteps.isEmpty())
        return;
    // The step is copied into the callback and the remaining steps are moved in, because the
    // callback runs after this call has returned.
    const TStep step = ASteps.takeFirst();
    RunCommand(step.Command, [this, step,
                              rest = std::move(ASteps)](const QString &AFailure) mutable {
        // A command the system refused is not offered for cancelling.
        if (!AFailure.isEmpty()) {
            Report(step.Failed.arg(AFailure));
            RunSteps(std::move(rest));
            return;
        }
        // With nobody to ask, each command goes ahead unasked and the next step follows at once.
        if (!AskConfirm) {
            RunSteps(std::move(rest));
            return;
        }
        AskConfirm(step.Question, [this, rest = std::move(rest)](bool AYes) mutable {
            if (AYes) {
                RunSteps(std::move(rest));
                return;
            }
            // No sends the abort command; the remaining steps follow whether or not the abort was
            // taken.
            RunCommand(cCmdAbort, [this, rest = std::move(rest)](const QString &AFailure) mutable {
                if (!AFailure.isEmpty())
                    Report(cMsgAbortFailed.arg(AFailure));
                RunSteps(std::move(rest));
            });
        });
    });
}

void TPowerSchedule::Report(const QString &AText)
{
    // The log line joins paragraph breaks into spaces; OnFailure gets the text unchanged.
    qWarning("%s", qPrintable(QString(AText).replace(QStringLiteral("\r\r"), QStringLiteral(" "))));
    if (OnFailure)
        OnFailure(AText);
}
