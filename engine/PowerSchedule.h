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

// The power schedule: up to three times a day to shut the computer down and
// three to restart it. At a slot's second the command starts at once and the
// user is then asked whether to let it proceed. The question never holds the
// timer up: the answer comes later, and a restart due in the same second
// waits for the answer to the shutdown question. Left unanswered, the
// command goes ahead.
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
    // Runs a command text hidden.
    std::function<void(const QString &ACommand)> RunCommand;

private:
    struct TStep
    {
        QString Command;
        QString Question;
    };
    // Runs the first step and asks its question; the rest follow the answer.
    void RunSteps(QList<TStep> ASteps);

    const TClock &FClock;
    QString FConfigFile;
    TSecondTicker FTicker;
};
