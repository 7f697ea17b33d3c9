#pragma once

#include <QString>

// The desktop-entry files that stand for the Windows shell's start-up entry
// and desktop shortcut.

// Quotes a path for the Exec key of a desktop entry.
QString DesktopExecQuote(const QString &APath);
// The user's autostart folder ($XDG_CONFIG_HOME/autostart, ~/.config when
// unset).
QString AutostartFolder();
// The autostart entry AName.desktop that starts AExecutable, shown as
// ATitle. False when the folder cannot be created or the file cannot be
// written.
bool WriteAutostartEntry(const QString &AName, const QString &ATitle, const QString &AExecutable);
bool RemoveAutostartEntry(const QString &AName);
// A launcher on the user's desktop: AName.desktop in the desktop folder,
// shown as AName with ADescription as its comment, made executable. AIcon is
// a picture file or an icon name of the desktop's theme. False when it cannot
// be written.
bool WriteDesktopShortcut(const QString &AName, const QString &ADescription,
                          const QString &AExecutable, const QString &AIcon);
QString DesktopFolder();
