#include "platform/AudioPlayer.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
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

// SDL_mixer has one output device per process; these follow it.
int gOpenDevices = 0;
std::atomic<TAudioPlayer::TOutputObserver> gObserver{nullptr};
std::atomic<void *> gObserverData{nullptr};

void PostMix(void *, Uint8 *AStream, int ALength)
{
    if (const TAudioPlayer::TOutputObserver observer = gObserver.load())
        observer(AStream, ALength, gObserverData.load());
}
// The SDL device SDL_mixer plays on, 0 when unknown.
SDL_AudioDeviceID gDeviceId = 0;

// SDL's device ids run from 1 up to this (its table of open devices).
constexpr SDL_AudioDeviceID cMaxDeviceId = 16;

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

} // namespace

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
}

void TAudioPlayer::Open()
{
    using K = EPlayError::TKind;
    CheckFile(FFileName);
    if (!FDeviceOpen) {
        // Both failures leave SDL as it was, so the next Open starts over
        // and picks up a device that has come back.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw EPlayError(K::NoDevice, FFileName, cReasonNoDevice,
                             QString::fromUtf8(SDL_GetError()));
        // SDL_mixer does not say which device it opened: the one that starts
        // running with it is. (SDL_mixer 2.6 uses SDL_OpenAudioDevice, whose
        // ids start at 2; id 1 is only the legacy SDL_OpenAudio's.)
        const quint32 runningBefore = gOpenDevices == 0 ? RunningDevices() : 0;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            const QString error = MixError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw EPlayError(K::NoDevice, FFileName, cReasonNoDevice, error);
        }
        if (gOpenDevices == 0) {
            const quint32 started = RunningDevices() & ~runningBefore;
            gDeviceId = 0;
            for (SDL_AudioDeviceID id = 1; id <= cMaxDeviceId && gDeviceId == 0; ++id) {
                if (started & (1u << id))
                    gDeviceId = id;
            }
        }
        Mix_SetPostMix(PostMix, nullptr);
        FDeviceOpen = true;
        ++gOpenDevices;
    }
    Mix_Music *music = Mix_LoadMUS(FFileName.toUtf8().constData());
    if (!music) {
        const QString error = MixError();
        // Keep what was open; with nothing open the device goes again.
        if (!FMusic)
            Close();
        throw EPlayError(K::NotMusic, FFileName, cReasonNotMusic, error);
    }
    if (FMusic)
        FreeMusic();
    FMusic = music;
    qint64 length = Mix_GetMusicType(music) == MUS_MP3 ? FrameLength(FFileName) : -1;
    if (length < 0) {
        const double seconds = Mix_MusicDuration(music);
        length = seconds > 0 ? qint64(seconds * 1000.0) : 0;
    }
    FLength = length;
    ApplyVolume(FVolume);
}

void TAudioPlayer::FreeMusic()
{
    if (FPaused)
        Mix_ResumeMusic();
    Mix_HaltMusic();
    Mix_FreeMusic(FMusic);
    FMusic = nullptr;
    FLength = 0;
    FStarted = false;
    FPaused = false;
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

void TAudioPlayer::Close()
{
    if (FMusic)
        FreeMusic();
    if (FDeviceOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        FDeviceOpen = false;
        if (--gOpenDevices == 0)
            gDeviceId = 0;
    }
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
