#pragma once

#include <QString>
#include <QStringList>

// The system's power commands, given as the Windows command texts the
// program issues: "shutdown -s -f", "shutdown -r", "shutdown -a".
inline const QString cCmdShutdown = QStringLiteral("shutdown -s -f");
inline const QString cCmdRestart = QStringLiteral("shutdown -r");
inline const QString cCmdAbort = QStringLiteral("shutdown -a");

// The arguments of the system's shutdown program for a command text; empty
// for a text that is not one of the three.
QStringList ShutdownArguments(const QString &ACommand);
// Starts the shutdown program found on PATH, detached, its output discarded.
// False when it cannot be started.
bool RunHidden(const QString &ACommand);
