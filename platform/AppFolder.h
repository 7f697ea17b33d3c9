#pragma once

#include <QString>

// The program folder: where the executable lies, unless a test has pointed it
// elsewhere. Always without a trailing separator.
QString AppFolder();
// Points the program folder at AFolder; an empty text restores the default.
void SetAppFolder(const QString &AFolder);
// Full path of the running executable.
QString AppExeName();
