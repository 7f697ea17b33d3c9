/*
 * Reads and writes the Snapcast section of the configuration file. ReadSnapcastSettings reads each
 * key through IniReadString and trims it, parses the three numeric keys with ReadNumber, then
 * checks the whole set with SnapcastSettingsProblem. Only when every step passes does it set
 * Enabled. On any failure it returns default-constructed settings and puts the rule in AProblem.
 * WriteSnapcastSettings writes all five keys in one IniWriteStrings call and does no checking of
 * its own.
 */
#include "core/SnapcastConfig.h"

#include "core/IniHelper.h"

#include <QRegularExpression>

namespace {

const QString cKeyEnabled = QStringLiteral("Enabled");
const QString cKeyHost = QStringLiteral("Host");
const QString cKeySourcePort = QStringLiteral("SourcePort");
const QString cKeyControlPort = QStringLiteral("ControlPort");
const QString cKeyBufferMs = QStringLiteral("BufferMs");

// A whole decimal number in [AMin, AMax] read from AText; false when it is
// none.
bool ReadNumber(const QString &AText, int AMin, int AMax, int *AValue)
{
    // One to six digits, so no sign, blank or space gets through, and the value stays at most
    // 999999, well inside int. For example "+80" fails here, while "65536" passes here but fails
    // the port range below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (!digits.match(AText).hasMatch())
        return false;
    const int value = AText.toInt();
    if (value < AMin || value > AMax)
        return false;
    *AValue = value;
    return true;
}

} // namespace

QString SnapcastSettingsProblem(const TSnapcastSettings &ASettings)
{
    // A host name, an IPv4 address or an IPv6 one: letters, digits and the
    // marks they are written with, nothing a command or a URL could read
    // more into.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9._:\\-]+$"));
    // The first broken rule wins, checked in this order: host, source port, control port, ports
    // equal, buffer.
    if (ASettings.Host.isEmpty())
        return QStringLiteral("服务器地址不能为空。");
    // Only the length and the character set are checked here, not the shape of a name or address.
    // The echoed host is cut to 64 characters to keep the message short.
    if (ASettings.Host.size() > 253 || !host.match(ASettings.Host).hasMatch())
        return QStringLiteral("服务器地址“%1”不是有效的主机名或 IP 地址。")
            .arg(ASettings.Host.left(64));
    if (ASettings.SourcePort < 1 || ASettings.SourcePort > 65535)
        return QStringLiteral("音频端口须在 1 至 65535 之间。");
    if (ASettings.ControlPort < 1 || ASettings.ControlPort > 65535)
        return QStringLiteral("控制端口须在 1 至 65535 之间。");
    if (ASettings.SourcePort == ASettings.ControlPort)
        return QStringLiteral("音频端口和控制端口不能相同。");
    if (ASettings.BufferMs < 20 || ASettings.BufferMs > 10000)
        return QStringLiteral("服务器缓冲须在 20 至 10000 毫秒之间。");
    return QString();
}

TSnapcastSettings ReadSnapcastSettings(const QString &AConfig, QString *AProblem)
{
    TSnapcastSettings settings;
    // Cleared first, so an empty AProblem on return means the settings were accepted. AProblem
    // must not be null.
    AProblem->clear();
    const auto read = [&](const QString &AKey) {
        return IniReadString(cSnapcastSection, AKey, QString(), AConfig).trimmed();
    };
    const QString enabled = read(cKeyEnabled);
    // A missing key or "0" means off with no problem reported, and the other keys are not read at
    // all.
    if (enabled.isEmpty() || enabled == QStringLiteral("0"))
        return settings;
    // Besides "1", the INI helper's own true text is accepted.
    if (enabled != QStringLiteral("1") && enabled != cIniTrue) {
        *AProblem = QStringLiteral("Enabled 只能是 1 或 0，现在是“%1”。").arg(enabled.left(32));
        return settings;
    }
    // An empty or missing host keeps the struct's default.
    if (const QString host = read(cKeyHost); !host.isEmpty())
        settings.Host = host;
    // Drives the three numeric keys through one loop. Key refers to the namespace constants, which
    // outlive the loop.
    const struct
    {
        const QString &Key;
        int Min, Max;
        int *Value;
        QString Rule;
    } numbers[] = {
        {cKeySourcePort, 1, 65535, &settings.SourcePort, QStringLiteral("1 至 65535 的整数")},
        {cKeyControlPort, 1, 65535, &settings.ControlPort, QStringLiteral("1 至 65535 的整数")},
        {cKeyBufferMs, 20, 10000, &settings.BufferMs, QStringLiteral("20 至 10000 的整数（毫秒）")},
    };
    for (const auto &number : numbers) {
        const QString text = read(number.Key);
        // An empty value keeps the default. For example, BufferMs=5 fails ReadNumber, so AProblem
        // names BufferMs, its rule and "5".
        if (!text.isEmpty() && !ReadNumber(text, number.Min, number.Max, number.Value)) {
            *AProblem = QStringLiteral("%1 须是%2，现在是“%3”。")
                            .arg(number.Key, number.Rule, text.left(32));
            // A fresh default is returned, so numbers already parsed from earlier keys are dropped
            // too.
            return TSnapcastSettings{};
        }
    }
    // Catches what no single key shows, such as equal ports, and also checks a host taken from the
    // file.
    if (const QString problem = SnapcastSettingsProblem(settings); !problem.isEmpty()) {
        *AProblem = problem;
        return TSnapcastSettings{};
    }
    settings.Enabled = true;
    return settings;
}

bool WriteSnapcastSettings(const TSnapcastSettings &ASettings, const QString &AConfig)
{
    // Enabled is written as "1" or "0" and the numbers in decimal, forms that ReadSnapcastSettings
    // accepts back.
    return IniWriteStrings(
        cSnapcastSection,
        {{cKeyEnabled, ASettings.Enabled ? QStringLiteral("1") : QStringLiteral("0")},
         {cKeyHost, ASettings.Host},
         {cKeySourcePort, QString::number(ASettings.SourcePort)},
         {cKeyControlPort, QString::number(ASettings.ControlPort)},
         {cKeyBufferMs, QString::number(ASettings.BufferMs)}},
        AConfig);
}
