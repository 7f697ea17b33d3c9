#include "core/CipherKey.h"

// The low-level hash functions are deprecated in favour of the generic
// interface, whose cost per call is what is saved here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <QScopeGuard>

#include <array>
#include <cstring>

namespace {

// What the engine uses for a passphrase unless told otherwise.
constexpr int cEngineRounds = 64000;
constexpr int cEngineKeyBytes = 32;
constexpr int cShaBlock = 64;

// One block of PBKDF2's output. The keyed inner and outer hashes are begun
// once; each round then continues copies of them.
void Pbkdf2Block(const SHA_CTX &AInner, const SHA_CTX &AOuter, const QByteArray &ASalt, int ARounds,
                 quint32 AIndex, unsigned char AOut[SHA_DIGEST_LENGTH])
{
    unsigned char u[SHA_DIGEST_LENGTH];
    const unsigned char index[4] = {
        static_cast<unsigned char>(AIndex >> 24), static_cast<unsigned char>(AIndex >> 16),
        static_cast<unsigned char>(AIndex >> 8), static_cast<unsigned char>(AIndex)};
    SHA_CTX hash = AInner;
    SHA1_Update(&hash, ASalt.constData(), size_t(ASalt.size()));
    SHA1_Update(&hash, index, sizeof index);
    SHA1_Final(u, &hash);
    hash = AOuter;
    SHA1_Update(&hash, u, sizeof u);
    SHA1_Final(u, &hash);
    std::memcpy(AOut, u, sizeof u);
    // Every later round hashes one digest after a keyed block: one block
    // each, the digest padded to it, run through the block function alone.
    unsigned char block[cShaBlock] = {};
    std::memcpy(block, u, sizeof u);
    block[SHA_DIGEST_LENGTH] = 0x80;
    constexpr quint64 bits = (cShaBlock + SHA_DIGEST_LENGTH) * 8;
    for (int i = 0; i < 8; ++i)
        block[cShaBlock - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    const auto digestInto = [&block](const SHA_CTX &AHash) {
        const SHA_LONG words[] = {AHash.h0, AHash.h1, AHash.h2, AHash.h3, AHash.h4};
        for (int w = 0; w < 5; ++w)
            for (int b = 0; b < 4; ++b)
                block[4 * w + b] = static_cast<unsigned char>(words[w] >> (24 - 8 * b));
    };
    for (int round = 1; round < ARounds; ++round) {
        hash = AInner;
        SHA1_Transform(&hash, block);
        digestInto(hash);
        hash = AOuter;
        SHA1_Transform(&hash, block);
        digestInto(hash);
        for (int i = 0; i < SHA_DIGEST_LENGTH; ++i)
            AOut[i] ^= block[i];
    }
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(&hash, sizeof hash);
}

} // namespace

QByteArray Pbkdf2HmacSha1(const QByteArray &APassword, const QByteArray &ASalt, int ARounds,
                          int ALength)
{
    if (ARounds < 1 || ALength < 1)
        return QByteArray();
    // HMAC's key: the password, or its hash when longer than a block.
    std::array<unsigned char, cShaBlock> key{};
    if (APassword.size() > cShaBlock)
        SHA1(reinterpret_cast<const unsigned char *>(APassword.constData()),
             size_t(APassword.size()), key.data());
    else
        std::memcpy(key.data(), APassword.constData(), size_t(APassword.size()));
    std::array<unsigned char, cShaBlock> pad;
    SHA_CTX inner, outer;
    for (int i = 0; i < cShaBlock; ++i)
        pad[size_t(i)] = key[size_t(i)] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad.data(), pad.size());
    for (int i = 0; i < cShaBlock; ++i)
        pad[size_t(i)] = key[size_t(i)] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad.data(), pad.size());
    // Made at its full length first: growing it would leave a copy of the
    // first block behind, unwiped.
    QByteArray out(ALength, '\0');
    unsigned char block[SHA_DIGEST_LENGTH];
    for (qsizetype done = 0, index = 1; done < ALength; done += SHA_DIGEST_LENGTH, ++index) {
        Pbkdf2Block(inner, outer, ASalt, ARounds, quint32(index), block);
        std::memcpy(out.data() + done, block,
                    size_t(qMin<qsizetype>(sizeof block, ALength - done)));
    }
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(pad.data(), pad.size());
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(block, sizeof block);
    return out;
}

QByteArray RawCipherKey(const QByteArray &APassphrase, const QByteArray &AFileStart)
{
    if (APassphrase.isEmpty() || APassphrase.startsWith("x'") || APassphrase.startsWith("X'") ||
        AFileStart.size() < cCipherSaltBytes)
        return QByteArray();
    const QByteArray salt = AFileStart.left(cCipherSaltBytes);
    QByteArray key = Pbkdf2HmacSha1(APassphrase, salt, cEngineRounds, cEngineKeyBytes);
    const auto wipe = qScopeGuard([&key] { OPENSSL_cleanse(key.data(), size_t(key.size())); });
    // Written in place, so that no copy of the key is left behind unwiped.
    static const char digits[] = "0123456789abcdef";
    QByteArray raw(2 * key.size() + 3, Qt::Uninitialized);
    raw[0] = 'x';
    raw[1] = '\'';
    for (qsizetype i = 0; i < key.size(); ++i) {
        raw[2 + 2 * i] = digits[(uchar(key[i]) >> 4) & 0xF];
        raw[3 + 2 * i] = digits[uchar(key[i]) & 0xF];
    }
    raw[raw.size() - 1] = '\'';
    return raw;
}
