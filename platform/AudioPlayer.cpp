#include "platform/AudioPlayer.h"

#include "helpers/Exceptions.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {

quint32 gVolume = 0xFFFFFFFFu;
int gOpenDevices = 0;

void ApplyVolume()
{
    if (gOpenDevices == 0)
        return;
    const auto left = Uint8((gVolume & 0xFFFFu) >> 8);
    const auto right = Uint8((gVolume >> 16) >> 8);
    Mix_SetPanning(MIX_CHANNEL_POST, left, right);
}

QString MixError()
{
    return QString::fromUtf8(Mix_GetError());
}

} // namespace

quint32 WaveOutGetVolume()
{
    return gVolume;
}

void WaveOutSetVolume(quint32 AVolume)
{
    gVolume = AVolume;
    ApplyVolume();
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
    if (!FDeviceOpen) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw EAppError(QString::fromUtf8(SDL_GetError()));
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            const QString error = MixError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw EAppError(error);
        }
        FDeviceOpen = true;
        ++gOpenDevices;
    }
    Mix_Music *music = Mix_LoadMUS(FFileName.toUtf8().constData());
    if (!music) {
        const QString error = MixError();
        // Keep what was open; with nothing open the device goes again.
        if (!FMusic)
            Close();
        throw EAppError(error.isEmpty() ? QStringLiteral("Cannot open %1").arg(FFileName) : error);
    }
    if (FMusic)
        FreeMusic();
    FMusic = music;
    ApplyVolume();
}

void TAudioPlayer::FreeMusic()
{
    if (FPaused)
        Mix_ResumeMusic();
    Mix_HaltMusic();
    Mix_FreeMusic(FMusic);
    FMusic = nullptr;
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
            throw EAppError(MixError());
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
        --gOpenDevices;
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
    if (!FMusic)
        return 0;
    const double seconds = Mix_MusicDuration(FMusic);
    return seconds > 0 ? qint64(seconds * 1000.0) : 0;
}
