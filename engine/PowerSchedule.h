#pragma once

#include "core/SecondTicker.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <array>
#include <functional>

inline const QString cAskShutdown = QStringLiteral(
    "您设置了【定时关机】功能\r\r电脑将在【一分钟内关闭】\r\r如须取消这次关机操作，请选择【否】 ");
inline const QString cAskRestart = QStringLiteral(
    "您设置了【定时重启】功能\r\r电脑将在【一分钟内重启】\r\r如须取消这次重启操作，请选择【否】 ");

// What is said when the system's shutdown program did not do what was asked.
inline const QString cMsgShutdownFailed =
    QStringLiteral("【定时关机】没有执行，电脑不会关闭。\r\r原因：%1");
inline const QString cMsgRestartFailed =
    QStringLiteral("【定时重启】没有执行，电脑不会重启。\r\r原因：%1");
inline const QString cMsgAbortFailed =
    QStringLiteral("取消没有成功，电脑仍会在一分钟内关闭或重启。\r\r原因：%1");

// The power schedule: up to three times a day to shut the computer down and
// three to restart it. At a slot's second the command starts at once and,
// once the system has taken it, the user is asked whether to let it
// proceed. The question never holds the timer up: the answer comes later,
// and a restart due in the same second waits for the answer to the shutdown
// question. Left unanswered, the command goes ahead. A command the system
// refuses is reported once, and nothing is asked about it.
class TPowerSchedule : public QObject
{
    Q_OBJECT
public:
    // The schedule is read from AConfigFile; AClock says what second it is.
    TPowerSchedule(const TClock &AClock, const QString &AConfigFile, QObject *AParent = nullptr);

    // Reads the schedule from the configuration file.
    void GetSetting();
    // The check, once a second; after a late tick it also examines the
    // seconds it missed (up to a minute back, same day).
    void tmrShutdownTimer();
    // One examined second.
    void CheckSecond(const QString &ATime);

    std::array<bool, 3> FShutdown{};
    std::array<QString, 3> FShutTime;
    std::array<bool, 3> FRestart{};
    std::array<QString, 3> FRestTime;

    // Asks the user without waiting; AAnswer runs with true for Yes once the
    // user has answered.
    std::function<void(const QString &AQuestion, std::function<void(bool)> AAnswer)> AskConfirm;
    // Runs a command text hidden; ADone follows with an empty text when the
    // system took it, else with why not.
    std::function<void(const QString &ACommand, std::function<void(const QString &AFailure)> ADone)>
        RunCommand;
    // Says that a command failed, without waiting for anybody.
    std::function<void(const QString &AText)> OnFailure;

private:
    struct TStep
    {
        QString Command;
        QString Question;
        QString Failed;
    };
    // Runs the first step and asks its question; the rest follow the answer.
    void RunSteps(QList<TStep> ASteps);
    void Report(const QString &AText);

    const TClock &FClock;
    QString FConfigFile;
    TSecondTicker FTicker;
};
