#include "core/IniHelper.h"

#include "core/IniFile.h"
#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {

// Why a write failed, shown after "设置保存失败：" in a line of the settings
// window that has room for about ten Chinese characters.
const QString cErrorNoFolder = QStringLiteral("配置文件夹不存在");
const QString cErrorEntry = QStringLiteral("设置项含有换行");
const QString cErrorUnreadable = QStringLiteral("配置文件无法读取");
const QString cErrorNotUtf8 = QStringLiteral("配置文件非UTF-8编码");
const QString cErrorReadOnly = QStringLiteral("配置文件是只读的");
const QString cErrorFolderReadOnly = QStringLiteral("配置文件夹不可写入");
const QString cErrorWrite = QStringLiteral("磁盘已满或写入出错");

thread_local QString tLastError;

bool Fail(const QString &AReason)
{
    tLastError = AReason;
    return false;
}

// The file's text; nothing when it is missing or cannot be read.
std::optional<QByteArray> ReadText(const QString &AFile)
{
    const QString path = QString(AFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The value of a key, or no value when the file, section or key is missing.
std::optional<QString> ReadValue(const QString &ASection, const QString &AKey, const QString &AFile)
{
    const std::optional<QByteArray> text = ReadText(AFile);
    if (!text)
        return std::nullopt;
    return IniTextValue(*text, ASection, AKey);
}

} // namespace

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
    if (text->startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        number = text->mid(2).toLongLong(&ok, 16);
    else
        number = text->toLongLong(&ok, 10);
    return ok ? number != 0 : ADefault;
}

QTime IniReadTime(const QString &ASection, const QString &AKey, const QString &AFile,
                  const QTime &ADefault)
{
    const std::optional<QString> text = ReadValue(ASection, AKey, AFile);
    if (!text || text->isEmpty())
        return ADefault;
    // The program writes "HH:mm:ss"; other writers may leave out the
    // leading zero or the seconds.
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "H:mm"}) {
        const QTime time = QTime::fromString(*text, QString::fromLatin1(format));
        if (time.isValid())
            return time;
    }
    return ADefault;
}

bool IniWriteString(const QString &ASection, const QString &AKey, const QString &AValue,
                    const QString &AFile)
{
    return IniWriteStrings(ASection, {{AKey, AValue}}, AFile);
}

QStringList IniReadStrings(const QString &ASection, const QStringList &AKeys, const QString &AFile)
{
    const QByteArray text = ReadText(AFile).value_or(QByteArray());
    QStringList values;
    values.reserve(AKeys.size());
    for (const QString &key : AKeys)
        values << IniTextValue(text, ASection, key).value_or(QString());
    return values;
}

bool IniWriteStrings(const QString &ASection, const QList<QPair<QString, QString>> &AEntries,
                     const QString &AFile)
{
    const QString path = QString(AFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    // The file is created when missing, its folder never.
    if (!info.absoluteDir().exists())
        return Fail(cErrorNoFolder);
    for (const auto &[key, value] : AEntries)
        if (!IniTextCanWrite(ASection, key, value))
            return Fail(cErrorEntry);
    QByteArray text;
    const bool exists = info.exists();
    if (exists) {
        QFile file(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return Fail(cErrorUnreadable);
        text = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Fail(cErrorUnreadable);
        // Names in another encoding cannot be matched, and an edit would
        // leave two encodings in one file.
        if (!IniTextIsUtf8(text))
            return Fail(cErrorNotUtf8);
    }
    QByteArray changed = text;
    for (const auto &[key, value] : AEntries)
        changed = IniTextWithValue(changed, ASection, key, value);
    // Nothing to change: the file and its time stamp stay.
    if (exists && changed == text)
        return true;
    // The new file is renamed over the old one, which the folder allows even
    // for a read-only file: the file's own permission decides, as for a
    // direct write, and opening it asks with the rights the program runs with.
    if (exists && !QFile(path).open(QIODevice::Append | QIODevice::ExistingOnly))
        return Fail(cErrorReadOnly);
    // Without a temporary file beside it the save fails rather than write
    // into the file itself, which a crash could leave cut short.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(cErrorFolderReadOnly);
    if (file.write(changed) != changed.size() || !file.commit())
        return Fail(cErrorWrite);
    return true;
}

QString IniLastError()
{
    return tLastError;
}

bool RegWriteString(const QString &, const QString &AName, const QString &AValue,
                    const QString &ATitle)
{
    return WriteAutostartEntry(AName, ATitle, AValue);
}

bool RegDeleteValue(const QString &, const QString &AName)
{
    return RemoveAutostartEntry(AName);
}
