#pragma once

#include <QString>

// The product's name and version as the user sees them.
inline const QString cProductTitle = QStringLiteral("青禾定时播放音乐软件");
inline const QString cVersionText = QStringLiteral("V2017.5");
