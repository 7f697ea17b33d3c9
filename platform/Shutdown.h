#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// The system's power commands, given as the Windows command texts the
// program issues: "shutdown -s -f", "shutdown -r", "shutdown -a".
inline const QString cCmdShutdown = QStringLiteral("shutdown -s -f");
inline const QString cCmdRestart = QStringLiteral("shutdown -r");
inline const QString cCmdAbort = QStringLiteral("shutdown -a");

// The arguments of the system's shutdown program for a command text; empty
// for a text that is not one of the three.
QStringList ShutdownArguments(const QString &ACommand);

// Runs the shutdown program found on PATH for ACommand, without a window and
// without waiting. ADone runs once, on AContext's thread, when the program
// has ended: with an empty text when it did what was asked, else with why
// not (not found, could not start, refused with its own words, no answer in
// 10 s). Nothing runs after AContext is gone.
void StartPowerCommand(const QString &ACommand, QObject *AContext,
                       std::function<void(const QString &AFailure)> ADone);
