#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Whether a file holds MPEG audio that the player plays (MPEG-1, 2 or 2.5,
// Layer II or III), whatever its name says: AAC (ADTS or in an M4A file),
// Layer I, a text or a picture named .mp3 is not. Found as two frames in a
// row near the start of the audio, which may follow an ID3v2 tag or lie in
// the data chunk of a RIFF/WAVE file that says it holds MPEG audio.

// The audio from its start (after any tag): two frames in a row within the
// first bytes.
bool HasMpegFrames(const QByteArray &AAudio);
// A file opened for reading, from its start; false when it cannot be read.
bool IsMpegAudio(QIODevice &AFile);
// The file at APath.
bool FileIsMpegAudio(const QString &APath);
