#pragma once

#include <QString>

// The folder the running executable lies in, without a trailing separator.
QString ExeFolder();
// Full path of the running executable.
QString AppExeName();

// The installed program's name in the desktop's menu, its icon theme and its
// metadata.
extern const QString cAppId;

// An installed program lies in <prefix>/bin and brings the empty database it
// starts each user with in <prefix>/share/timingplaymusic; that file marks a
// program folder as installed. The path of the file for AProgramFolder.
QString DeliveredDbFile(const QString &AProgramFolder);
bool IsInstalledFolder(const QString &AProgramFolder);

// Where the program keeps its Data folder (the database, the settings and
// the single-instance lock).
struct TDataPlace
{
    // The folder that holds Data, without a trailing separator.
    QString Folder;
    // Empty when the Data folder is ready; otherwise why the database could
    // not be laid out, in words for the user.
    QString Error;
};

// Run from a folder of its own (a build, a copy on a stick) the program keeps
// Data beside the executable, as long as it can write there. An installed
// program, or one in a folder it cannot write, keeps Data in AUserFolder
// instead (the user's data folder): made on the first start with a copy of
// the delivered database. A file there is never replaced.
TDataPlace PrepareDataPlace(const QString &AProgramFolder, const QString &AUserFolder);
// The same for the running executable and the user running it.
TDataPlace PrepareDataPlace();
