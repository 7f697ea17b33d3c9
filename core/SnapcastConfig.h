#pragma once

#include "platform/SnapcastStream.h"

#include <QString>

// The network broadcast's settings in the configuration file, a section of
// their own that a keeper can also write by hand:
//   [Snapcast]
//   Enabled=1
//   Host=127.0.0.1
//   SourcePort=4953
//   ControlPort=1705
//   BufferMs=1000
inline const QString cSnapcastSection = QStringLiteral("Snapcast");

// The rule ASettings break, empty when none: a host name or address of at
// most 253 characters, ports 1-65535 (source and control apart), a buffer of
// 20-10000 ms.
QString SnapcastSettingsProblem(const TSnapcastSettings &ASettings);
// The section as the file holds it, missing keys taking their defaults. A
// value that is not what its key takes, or settings that break a rule, give
// the rule in AProblem, and the settings then come back switched off: the
// local output plays.
TSnapcastSettings ReadSnapcastSettings(const QString &AConfig, QString *AProblem);
// Writes the whole section at once; false when the file cannot be written.
bool WriteSnapcastSettings(const TSnapcastSettings &ASettings, const QString &AConfig);
