#pragma once

#include "core/Database.h"
#include "core/IniHelper.h"

#include <QString>

class TClock;

// What the program's parts are handed when they are made, rather than reach
// for: the clock that every reading of "now" goes through, the folder that
// holds the Data folder, and the executable that autostart entries and
// shortcuts start. Made once in main (a test makes its own with a fixed
// clock and a temporary folder).
struct TAppContext
{
    const TClock &Clock;
    // The program folder, or the user's data folder for an installed
    // program (see PrepareDataPlace). Without a trailing separator.
    QString Folder;
    QString Executable;

    QString ConfigFile() const { return Folder + QLatin1Char('/') + cConfigFile; }
    QString DbFile() const { return Folder + QLatin1Char('/') + cDbFile; }
};
