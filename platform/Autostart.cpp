/*
 * Writes and removes desktop-entry files: an autostart entry in the user's autostart folder and a
 * launcher in the desktop folder. Plain text values pass through EntryString. The Exec value
 * passes through DesktopExecQuote, which quotes for Exec first and then escapes as a string. Each
 * writer builds the entry text, makes sure its folder exists, then passes the text to WriteEntry,
 * which commits it in one step and sets permissions last.
 */
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A value of the desktop-entry "string" type: backslash and line breaks
// escaped.
QString EntryString(const QString &AText)
{
    // Backslash goes first, or the backslashes added for line breaks would be doubled again: "a\b"
    // then a newline becomes "a\\b\n".
    QString text = AText;
    text.replace('\\', QStringLiteral("\\\\"));
    text.replace('\n', QStringLiteral("\\n"));
    text.replace('\r', QStringLiteral("\\r"));
    text.replace('\t', QStringLiteral("\\t"));
    return text;
}

bool WriteEntry(const QString &AFile, const QString &AText, bool AExecutable)
{
    // QSaveFile writes a temporary file and puts it in place only at commit, so a failed write
    // leaves any earlier entry untouched.
    QSaveFile file(AFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(AText.toUtf8());
    if (!file.commit())
        return false;
    // Set after commit, on the file now at AFile: read and write for the owner, read for all, plus
    // execute for all when AExecutable.
    QFile::Permissions permissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (AExecutable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return QFile::setPermissions(AFile, permissions);
}

} // namespace

QString DesktopExecQuote(const QString &APath)
{
    // Inside double quotes the characters " ` $ and \ are escaped with a
    // backslash; the value is then escaped once more as a string, and a
    // percent sign is doubled for the field codes.
    QString quoted;
    // Example: /x/a"b becomes "/x/a\"b" here, then "/x/a\\"b" once EntryString escapes the
    // backslash.
    for (const QChar ch : APath) {
        if (ch == '"' || ch == '`' || ch == '$' || ch == '\\')
            quoted += '\\';
        quoted += ch;
    }
    quoted.replace('%', QStringLiteral("%%"));
    return EntryString('"' + quoted + '"');
}

QString AutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

bool WriteAutostartEntry(const QString &AName, const QString &ATitle, const QString &AExecutable)
{
    const QString folder = AutostartFolder();
    if (!QDir().mkpath(folder))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Path=%3\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(EntryString(ATitle), DesktopExecQuote(AExecutable),
                                  EntryString(QFileInfo(AExecutable).absolutePath()));
    // The autostart entry gets no execute bits, unlike the desktop launcher.
    return WriteEntry(folder + '/' + AName + QStringLiteral(".desktop"), text, false);
}

bool RemoveAutostartEntry(const QString &AName)
{
    // False also when there was no entry to remove.
    return QFile::remove(AutostartFolder() + '/' + AName + QStringLiteral(".desktop"));
}

QString DesktopFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool WriteDesktopShortcut(const QString &AName, const QString &ADescription,
                          const QString &AExecutable, const QString &AIcon)
{
    const QString folder = DesktopFolder();
    // An empty DesktopLocation means no desktop folder is known, so nothing is written.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Comment=%2\n"
                       "Exec=%3\n"
                       "Path=%4\n"
                       "Terminal=false\n")
            .arg(EntryString(AName), EntryString(ADescription), DesktopExecQuote(AExecutable),
                 EntryString(QFileInfo(AExecutable).absolutePath()));
    // The Icon key is left out entirely when no icon is given.
    if (!AIcon.isEmpty())
        text += QStringLiteral("Icon=%1\n").arg(EntryString(AIcon));
    return WriteEntry(folder + '/' + AName + QStringLiteral(".desktop"), text, true);
}
