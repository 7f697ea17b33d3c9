/*
 * Reads and edits INI text held as bytes, without touching any file. SplitLines cuts the text,
 * after an optional UTF-8 byte order mark, into lines classed as blank, comment, section, key or
 * other, keeping byte offsets rather than copies. Find then locates the first matching section and
 * the first matching key inside it. IniTextValue reads a value through these offsets, and
 * IniTextWithValue splices a new value, key line or section into a copy of the text, so every
 * other byte is kept. IniTextValue gives nothing for text that IniTextIsUtf8 rejects.
 */
#include "core/IniFile.h"

#include <QList>
#include <QStringDecoder>

namespace {

const QByteArray cBom = QByteArrayLiteral("\xEF\xBB\xBF");

// Other is a non-blank line that is no comment or section and has no '='; it is kept as it is but
// never matched.
enum class TLineKind
{
    Blank,
    Comment,
    Section,
    Key,
    Other
};

// One line of the text, as offsets into it.
struct TLine
{
    TLineKind Kind = TLineKind::Blank;
    qsizetype End = 0;  // end of the content, before the line end
    // Next equal to End marks a last line with no line end; IniTextWithValue relies on this to
    // keep such a text ending without one.
    qsizetype Next = 0; // start of the next line; End when the text ends without one
    QByteArray Name;    // section or key, trimmed
    // Key lines: where the value starts and ends, blanks left out.
    qsizetype ValueStart = 0;
    qsizetype ValueEnd = 0;
};

// Only ASCII blanks count, so a byte of a multibyte UTF-8 character, which is always 0x80 or
// above, never matches.
bool IsBlank(char AChar)
{
    return AChar == ' ' || AChar == '\t' || AChar == '\r' || AChar == '\v' || AChar == '\f';
}

// Characters from 0x80 up are never blank, which agrees with the byte version used on the raw
// text.
bool IsBlank(QChar AChar)
{
    return AChar.unicode() < 0x80 && IsBlank(char(AChar.unicode()));
}

qsizetype BodyStart(const QByteArray &AText)
{
    return AText.startsWith(cBom) ? cBom.size() : 0;
}

// The bytes from AFrom up to ATo without blanks at either end; for " ab \t" from 0 to 5 this gives
// "ab".
QByteArray Trimmed(const QByteArray &AText, qsizetype AFrom, qsizetype ATo)
{
    while (AFrom < ATo && IsBlank(AText[AFrom]))
        ++AFrom;
    while (ATo > AFrom && IsBlank(AText[ATo - 1]))
        --ATo;
    return AText.mid(AFrom, ATo - AFrom);
}

QList<TLine> SplitLines(const QByteArray &AText)
{
    QList<TLine> lines;
    qsizetype start = BodyStart(AText);
    while (start < AText.size()) {
        TLine line;
        const qsizetype newline = AText.indexOf('\n', start);
        if (newline < 0) {
            line.End = line.Next = AText.size();
        } else {
            line.Next = newline + 1;
            // A CR just before the LF belongs to the line end, so "k=v\r\n" ends its content
            // before the '\r'; the check against start keeps an empty line from reaching back
            // before it.
            line.End = newline > start && AText[newline - 1] == '\r' ? newline - 1 : newline;
        }
        qsizetype first = start;
        while (first < line.End && IsBlank(AText[first]))
            ++first;
        // The offset is relative to the first non-blank byte, and only the first '=' counts, so
        // "a=b=c" has the name "a" and the value "b=c".
        const qsizetype equals = QByteArrayView(AText).sliced(first, line.End - first).indexOf('=');
        if (first == line.End) {
            line.Kind = TLineKind::Blank;
        } else if (AText[first] == ';') {
            line.Kind = TLineKind::Comment;
        } else if (AText[first] == '[') {
            // The name ends at the last ']'; text after it does not count.
            qsizetype close = line.End;
            // Searches back from the line end; with no ']' after the '[', close stays at End, so
            // "[abc" names the section "abc", and "[Main]x" names it "Main".
            for (qsizetype i = line.End - 1; i > first; --i)
                if (AText[i] == ']') {
                    close = i;
                    break;
                }
            line.Kind = TLineKind::Section;
            line.Name = Trimmed(AText, first + 1, close);
        } else if (equals >= 0) {
            line.Kind = TLineKind::Key;
            line.Name = Trimmed(AText, first, first + equals);
            line.ValueStart = first + equals + 1;
            // The value's offsets leave out blanks on both sides; "k =  v  " gives the value "v".
            while (line.ValueStart < line.End && IsBlank(AText[line.ValueStart]))
                ++line.ValueStart;
            line.ValueEnd = line.End;
            while (line.ValueEnd > line.ValueStart && IsBlank(AText[line.ValueEnd - 1]))
                --line.ValueEnd;
        } else {
            line.Kind = TLineKind::Other;
        }
        lines << line;
        start = line.Next;
    }
    return lines;
}

bool SameName(const QByteArray &AName, const QString &AWanted)
{
    // Each name is decoded and compared without regard to case, so "main" matches "Main".
    return QString::fromUtf8(AName).compare(AWanted, Qt::CaseInsensitive) == 0;
}

// Where a section and a key of it are; -1 for what is missing.
struct TPlace
{
    qsizetype Section = -1;
    qsizetype SectionEnd = -1; // the line after the section's last line
    qsizetype Key = -1;
};

// A second section of the same name is never searched, and within the first one only the first
// matching key counts; SectionEnd stops at the next section line of any name.
TPlace Find(const QList<TLine> &ALines, const QString &ASection, const QString &AKey)
{
    TPlace place;
    for (qsizetype i = 0; i < ALines.size() && place.Section < 0; ++i)
        if (ALines[i].Kind == TLineKind::Section && SameName(ALines[i].Name, ASection))
            place.Section = i;
    if (place.Section < 0)
        return place;
    place.SectionEnd = place.Section + 1;
    for (; place.SectionEnd < ALines.size(); ++place.SectionEnd) {
        const TLine &line = ALines[place.SectionEnd];
        if (line.Kind == TLineKind::Section)
            break;
        if (place.Key < 0 && line.Kind == TLineKind::Key && SameName(line.Name, AKey))
            place.Key = place.SectionEnd;
    }
    return place;
}

// The first line's ending decides; a text with no '\n' at all, empty text included, gets CRLF.
QByteArray LineEnd(const QByteArray &AText)
{
    const qsizetype newline = AText.indexOf('\n');
    if (newline < 0)
        return QByteArrayLiteral("\r\n");
    return newline > 0 && AText[newline - 1] == '\r' ? QByteArrayLiteral("\r\n")
                                                     : QByteArrayLiteral("\n");
}

bool HasBlankEnds(const QString &AText)
{
    return !AText.isEmpty() && (IsBlank(AText.front()) || IsBlank(AText.back()));
}

bool HasLineBreak(const QString &AText)
{
    return AText.contains('\n') || AText.contains('\r');
}

} // namespace

bool IniTextIsUtf8(const QByteArray &AText)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder finds errors only while it converts.
    const QString text = decoder.decode(QByteArrayView(AText).sliced(BodyStart(AText)));
    return !decoder.hasError();
}

std::optional<QString> IniTextValue(const QByteArray &AText, const QString &ASection,
                                    const QString &AKey)
{
    if (!IniTextIsUtf8(AText))
        return std::nullopt;
    const QList<TLine> lines = SplitLines(AText);
    const TPlace place = Find(lines, ASection, AKey);
    if (place.Key < 0)
        return std::nullopt;
    const TLine &line = lines[place.Key];
    QString value = QString::fromUtf8(AText.mid(line.ValueStart, line.ValueEnd - line.ValueStart));
    // Exactly one pair is removed: ""x"" reads as "x" with its quotes, and a lone '"' stays.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    // The length limit applies after the quotes are removed.
    return value.left(cIniMaxValueLength);
}

bool IniTextCanWrite(const QString &ASection, const QString &AKey, const QString &AValue)
{
    // A blank at either end would be trimmed away on reading, so the name written could never be
    // found again.
    if (ASection.isEmpty() || HasBlankEnds(ASection) || HasLineBreak(ASection))
        return false;
    // An '=' in the key would split the line elsewhere, and a leading ';' or '[' would read as a
    // comment or a section.
    if (AKey.isEmpty() || HasBlankEnds(AKey) || HasLineBreak(AKey) || AKey.contains('=') ||
        AKey.startsWith(';') || AKey.startsWith('['))
        return false;
    return !HasLineBreak(AValue);
}

QByteArray IniTextWithValue(const QByteArray &AText, const QString &ASection, const QString &AKey,
                            const QString &AValue)
{
    QString value = AValue;
    // Quotes protect what reading would change: "  a" is written as "  a" inside quotes, and a
    // value already in quotes gets a second pair, which reading strips back to the first.
    if (HasBlankEnds(value) || (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')))
        value = '"' + value + '"';
    const QByteArray entry = AKey.toUtf8() + '=' + value.toUtf8();
    const QByteArray lineEnd = LineEnd(AText);
    const QList<TLine> lines = SplitLines(AText);
    const TPlace place = Find(lines, ASection, AKey);
    QByteArray result = AText;

    if (place.Key >= 0) {
        const TLine &line = lines[place.Key];
        // Everything from the old value's start to the content end is replaced, so the key, the
        // '=' and the blanks before the value stay, while trailing blanks go.
        return result.replace(line.ValueStart, line.End - line.ValueStart, value.toUtf8());
    }
    if (place.Section >= 0) {
        // Walks back over blank lines so the new key follows the section's last non-blank line;
        // the header line is never blank, so this stops at the header at the latest.
        qsizetype last = place.SectionEnd - 1;
        while (lines[last].Kind == TLineKind::Blank)
            --last;
        const TLine &line = lines[last];
        // After a last line without a line end the text still ends without one.
        if (line.Next == line.End)
            return result.insert(line.End, lineEnd + entry);
        return result.insert(line.Next, entry + lineEnd);
    }
    const QByteArray section = '[' + ASection.toUtf8() + ']';
    // A text that does not end with a line end gets one first: "a=1" with section Main and k=v
    // becomes "a=1", CRLF, "[Main]", CRLF, "k=v". An empty text, or one that is only a byte order
    // mark, gets the section right away.
    if (result.size() > BodyStart(result) && !result.endsWith('\n'))
        return result + lineEnd + section + lineEnd + entry;
    return result + section + lineEnd + entry + lineEnd;
}
