#pragma once

#include <QString>

// The addresses the main menu opens. A distributor sets its own here.
inline const QString cWebSiteUrl = QStringLiteral("https://www.qinghe-timingplay.example/");
inline const QString cWangWangUrl =
    QStringLiteral("https://www.qinghe-timingplay.example/support/wangwang");
inline const QString cQQUrl = QStringLiteral("https://www.qinghe-timingplay.example/support/qq");
