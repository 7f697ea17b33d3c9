#include "core/StringHelper.h"

namespace {

// 1-based position of ASub in AText, 0 when absent (an empty ASub is absent).
int Pos(const QString &ASub, const QString &AText)
{
    if (ASub.isEmpty())
        return 0;
    return AText.indexOf(ASub) + 1;
}

// Substring from the 1-based AIndex, ACount long, clipped to the text; an
// index below 1 starts at the first character.
QString Copy(const QString &AText, int AIndex, int ACount)
{
    const int len = AText.size();
    int from = AIndex < 1 ? 0 : AIndex - 1;
    if (from > len)
        from = len;
    int count = ACount < 0 ? 0 : ACount;
    if (count > len - from)
        count = len - from;
    return AText.mid(from, count);
}

} // namespace

QString RightText(const QString &AText, int ACount)
{
    if (ACount < 0 || ACount > AText.size())
        return AText;
    return Copy(AText, AText.size() - ACount + 1, ACount);
}

QString TextBetween(const QString &AText, const QString &AStartMarker, const QString &AEndMarker)
{
    const int p = Pos(AStartMarker, AText);
    const int s = p + AStartMarker.size();
    const int q = Pos(AEndMarker, AText);
    if (q - s <= 0)
        return QString();
    return Copy(AText, s, q - s);
}
