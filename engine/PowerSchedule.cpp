#include "engine/PowerSchedule.h"

#include "helpers/FormatHelper.h"
#include "helpers/IniHelper.h"
#include "platform/Clock.h"
#include "platform/Shutdown.h"

namespace {
constexpr int cCatchUpSeconds = 60;
const QString cDefaultTime = QStringLiteral("00:00:00");
} // namespace

TPowerSchedule::TPowerSchedule(QObject *AParent) : QObject(AParent)
{
    RunCommand = [](const QString &ACommand) { RunHidden(ACommand); };
}

void TPowerSchedule::GetSetting()
{
    for (int i = 0; i < 3; ++i)
        FShutdown[size_t(i)] = IniReadBool(cIniSection, QStringLiteral("Shutdown%1").arg(i + 1), false);
    for (int i = 0; i < 3; ++i)
        FShutTime[size_t(i)] = IniReadString(cIniSection, QStringLiteral("ShutTime%1").arg(i + 1), cDefaultTime);
    for (int i = 0; i < 3; ++i)
        FRestart[size_t(i)] = IniReadBool(cIniSection, QStringLiteral("Restart%1").arg(i + 1), false);
    for (int i = 0; i < 3; ++i)
        FRestTime[size_t(i)] = IniReadString(cIniSection, QStringLiteral("RestTime%1").arg(i + 1), cDefaultTime);
}

void TPowerSchedule::tmrShutdownTimer()
{
    QDateTime now = Now();
    const QTime second(now.time().hour(), now.time().minute(), now.time().second());
    // The second of the last tick: nothing to do, and no conversion through
    // the time zone needed.
    if (FLastChecked.isValid() && FLastChecked.date() == now.date() && FLastChecked.time() == second)
        return;
    if (now.time() != second)
        now.setTime(second);
    QList<QDateTime> seconds;
    if (FLastChecked.isValid() && FLastChecked.date() == now.date() && FLastChecked.time().secsTo(now.time()) == 1) {
        // The usual tick, one second on: worked out on the local times
        // alone, without a conversion through the time zone.
        seconds << now;
    } else if (FLastChecked.isValid() && FLastChecked.date() == now.date() && FLastChecked < now &&
               FLastChecked.secsTo(now) <= cCatchUpSeconds) {
        for (QDateTime s = FLastChecked.addSecs(1); s <= now; s = s.addSecs(1))
            seconds << s;
    } else if (FLastChecked != now) {
        seconds << now;
    }
    // Set before asking: the question runs its own event loop, in which this
    // timer keeps ticking.
    FLastChecked = now;
    for (const QDateTime &second : seconds)
        CheckSecond(TimeToStr(second.time()));
}

void TPowerSchedule::CheckSecond(const QString &ATime)
{
    const auto due = [&ATime](const std::array<bool, 3> &AOn, const std::array<QString, 3> &ATimes) {
        for (size_t i = 0; i < 3; ++i)
            if (AOn[i] && ATimes[i] == ATime)
                return true;
        return false;
    };
    if (due(FShutdown, FShutTime)) {
        RunCommand(cCmdShutdown);
        if (AskConfirm && !AskConfirm(cAskShutdown))
            RunCommand(cCmdAbort);
    }
    if (due(FRestart, FRestTime)) {
        RunCommand(cCmdRestart);
        if (AskConfirm && !AskConfirm(cAskRestart))
            RunCommand(cCmdAbort);
    }
}
