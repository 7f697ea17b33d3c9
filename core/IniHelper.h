#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

// The configuration file, relative to the program folder.
inline const QString cConfigFile = QStringLiteral("Data/Config.ini");
inline const QString cIniSection = QStringLiteral("Main");
// Booleans are stored as these texts.
inline const QString cIniTrue = QStringLiteral("-1");
inline const QString cIniFalse = QStringLiteral("0");

// Every call opens the file anew and closes it again. The file follows the
// rules of the Windows profile functions (see core/IniFile.h): sections and
// keys are found regardless of letter case. A file that is not UTF-8 reads as
// empty and is never written.

// The text of AKey in ASection, or ADefault when the file, section or key is
// missing.
QString IniReadString(const QString &ASection, const QString &AKey, const QString &ADefault,
                      const QString &AFile);
// An integer (decimal, or hexadecimal after "0x") other than 0 is true; a
// value that is no integer, or none, gives ADefault.
bool IniReadBool(const QString &ASection, const QString &AKey, bool ADefault, const QString &AFile);
// A time of day; ADefault when the key is missing, empty or not a time.
QTime IniReadTime(const QString &ASection, const QString &AKey, const QString &AFile,
                  const QTime &ADefault = QTime(0, 0, 0));
// Writes one key, creating the file (not its folder) when missing and keeping
// every other byte of the file; the new file replaces the old one only once
// it is whole. False when the file cannot be written, is not UTF-8, or the
// entry cannot be stored as given (a line break in it, say).
bool IniWriteString(const QString &ASection, const QString &AKey, const QString &AValue,
                    const QString &AFile);
// Several keys of one section written at once: one read, one write, all or
// none (the same rules as IniWriteString).
bool IniWriteStrings(const QString &ASection, const QList<QPair<QString, QString>> &AEntries,
                     const QString &AFile);
// The texts of AKeys in ASection from one read of the file, empty for a
// missing key (or file).
QStringList IniReadStrings(const QString &ASection, const QStringList &AKeys, const QString &AFile);
// Why the last IniWriteString on this thread that failed did so, in words
// for the user; empty while none has failed.
QString IniLastError();

// The program's start with the user's session. AKeyPath names where the
// entry lives on Windows and is kept only for the callers' sake; here the
// entry is a desktop file in the user's autostart folder, shown as ATitle.
// False when the entry cannot be written.
bool RegWriteString(const QString &AKeyPath, const QString &AName, const QString &AValue,
                    const QString &ATitle);
// True when the entry was there and has been removed.
bool RegDeleteValue(const QString &AKeyPath, const QString &AName);
