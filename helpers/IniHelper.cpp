#include "helpers/IniHelper.h"

#include "platform/AppFolder.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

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
    if (AValue.typeId() == QMetaType::QStringList)
        return AValue.toStringList().join(QStringLiteral(", "));
    return AValue.toString();
}

} // namespace

QString IniFilePath(const QString &AFile)
{
    QString file = AFile;
    file.replace('\\', '/');
    if (file == cConfigFile)
        return AppFolder() + '/' + cConfigFile;
    return file;
}

QString IniReadString(const QString &ASection, const QString &AKey, const QString &ADefault,
                      const QString &AFile)
{
    const QString path = IniFilePath(AFile);
    if (!QFileInfo(path).isFile())
        return ADefault;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return ADefault;
    const QString group = FindIgnoringCase(ini.childGroups(), ASection);
    if (group.isEmpty())
        return ADefault;
    ini.beginGroup(group);
    const QString key = FindIgnoringCase(ini.childKeys(), AKey);
    if (key.isEmpty())
        return ADefault;
    return ValueText(ini.value(key)).left(2047);
}
