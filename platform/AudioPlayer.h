#pragma once

#include <QString>
#include <QtGlobal>

struct _Mix_Music;

// The media player: one music file at a time over SDL_mixer. The audio device
// is open only while a file is open, so an idle program holds no stream.
class TAudioPlayer
{
public:
    enum class TMode
    {
        NotReady,
        Stopped,
        Playing,
        Paused
    };

    TAudioPlayer();
    ~TAudioPlayer();
    TAudioPlayer(const TAudioPlayer &) = delete;
    TAudioPlayer &operator=(const TAudioPlayer &) = delete;

    // Records the file to open; takes effect at the next Open.
    void SetFileName(const QString &AFileName) { FFileName = AFileName; }
    const QString &FileName() const { return FFileName; }
    // Opens the device for the file. Raises EPlayError saying why when the
    // file cannot be played or no device can be opened; what was open stays
    // open then. A failed device is tried again at the next Open.
    void Open();
    // Starts playing from the current position (continues when paused).
    // Raises EPlayError when the decoder cannot start.
    void Play();
    // Pauses when playing, resumes when paused.
    void Pause();
    // Continues when paused.
    void Resume();
    // Closes the file and the device; nothing when none is open.
    void Close();
    bool IsOpen() const { return FMusic != nullptr; }
    TMode Mode() const;
    // Length of the open file in milliseconds, 0 when unknown. Counted from
    // the file's frames at Open.
    qint64 Length() const;
    // True when music was started and the device has stopped taking it
    // (unplugged, sound server gone): the music is no longer heard.
    bool DeviceLost() const;

    // The output volume: low 16 bits the left channel, high 16 bits the
    // right, full at start. Applied to the device while it is open and
    // whenever it is opened again.
    quint32 WaveOutGetVolume() const { return FVolume; }
    void WaveOutSetVolume(quint32 AVolume);

    // Sees every buffer of mixed samples as it goes to the sound card, on the
    // audio thread: for measuring when music is heard. Null for none.
    using TOutputObserver = void (*)(const quint8 *ABuffer, int ABytes, void *AData);
    static void SetOutputObserver(TOutputObserver AObserver, void *AData);

private:
    void FreeMusic();

    QString FFileName;
    _Mix_Music *FMusic = nullptr;
    qint64 FLength = 0;
    bool FDeviceOpen = false;
    bool FStarted = false;
    // Kept here: the library's own pause flag outlives the music it paused.
    bool FPaused = false;
    quint32 FVolume = 0xFFFFFFFFu;
};
