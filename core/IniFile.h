#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The text of an INI file under the rules of the Windows profile functions,
// apart from any file. Sections and keys match regardless of letter case;
// blanks around keys and values do not count; a line whose first non-blank
// character is ';' is a comment; there are no inline comments and no escapes.
// A key before the first section belongs to no section. When a section or a
// key appears twice, the first one counts.

// Values longer than this are cut when read.
inline constexpr int cIniMaxValueLength = 2047;

// Whether AText is UTF-8 after an optional byte order mark. Text in any
// other encoding is neither read nor edited: its names could not be matched
// and an edit would mix two encodings in one file.
bool IniTextIsUtf8(const QByteArray &AText);

// The value of AKey in ASection with one pair of double quotes around it
// removed and cut to cIniMaxValueLength; nothing when the section or the key
// is missing or AText is not UTF-8.
std::optional<QString> IniTextValue(const QByteArray &AText, const QString &ASection,
                                    const QString &AKey);

// Whether the entry can be written so that it reads back the same: names
// that are not empty, have no line break and no blank at either end, a key
// with no '=' that starts no comment or section, and a value on one line.
bool IniTextCanWrite(const QString &ASection, const QString &AKey, const QString &AValue);

// AText with AKey in ASection set to AValue; every other byte stays. The
// key's line keeps everything up to its value; a missing key goes right
// after the last non-blank line of its section, a missing section at the end
// of the text. Added lines end as the text's first line does (CRLF in a
// text with none). A value that reading would change (blanks at either end,
// or quotes around it) is written inside a pair of double quotes.
// AText must be UTF-8 and the entry writable (see above).
QByteArray IniTextWithValue(const QByteArray &AText, const QString &ASection, const QString &AKey,
                            const QString &AValue);
