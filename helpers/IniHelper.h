#pragma once

#include <QString>

// The configuration file of the program, resolved against the program folder.
inline const QString cConfigFile = QStringLiteral("Data/Config.ini");
inline const QString cIniSection = QStringLiteral("Main");

// The file used for AFile: the program folder's configuration file when AFile
// names it, AFile itself otherwise.
QString IniFilePath(const QString &AFile);

// The text of AKey in ASection, or ADefault when the file, section or key is
// missing. Sections and keys are found regardless of letter case.
QString IniReadString(const QString &ASection, const QString &AKey, const QString &ADefault,
                      const QString &AFile = cConfigFile);
