#pragma once

#include <QString>

// The folder the running executable lies in, without a trailing separator:
// the program folder of an installed program.
QString ExeFolder();
// Full path of the running executable.
QString AppExeName();
