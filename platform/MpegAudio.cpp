#include "platform/MpegAudio.h"

#include <QFile>
#include <QtEndian>

namespace {

// How far into the audio the first frame may lie (encoders put padding or
// junk first), and how much is read to find it.
constexpr qsizetype cSearchBytes = 64 * 1024;

struct TFrame
{
    int Version = 0; // 1, 2, or 25 for 2.5
    int Layer = 0;   // 2 or 3
    int SampleRate = 0;
    int Length = 0;
};

// The MPEG audio frame whose header starts at APos, or Length 0.
TFrame FrameAt(const QByteArray &AData, qsizetype APos)
{
    if (APos + 4 > AData.size())
        return {};
    const auto b = [&](qsizetype i) { return quint8(AData[APos + i]); };
    if (b(0) != 0xFF || (b(1) & 0xE0) != 0xE0)
        return {};
    const int versionBits = (b(1) >> 3) & 0x3;
    const int layerBits = (b(1) >> 1) & 0x3;
    const int bitrateIndex = (b(2) >> 4) & 0xF;
    const int rateIndex = (b(2) >> 2) & 0x3;
    const int padding = (b(2) >> 1) & 0x1;
    // Version 01 is reserved; layer 00 is reserved (ADTS AAC has 00 here),
    // 11 is Layer I, which the player does not take.
    if (versionBits == 1 || (layerBits != 1 && layerBits != 2) || bitrateIndex == 0 ||
        bitrateIndex == 15 || rateIndex == 3)
        return {};
    TFrame frame;
    frame.Version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    frame.Layer = layerBits == 1 ? 3 : 2;
    static const int cRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    frame.SampleRate = cRates[frame.Version == 1 ? 0 : frame.Version == 2 ? 1 : 2][rateIndex];
    static const int cMpeg1Layer2[16] = {0,   32,  48,  56,  64,  80,  96,  112,
                                         128, 160, 192, 224, 256, 320, 384, 0};
    static const int cMpeg1Layer3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, 0};
    static const int cMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    const int kbps = frame.Version == 1
                         ? (frame.Layer == 2 ? cMpeg1Layer2 : cMpeg1Layer3)[bitrateIndex]
                         : cMpeg2[bitrateIndex];
    // Layer III of MPEG-2 and 2.5 holds half the samples a frame.
    const int factor = frame.Layer == 3 && frame.Version != 1 ? 72 : 144;
    frame.Length = factor * kbps * 1000 / frame.SampleRate + padding;
    return frame;
}

} // namespace

bool HasMpegFrames(const QByteArray &AAudio)
{
    const qsizetype end = std::min(AAudio.size(), cSearchBytes);
    for (qsizetype pos = 0; pos + 4 <= end; ++pos) {
        const TFrame first = FrameAt(AAudio, pos);
        if (first.Length < 4)
            continue;
        const TFrame second = FrameAt(AAudio, pos + first.Length);
        if (second.Length >= 4 && second.Version == first.Version && second.Layer == first.Layer &&
            second.SampleRate == first.SampleRate)
            return true;
    }
    return false;
}

bool FileIsMpegAudio(const QString &APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) && IsMpegAudio(file);
}

bool IsMpegAudio(QIODevice &AFile)
{
    if (!AFile.seek(0))
        return false;
    const QByteArray head = AFile.read(12);
    qint64 audioStart = 0;
    if (head.startsWith("ID3") && head.size() >= 10) {
        // The tag's size is four bytes of seven bits each; a footer adds ten.
        const auto b = [&](int i) { return qint64(quint8(head[i]) & 0x7F); };
        audioStart = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
        if (quint8(head[5]) & 0x10)
            audioStart += 10;
    } else if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") {
        // MPEG audio in a WAVE file: its format says so (0x0050 MPEG, 0x0055
        // MPEG Layer 3) and its frames are in the data chunk.
        qint64 pos = 12;
        bool mpeg = false;
        audioStart = -1;
        while (audioStart < 0 && AFile.seek(pos)) {
            const QByteArray chunk = AFile.read(8);
            if (chunk.size() < 8)
                return false;
            const qint64 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
            if (chunk.startsWith("fmt ")) {
                const QByteArray format = AFile.read(2);
                mpeg = format.size() == 2 &&
                       (qFromLittleEndian<quint16>(format.constData()) == 0x0050 ||
                        qFromLittleEndian<quint16>(format.constData()) == 0x0055);
            } else if (chunk.startsWith("data")) {
                if (!mpeg)
                    return false;
                audioStart = pos + 8;
            }
            pos += 8 + size + (size & 1);
        }
    }
    if (!AFile.seek(audioStart))
        return false;
    return HasMpegFrames(AFile.read(cSearchBytes + 4096));
}
