#pragma once

#include <QByteArray>
#include <QString>

// How many bytes at the start of an encrypted database are its salt.
inline constexpr int cCipherSaltBytes = 16;

// PBKDF2 with HMAC-SHA1 (RFC 8018), ALength bytes.
QByteArray Pbkdf2HmacSha1(const QByteArray &APassword, const QByteArray &ASalt, int ARounds,
                          int ALength);

// The key the database engine derives from a passphrase when it opens an
// existing file (PBKDF2-HMAC-SHA1 over the file's salt, its first 16
// bytes, 64,000 rounds, 32 bytes), in the raw form it takes instead
// (x'<64 hex digits>'). Derived here with the hash's own interface it takes
// well under half the time the engine's way through the crypto library's
// generic one takes, and opening is mostly that. Empty when there is
// nothing to derive: no passphrase, a raw key given already, or no salt (a
// new file, shorter than one).
QByteArray RawCipherKey(const QByteArray &APassphrase, const QByteArray &AFileStart);
