#include "platform/AudioPlayer.h"

#include "platform/Exceptions.h"
#include "platform/MpegAudio.h"

#include "platform/FileIdentity.h"
#include "platform/SnapcastStream.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mpg123.h>

namespace {

const QString cReasonNoFile = QStringLiteral("没有指定音乐文件，请修改计划选择一个音乐文件。");
const QString cReasonMissing = QStringLiteral("文件不存在，请检查文件是否被移动、改名或删除。");
const QString cReasonFolder =
    QStringLiteral("这是一个文件夹，不是音乐文件，请修改计划选择文件夹里的一个音乐文件。");
const QString cReasonUnreadable = QStringLiteral("文件无法读取，请检查文件的访问权限。");
const QString cReasonEmpty = QStringLiteral("文件是空的，请重新复制该音乐文件。");
const QString cReasonNotMusic = QStringLiteral("文件不是可以播放的 MP3 音乐，请换一个音乐文件。");
const QString cReasonNoDevice =
    QStringLiteral("没有可用的音频设备，请检查声卡或音响是否连接、声音服务是否运行。");

// Frames per buffer of the device: music starts within one buffer of Play,
// 11.6 ms at 44.1 kHz.
constexpr int cBufferFrames = 512;
// From the shot to the music's first buffer, beside the wait for the buffer.
constexpr int cStartUpMs = 2;

// SDL_mixer has one output device per process; these follow it.
int gOpenDevices = 0;
// The player whose music SDL_mixer plays, told when its music ends; used on
// the players' thread only. And the number of the start it is at, counted
// over all players.
TAudioPlayer *gPlaying = nullptr;
std::atomic<quint64> gPlayingGeneration{0};
quint64 gStarts = 0;
std::atomic<TAudioPlayer::TOutputObserver> gObserver{nullptr};
std::atomic<void *> gObserverData{nullptr};

// The network stream the music goes to instead of the sound card; null for
// none. Set while the device is closed.
std::atomic<TSnapcastStream *> gStream{nullptr};

void PostMix(void *, Uint8 *AStream, int ALength)
{
    const TAudioPlayer::TOutputObserver observer = gObserver.load();
    TSnapcastStream *stream = gStream.load();
    if (!observer && !stream)
        return;
    // The audio lock is held here and may be taken again: the music mixed
    // into this buffer is the one started last, if it still plays, or if
    // this buffer holds the last of it (it has just ended).
    static quint64 lastMusic = 0;
    quint64 music = Mix_PlayingMusic() ? gPlayingGeneration.load() : 0;
    if (music == 0 && lastMusic != 0 &&
        std::any_of(AStream, AStream + ALength, [](Uint8 AByte) { return AByte != 0; }))
        music = lastMusic;
    lastMusic = music;
    // Music the network takes is not heard here as well.
    if (stream && stream->Feed(reinterpret_cast<const qint16 *>(AStream),
                               ALength / TSnapcastStream::cFrameBytes, music))
        std::memset(AStream, 0, size_t(ALength));
    if (observer)
        observer(AStream, ALength, music, gObserverData.load());
}
// The SDL device SDL_mixer plays on, 0 when unknown.
SDL_AudioDeviceID gDeviceId = 0;

// SDL's device ids run from 1 up to this (its table of open devices).
constexpr SDL_AudioDeviceID cMaxDeviceId = 16;

// Opens SDL_mixer's device on the output named ADevice, the default one when
// it is empty; 0 when it opened.
int OpenMixer(const QByteArray &ADevice)
{
    // What Mix_OpenAudio allows: the sound server may pick rate and channels.
    // The network stream has one format: SDL converts for the card then.
    const int changes =
        gStream.load() ? 0 : SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    return Mix_OpenAudioDevice(TSnapcastStream::cRate, AUDIO_S16SYS, 2, cBufferFrames,
                               ADevice.isEmpty() ? nullptr : ADevice.constData(), changes);
}

// Sets the device's two channel levels from a volume word.
void ApplyVolume(quint32 AVolume)
{
    const auto left = Uint8((AVolume & 0xFFFFu) >> 8);
    const auto right = Uint8((AVolume >> 16) >> 8);
    Mix_SetPanning(MIX_CHANNEL_POST, left, right);
}

QString MixError()
{
    return QString::fromUtf8(Mix_GetError());
}

// The devices that are running now, one bit per id.
quint32 RunningDevices()
{
    quint32 running = 0;
    for (SDL_AudioDeviceID id = 1; id <= cMaxDeviceId; ++id) {
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED)
            running |= 1u << id;
    }
    return running;
}

// Raises the reason a file cannot be loaded that the user can act on, before
// the library gets it and can only say it failed.
void CheckFile(const QString &APath)
{
    using K = EPlayError::TKind;
    if (APath.isEmpty())
        throw EPlayError(K::NoFile, APath, cReasonNoFile);
    const QFileInfo info(APath);
    if (!info.exists())
        throw EPlayError(K::Missing, APath, cReasonMissing);
    if (info.isDir())
        throw EPlayError(K::Folder, APath, cReasonFolder);
    // A pipe or a device would block the open, or never end.
    if (!info.isFile())
        throw EPlayError(K::NotMusic, APath, cReasonNotMusic);
    // Opening tells what the permission bits alone do not (ACLs, the
    // effective user).
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        throw EPlayError(K::Unreadable, APath, cReasonUnreadable, file.errorString());
    if (file.size() == 0)
        throw EPlayError(K::Empty, APath, cReasonEmpty);
    // What the decoder would take for music is not always MP3: an AAC file
    // with an .mp3 name plays as a burst of noise.
    if (!IsMpegAudio(file)) {
        file.seek(0);
        throw EPlayError(K::NotMusic, APath, cReasonNotMusic,
                         QStringLiteral("no MPEG audio frames; the file starts with %1")
                             .arg(QString::fromLatin1(file.read(8).toHex(' ').toUpper())));
    }
}

// The length in milliseconds counted from the file's frames, -1 when the file
// cannot be read as MP3. SDL_mixer's own figure is an estimate from the first
// frame and is far off for VBR files without a header.
qint64 FrameLength(const QString &APath)
{
    // Needed once before any handle on versions before 1.27, a no-op since.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised)
        return -1;
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return -1;
    // Damaged frames are expected here; they are not worth a line on stderr.
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    qint64 length = -1;
    if (mpg123_open(handle, APath.toUtf8().constData()) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_scan(handle) == MPG123_OK &&
            mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
            const off_t samples = mpg123_length(handle);
            if (samples >= 0)
                length = qint64(samples) * 1000 / rate;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return length;
}

// The silence an MP3 holds before its first audible sample (the encoder's
// delay and padding, as the decoder gives them), in milliseconds, found by
// decoding its start; at most cMaxLeadingSilenceMs, 0 when it cannot be read.
// A sample counts as audible from about -42 dB of full scale.
constexpr int cMaxLeadingSilenceMs = 150;
constexpr int cAudibleLevel = 256;

int LeadingSilence(const QString &APath)
{
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised)
        return 0;
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return 0;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    int silence = 0;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(handle, APath.toUtf8().constData()) == MPG123_OK &&
        mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK && rate > 0 &&
        channels > 0) {
        mpg123_format_none(handle);
        mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
        const qint64 most = qint64(rate) * cMaxLeadingSilenceMs / 1000;
        qint64 frames = 0;
        qint64 found = -1;
        qint16 buffer[4096];
        size_t done = 0;
        while (found < 0 && frames < most) {
            const int result = mpg123_read(handle, reinterpret_cast<unsigned char *>(buffer),
                                           sizeof buffer, &done);
            const qint64 samples = qint64(done / sizeof(qint16));
            for (qint64 i = 0; i < samples; ++i)
                if (qAbs(int(buffer[i])) >= cAudibleLevel) {
                    found = frames + i / channels;
                    break;
                }
            frames += samples / channels;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                break;
        }
        silence = int(qMin(found < 0 ? 0 : found, most) * 1000 / rate);
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return silence;
}

} // namespace

qint64 TAudioPlayer::FileLength(const QString &APath)
{
    return FrameLength(APath);
}

void TAudioPlayer::SetOutputObserver(TOutputObserver AObserver, void *AData)
{
    gObserverData = AData;
    gObserver = AObserver;
}

void TAudioPlayer::WaveOutSetVolume(quint32 AVolume)
{
    FVolume = AVolume;
    if (FDeviceOpen)
        ApplyVolume(FVolume);
}

TAudioPlayer::TAudioPlayer()
{
    // Without this SDL takes over SIGINT and SIGTERM and the process no
    // longer ends on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

TAudioPlayer::~TAudioPlayer()
{
    Close();
    if (gPlaying == this)
        gPlaying = nullptr;
    // The mixer's hook must not find a stream that goes with this player.
    if (FStream && gStream.load() == FStream)
        gStream = nullptr;
}

void TAudioPlayer::MusicEnded()
{
    // Called by SDL_mixer on the audio thread (or inside a halt on the
    // caller's): the player hears of it on its own thread.
    const quint64 generation = gPlayingGeneration.load();
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [generation] { MusicFinished(generation); }, Qt::QueuedConnection);
}

void TAudioPlayer::MusicFinished(quint64 AGeneration)
{
    TAudioPlayer *player = gPlaying;
    if (!player || player->FGeneration != AGeneration || !player->FMusic || !player->FStarted ||
        player->FPaused || Mix_PlayingMusic())
        return;
    if (player->OnFinished)
        player->OnFinished();
}

void TAudioPlayer::OpenDevice()
{
    using K = EPlayError::TKind;
    // A device that has stopped taking music is of no use to the next file.
    if (FDeviceOpen && gDeviceId != 0 && SDL_GetAudioDeviceStatus(gDeviceId) == SDL_AUDIO_STOPPED)
        Close();
    // Another output was chosen since: music that plays keeps its device.
    if (FDeviceOpen && FOpenedFor != FOutputDevice && !FMusic)
        Close();
    if (FDeviceOpen)
        return;
    // Both failures leave SDL as it was, so the next Open starts over and
    // picks up a device that has come back.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw EPlayError(K::NoDevice, FFileName, cReasonNoDevice,
                         QString::fromUtf8(SDL_GetError()));
    // SDL_mixer does not say which device it opened: the one that starts
    // running with it is. (SDL_mixer 2.6 uses SDL_OpenAudioDevice, whose
    // ids start at 2; id 1 is only the legacy SDL_OpenAudio's.)
    const quint32 runningBefore = gOpenDevices == 0 ? RunningDevices() : 0;
    const QByteArray chosen = FOutputDevice.toUtf8();
    bool onDefault = false;
    QString missingReason;
    if (OpenMixer(chosen) != 0) {
        missingReason = MixError();
        // Without the default output either, its reason is the one to give.
        if (chosen.isEmpty() || OpenMixer(QByteArray()) != 0) {
            const QString error = MixError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw EPlayError(K::NoDevice, FFileName, cReasonNoDevice, error);
        }
        onDefault = true;
    }
    if (gOpenDevices == 0) {
        const quint32 started = RunningDevices() & ~runningBefore;
        gDeviceId = 0;
        for (SDL_AudioDeviceID id = 1; id <= cMaxDeviceId && gDeviceId == 0; ++id) {
            if (started & (1u << id))
                gDeviceId = id;
        }
        // A device that failed at its first buffer has stopped already: it
        // is the first id that was free, which SDL gives to a new device.
        for (SDL_AudioDeviceID id = 2; id <= cMaxDeviceId && gDeviceId == 0; ++id) {
            if (!(runningBefore & (1u << id)))
                gDeviceId = id;
        }
    }
    Mix_SetPostMix(PostMix, nullptr);
    Mix_HookMusicFinished(MusicEnded);
    FDeviceOpen = true;
    if (FStream)
        FStream->Want();
    ++gOpenDevices;
    ApplyVolume(FVolume);
    FOpenedFor = FOutputDevice;
    FOnDefaultInstead = onDefault;
    if (!onDefault) {
        FMissingTold = false;
    } else if (!FMissingTold) {
        FMissingTold = true;
        if (OnOutputMissing)
            OnOutputMissing(FOutputDevice, missingReason);
    }
}

void TAudioPlayer::SetNetworkStream(TSnapcastStream *AStream)
{
    // The device is opened for the stream's format, and the stream is
    // wanted while it is open: music that plays keeps both until Close.
    FPendingStreamTo = AStream;
    if (AStream == FStream)
        return;
    if (FDeviceOpen && !FMusic) {
        const QString preloaded = FPreload.Path;
        Close();
        ApplyNetworkStream();
        if (!preloaded.isEmpty())
            Preload(preloaded);
        return;
    }
    if (!FDeviceOpen)
        ApplyNetworkStream();
}

void TAudioPlayer::ApplyNetworkStream()
{
    FStream = FPendingStreamTo;
    gStream = FStream;
}

bool TAudioPlayer::NetworkLeads() const
{
    return FStream && FStream->Wanted() && FStream->ExpectedUp();
}

int TAudioPlayer::StartLeadMs() const
{
    return NetworkLeads() ? FStream->LeadMs() + MusicSilenceMs() : LocalLeadMs();
}

bool TAudioPlayer::FellBackToLocal() const
{
    return FStartedOnNetwork && FStream && FStream->FellBack(FGeneration);
}

qint64 TAudioPlayer::TakeBackFromNetwork(qint64 AToHeardMs)
{
    if (!FMusic || !FStarted || FPaused || !FStartedOnNetwork)
        return -1;
    const bool held = FStream && FStream->Held(FGeneration);
    if (!held && AToHeardMs <= TSnapcastStream::cHoldMs)
        return -1;
    // Its end, told for the halt, is not taken for the music's.
    FStarted = false;
    FFading = false;
    FTakenBack = true;
    Mix_HaltMusic();
    return qMax<qint64>(0, AToHeardMs - LocalLeadMs());
}

int TAudioPlayer::MusicSilenceMs() const
{
    if (FMusic && !FStarted)
        return FSilenceMs;
    return FPreload.Music ? FPreload.SilenceMs : 0;
}

int TAudioPlayer::LongestLeadMs() const
{
    return qMax(LocalLeadMs(), FStream ? FStream->LeadMs() : 0);
}

int TAudioPlayer::LocalLeadMs() const
{
    // The card takes a buffer at a time: music started now is heard half a
    // buffer later on average, after the shot's own lateness and the start
    // of the decoder (about 2 ms, measured).
    return MusicSilenceMs() + cBufferFrames * 1000 / TSnapcastStream::cRate / 2 + cStartUpMs;
}

void TAudioPlayer::SetOutputDevice(const QString &AName)
{
    if (AName == FOutputDevice)
        return;
    FOutputDevice = AName;
    FMissingTold = false;
    if (!FDeviceOpen || FMusic)
        return;
    // The device may be open for a plan due within seconds: it opens again
    // on the new output with the file loaded ahead, so the plan still starts
    // on its second.
    const QString preloaded = FPreload.Path;
    Close();
    if (!preloaded.isEmpty())
        Preload(preloaded);
}

QStringList TAudioPlayer::OutputDevices()
{
    QStringList names;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char *name = SDL_GetAudioDeviceName(i, 0);
        if (name && *name && !names.contains(QString::fromUtf8(name)))
            names << QString::fromUtf8(name);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

_Mix_Music *TAudioPlayer::Load(const QString &APath, qint64 *ALength, int *ASilenceMs)
{
    Mix_Music *music = Mix_LoadMUS(APath.toUtf8().constData());
    if (!music)
        throw EPlayError(EPlayError::TKind::NotMusic, APath, cReasonNotMusic, MixError());
    qint64 length = Mix_GetMusicType(music) == MUS_MP3 ? FrameLength(APath) : -1;
    if (length < 0) {
        const double seconds = Mix_MusicDuration(music);
        length = seconds > 0 ? qint64(seconds * 1000.0) : 0;
    }
    // Music of no length would end its plan at once, as if it had played.
    if (length <= 0) {
        Mix_FreeMusic(music);
        throw EPlayError(EPlayError::TKind::NotMusic, APath, cReasonNotMusic,
                         QStringLiteral("no audio to play"));
    }
    *ALength = length;
    *ASilenceMs = Mix_GetMusicType(music) == MUS_MP3 ? LeadingSilence(APath) : 0;
    return music;
}

void TAudioPlayer::Preload(const QString &APath)
{
    // A file that could not be loaded is not tried again on every call.
    if (FPreload.Path == APath)
        return;
    FreePreload();
    try {
        CheckFile(APath);
        OpenDevice();
        const QFileInfo info(APath);
        FPreload.Identity = FileIdentity(APath);
        FPreload.Size = info.size();
        FPreload.Modified = info.lastModified();
        FPreload.Music = Load(APath, &FPreload.Length, &FPreload.SilenceMs);
    } catch (const EPlayError &) {
        FPreload = {};
    }
    FPreload.Path = APath;
}

void TAudioPlayer::FreePreload()
{
    if (FPreload.Music)
        Mix_FreeMusic(FPreload.Music);
    FPreload = {};
}

void TAudioPlayer::Open()
{
    CheckFile(FFileName);
    const bool hadDevice = FDeviceOpen;
    OpenDevice();
    Mix_Music *music = nullptr;
    qint64 length = 0;
    int silence = 0;
    const QFileInfo info(FFileName);
    if (FPreload.Music && FPreload.Path == FFileName && FPreload.Size == info.size() &&
        FPreload.Modified == info.lastModified() && FPreload.Identity == FileIdentity(FFileName)) {
        music = std::exchange(FPreload.Music, nullptr);
        length = FPreload.Length;
        silence = FPreload.SilenceMs;
        FPreload = {};
    } else {
        // Loaded ahead and changed since: of no use any more.
        if (FPreload.Path == FFileName)
            FreePreload();
        try {
            music = Load(FFileName, &length, &silence);
        } catch (const EPlayError &) {
            // Keep what was open; with nothing open a device opened for this
            // file goes again.
            if (!FMusic && !hadDevice)
                Close();
            throw;
        }
    }
    if (FMusic)
        FreeMusic();
    FMusic = music;
    FLength = length;
    FSilenceMs = silence;
}

void TAudioPlayer::FreeMusic()
{
    if (FPaused)
        Mix_ResumeMusic();
    Mix_HaltMusic();
    Mix_FreeMusic(FMusic);
    FMusic = nullptr;
    FLength = 0;
    FSilenceMs = 0;
    FStarted = false;
    FPaused = false;
    FFading = false;
    FTakenBack = false;
}

void TAudioPlayer::Play()
{
    if (!FMusic)
        return;
    if (FPaused) {
        Resume();
        return;
    }
    if (!FStarted) {
        // Set first: the end of a very short file may be told before
        // Mix_PlayMusic has returned.
        gPlaying = this;
        FGeneration = ++gStarts;
        gPlayingGeneration = FGeneration;
        FHeardInMs = LocalLeadMs();
        FStartedOnNetwork =
            FStream && FStream->Wanted() && FStream->State() == TSnapcastStream::TState::Streaming;
        if (FStartedOnNetwork) {
            // The music's own silence goes ahead of the moment it is heard.
            const qint64 lead = FStream->LeadMs();
            FHeardInMs = qMax(lead, FStartInMs);
            if (FStartInMs >= 0)
                FStream->PlaceIn(FGeneration, FStartInMs - FSilenceMs);
        }
        FStartInMs = -1;
        FTakenBack = false;
        if (Mix_PlayMusic(FMusic, 1) != 0)
            throw EPlayError(EPlayError::TKind::NotMusic, FFileName, cReasonNotMusic, MixError());
        FStarted = true;
    }
}

void TAudioPlayer::Pause()
{
    if (!FMusic)
        return;
    if (FPaused) {
        Resume();
    } else if (FStarted && Mix_PlayingMusic()) {
        Mix_PauseMusic();
        FPaused = true;
    }
}

void TAudioPlayer::Resume()
{
    if (FMusic && FPaused) {
        Mix_ResumeMusic();
        FPaused = false;
    }
}

void TAudioPlayer::FadeOut(int AMs)
{
    if (!FMusic || !FStarted || FPaused || FFading || !Mix_PlayingMusic())
        return;
    if (Mix_FadeOutMusic(qMax(1, AMs)) == 1)
        FFading = true;
}

void TAudioPlayer::CloseFile()
{
    if (FMusic)
        FreeMusic();
}

void TAudioPlayer::Close()
{
    if (FMusic)
        FreeMusic();
    FreePreload();
    if (gPlaying == this)
        gPlaying = nullptr;
    if (FDeviceOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FDeviceOpen = false;
        if (FStream)
            FStream->Release();
        if (--gOpenDevices == 0)
            gDeviceId = 0;
    }
    if (FPendingStreamTo != FStream)
        ApplyNetworkStream();
}

TAudioPlayer::TMode TAudioPlayer::Mode() const
{
    if (!FMusic)
        return TMode::NotReady;
    if (FPaused)
        return TMode::Paused;
    if (FStarted && Mix_PlayingMusic())
        return TMode::Playing;
    return TMode::Stopped;
}

qint64 TAudioPlayer::Length() const
{
    return FMusic ? FLength : 0;
}

bool TAudioPlayer::DeviceLost() const
{
    // SDL reports a device it has given up on as stopped; SDL_mixer never
    // pauses the device itself, so a working one is always running.
    return FMusic && FStarted && gDeviceId != 0 &&
           SDL_GetAudioDeviceStatus(gDeviceId) == SDL_AUDIO_STOPPED;
}
