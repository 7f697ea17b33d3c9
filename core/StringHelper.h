#pragma once

#include <QString>

// Positions are 1-based and count UTF-16 code units, as the callers expect.

// The last ACount characters of AText; AText unchanged when ACount is
// negative or larger than its length.
QString RightText(const QString &AText, int ACount);

// The text between the first AStartMarker and the first AEndMarker (both
// searched from the start of AText). A missing start marker counts as
// position 0, so the result then starts at position length(AStartMarker).
QString TextBetween(const QString &AText, const QString &AStartMarker, const QString &AEndMarker);
