#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

struct _Mix_Music;
class TSnapcastStream;

// The media player: one music file at a time over SDL_mixer. The audio
// device (the stream to the sound card) opens with the first file and stays
// open through CloseFile, so the next file starts within one buffer; Close
// closes it, so an idle program holds no stream. A file can be loaded ahead
// of its Open.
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
    // Fades the playing music out over AMs milliseconds; it then ends as if
    // it had run out (OnFinished). Nothing when no music is playing.
    void FadeOut(int AMs);
    // Whether a fade-out has been started for the music open now.
    bool Fading() const { return FFading; }
    // Closes the file and the device; nothing when none is open.
    void Close();
    // Closes the file and keeps the device open for the next one.
    void CloseFile();
    // Opens the device ahead of a file. Raises EPlayError when no device can
    // be opened. A device that has stopped working is opened anew. A chosen
    // output that cannot be opened gives way to the default one.
    void OpenDevice();
    // The sound output to play on, by the name SDL lists it under; empty for
    // the system's default. Music that plays keeps its device; an open device
    // that plays nothing opens again on the new output at once, with the
    // file loaded ahead loaded again.
    void SetOutputDevice(const QString &AName);
    const QString &OutputDevice() const { return FOutputDevice; }
    // Whether the open device is the default one because the chosen output
    // could not be opened.
    bool OnDefaultInstead() const { return FDeviceOpen && FOnDefaultInstead; }
    // Told when the chosen output could not be opened and the default one
    // was opened instead, with SDL's reason: once, until the chosen output
    // has opened again or another one has been chosen.
    std::function<void(const QString &AName, const QString &AReason)> OnOutputMissing;
    // The sound outputs SDL finds now, by name; empty when it finds none.
    static QStringList OutputDevices();
    // The length in milliseconds of the MP3 file at APath, counted from its
    // frames; -1 when it cannot be read as MP3.
    static qint64 FileLength(const QString &APath);
    bool DeviceOpen() const { return FDeviceOpen; }
    // Sends the music to a network audio server instead of the sound card;
    // null for the sound card. The stream is wanted while the device is
    // open; music it cannot take (the server is not reached) plays on the
    // card. Music that plays keeps its way to the end. The stream is not
    // owned.
    void SetNetworkStream(TSnapcastStream *AStream);
    TSnapcastStream *NetworkStream() const { return FStream; }
    // How long before the moment it is to be heard music has to be started:
    // the network's lead while its stream is up or coming up, else what the
    // local output adds.
    int StartLeadMs() const;
    // The longest lead there can be: that of the network stream when one is
    // set, though it is not up yet.
    int LongestLeadMs() const;
    // The next Play's music is to be heard AInMs from now (-1: as soon as it
    // can be). Only the network stream places music that exactly.
    void SetStartIn(qint64 AInMs) { FStartInMs = AInMs; }
    // How long after the last Play that started music it is heard.
    qint64 HeardInMs() const { return FHeardInMs; }
    // Whether the music started last went to the network stream, and
    // whether it went on locally after the stream failed.
    bool StartedOnNetwork() const { return FStartedOnNetwork; }
    bool FellBackToLocal() const;
    // The network went away before the music started on it was heard there,
    // AToHeardMs from now: the music is halted, to be started again from its
    // beginning on the local output by Play. Returns in how many ms that
    // Play is due, -1 when the music goes on locally where it is (it was
    // heard on the network already, or is about to be).
    qint64 TakeBackFromNetwork(qint64 AToHeardMs);
    bool TakenBack() const { return FMusic && FTakenBack; }
    // Loads APath ahead, so that an Open of the same unchanged file soon
    // after finds it ready; opens the device for it. Says nothing when it
    // fails: the Open that follows says why. A file is loaded ahead once,
    // until another is asked for or the player is closed.
    void Preload(const QString &APath);
    // The file loaded ahead, empty for none.
    QString PreloadedFile() const { return FPreload.Music ? FPreload.Path : QString(); }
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

    // Told on this player's thread when the music started by Play has run
    // to its end by itself (not when it is paused, closed or replaced).
    std::function<void()> OnFinished;

    // Sees every buffer of mixed samples as it goes to the sound card, on the
    // audio thread, with the number of the music it carries (the count of
    // Plays that started music, 0 for none): for measuring when music is
    // heard. Null for none.
    using TOutputObserver = void (*)(const quint8 *ABuffer, int ABytes, quint64 AMusic,
                                     void *AData);
    static void SetOutputObserver(TOutputObserver AObserver, void *AData);

private:
    // A file loaded ahead, with what tells whether it has changed since.
    struct TPreload
    {
        QString Path;
        _Mix_Music *Music = nullptr;
        qint64 Length = 0;
        int SilenceMs = 0;
        QString Identity;
        qint64 Size = -1;
        QDateTime Modified;
    };
    void FreeMusic();
    void FreePreload();
    // Loads AMusic's file and counts its length; raises EPlayError.
    static _Mix_Music *Load(const QString &APath, qint64 *ALength, int *ASilenceMs);
    // SDL_mixer's end-of-music hook, and its delivery to the player.
    static void MusicEnded();
    static void MusicFinished(quint64 AGeneration);

    void ApplyNetworkStream();
    bool NetworkLeads() const;
    int LocalLeadMs() const;
    // The silence at the start of the music to start next: the open file not
    // yet started, else the one loaded ahead.
    int MusicSilenceMs() const;

    QString FFileName;
    TPreload FPreload;
    TSnapcastStream *FStream = nullptr;
    // The stream asked for while music played, taken at Close.
    TSnapcastStream *FPendingStreamTo = nullptr;
    qint64 FStartInMs = -1;
    qint64 FHeardInMs = 0;
    bool FStartedOnNetwork = false;
    bool FTakenBack = false;
    // The number of the last start, so that an end told late is not taken
    // for the end of music started since.
    quint64 FGeneration = 0;
    _Mix_Music *FMusic = nullptr;
    qint64 FLength = 0;
    // The silence the open file holds before its first audible sample.
    int FSilenceMs = 0;
    bool FDeviceOpen = false;
    QString FOutputDevice;
    // The choice the open device was opened for.
    QString FOpenedFor;
    bool FOnDefaultInstead = false;
    bool FMissingTold = false;
    bool FStarted = false;
    // Kept here: the library's own pause flag outlives the music it paused.
    bool FPaused = false;
    bool FFading = false;
    quint32 FVolume = 0xFFFFFFFFu;
};
