#pragma once

#include <QString>

// The addresses the main menu opens. A distributor sets its own here.
inline const QString cWebSiteUrl = QStringLiteral("https://timingplaymusic.github.io/");
inline const QString cWangWangUrl =
    QStringLiteral("https://timingplaymusic.github.io/support/wangwang");
inline const QString cQQUrl = QStringLiteral("https://timingplaymusic.github.io/support/qq");
