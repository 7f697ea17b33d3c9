/*
 * Reads and writes ini values through QSettings, finding section and key names regardless of case
 * so that existing spellings are kept. The bare config file name is resolved into the application
 * folder. Reads fall back to the caller's default when the file, section or key is missing. A
 * write creates a missing file but not a missing folder. The Reg functions pass the name to the
 * autostart entry calls and ignore the key.
 */
#include "helpers/IniHelper.h"

#include "platform/AppFolder.h"
#include "platform/Autostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <optional>

namespace {

// Values longer than this are cut when read.
constexpr int cMaxValueLength = 2047;

// The first match in list order wins; an empty string means no match.
QString FindIgnoringCase(const QStringList &ANames, const QString &AName)
{
    for (const QString &name : ANames)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

// Values are kept as raw text; QSettings hands back a list for a value with
// commas in it.
QString ValueText(const QVariant &AValue)
{
    // A list is joined with a comma and a space, so "1,2" in the file reads back as "1, 2".
    if (AValue.typeId() == QMetaType::QStringList)
        return AValue.toStringList().join(QStringLiteral(", "));
    return AValue.toString();
}

// The value of a key, or no value when the file, section or key is missing.
std::optional<QString> ReadValue(const QString &ASection, const QString &AKey, const QString &AFile)
{
    const QString path = IniFilePath(AFile);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return std::nullopt;
    const QString group = FindIgnoringCase(ini.childGroups(), ASection);
    if (group.isEmpty())
        return std::nullopt;
    ini.beginGroup(group);
    const QString key = FindIgnoringCase(ini.childKeys(), AKey);
    if (key.isEmpty())
        return std::nullopt;
    // The value is trimmed first and then cut to 2047 characters.
    return ValueText(ini.value(key)).trimmed().left(cMaxValueLength);
}

} // namespace

QString IniFilePath(const QString &AFile)
{
    QString file = AFile;
    file.replace('\\', '/');
    // Only the exact config file name, after backslashes are turned into slashes, is redirected
    // into the application folder; every other path is used as given.
    if (file == cConfigFile)
        return AppFolder() + '/' + cConfigFile;
    return file;
}

QString IniReadString(const QString &ASection, const QString &AKey, const QString &ADefault,
                      const QString &AFile)
{
    return ReadValue(ASection, AKey, AFile).value_or(ADefault);
}

bool IniReadBool(const QString &ASection, const QString &AKey, bool ADefault, const QString &AFile)
{
    const std::optional<QString> text = ReadValue(ASection, AKey, AFile);
    if (!text)
        return ADefault;
    bool ok = false;
    qlonglong number = 0;
    // Example: "0x1F" reads as 31, so true, and "0" reads as false. Text that is not a number,
    // such as "yes", gives the default.
    if (text->startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        number = text->mid(2).toLongLong(&ok, 16);
    else
        number = text->toLongLong(&ok, 10);
    return ok ? number != 0 : ADefault;
}

QTime IniReadTime(const QString &ASection, const QString &AKey, const QString &AFile, const QTime &ADefault)
{
    const std::optional<QString> text = ReadValue(ASection, AKey, AFile);
    if (!text || text->isEmpty())
        return ADefault;
    // The program writes "HH:mm:ss"; other writers may leave out the
    // leading zero or the seconds.
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "H:mm"}) {
        // The formats are tried in order and the first valid time wins; "7:05" matches only
        // "H:mm".
        const QTime time = QTime::fromString(*text, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return ADefault;
}

bool IniWriteString(const QString &ASection, const QString &AKey, const QString &AValue, const QString &AFile)
{
    const QString path = IniFilePath(AFile);
    const QFileInfo info(path);
    // The file is created when missing, its folder never.
    if (!info.absoluteDir().exists())
        return false;
    if (info.exists() && !info.isWritable())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    const QString existingGroup = FindIgnoringCase(ini.childGroups(), ASection);
    // An existing section or key is written under its existing spelling, so a differently cased
    // duplicate is not added.
    ini.beginGroup(existingGroup.isEmpty() ? ASection : existingGroup);
    const QString existingKey = FindIgnoringCase(ini.childKeys(), AKey);
    ini.setValue(existingKey.isEmpty() ? AKey : existingKey, AValue);
    ini.endGroup();
    ini.sync();
    // The status after sync is what reports a failed write to disk.
    return ini.status() == QSettings::NoError;
}

bool RegWriteString(const QString &, const QString &AName, const QString &AValue)
{
    return WriteAutostartEntry(AName, AValue);
}

bool RegDeleteValue(const QString &, const QString &AName)
{
    return RemoveAutostartEntry(AName);
}
