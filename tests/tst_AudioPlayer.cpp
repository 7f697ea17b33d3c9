// The media player on real MP3 files, with SDL's dummy and disk drivers in
// place of a sound card: lengths counted from the frames, the reasons given
// for files that cannot be played, and a device or file that goes away while
// music plays.
#include "platform/AudioPlayer.h"
#include "platform/Exceptions.h"
#include "platform/MpegAudio.h"
#include "tests/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <SDL.h>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

QString DataFile(const QString &AName)
{
    return QStringLiteral(TPM_TEST_DATA_DIR "/") + AName;
}

// A folder with a Chinese name that every user may enter, in a temporary
// folder (which only its owner could enter as made).
class TMusicFolder
{
public:
    TMusicFolder()
    {
        QDir(FDir.path()).mkdir(QStringLiteral("音乐 文件"));
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QFile::setPermissions(FDir.path(), open);
        QFile::setPermissions(Path(), open);
    }
    QString Path() const { return FDir.path() + QStringLiteral("/音乐 文件"); }
    QString File(const QString &AName) const { return Path() + u'/' + AName; }
    // A copy of a test data file, under AName.
    QString Copy(const QString &AData, const QString &AName) const
    {
        const QString path = File(AName);
        if (!QFile::copy(DataFile(AData), path))
            qFatal("cannot copy %s", qPrintable(AData));
        return path;
    }

private:
    QTemporaryDir FDir;
};

std::optional<EPlayError> OpenError(TAudioPlayer &APlayer)
{
    try {
        APlayer.Open();
    } catch (const EPlayError &e) {
        return e;
    }
    return std::nullopt;
}

// The message follows the program's layout: heading, path, reason, then the
// library's text; nothing the user reads is English.
// ACount frames of ALength bytes, each AHeader followed by zeros.
QByteArray Frames(const char *AHeader, int ALength, int ACount)
{
    QByteArray frame = QByteArray(AHeader, 4) + QByteArray(ALength - 4, '\0');
    return frame.repeated(ACount);
}

void CheckMessage(const EPlayError &AError)
{
    QStringList expected{QStringLiteral("无法播放音乐文件")};
    if (!AError.Path().isEmpty())
        expected << AError.Path();
    expected << AError.Reason();
    if (!AError.Detail().isEmpty())
        expected << QStringLiteral("(详细信息: ") + AError.Detail() + u')';
    QCOMPARE(AError.Message().split(QStringLiteral("\r\r")), expected);
    QCOMPARE(QString::fromUtf8(AError.what()), AError.Message());
    // "MP3" is the name the user knows the files by.
    QString reason = AError.Reason();
    reason.remove(QStringLiteral("MP3"));
    QVERIFY2(!reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
             qPrintable(AError.Reason()));
}

// Lets files grow no further than ABytes while it lives: a write beyond that
// fails as on a full disk, instead of raising the signal that would end the
// process.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(qint64 ABytes)
    {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = rlim_t(ABytes);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            qFatal("cannot limit the file size");
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

bool DeviceHeld()
{
    return SDL_WasInit(SDL_INIT_AUDIO) != 0;
}

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("SDL_AUDIODRIVER", "dummy"); }

    // The true length is that of the PCM the file was made from (see
    // tests/data/make_test_music.sh).
    void length_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("copyAs");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("CBR 44.1 kHz stereo") << "len_cbr_44k_stereo_3s.mp3"
                                             << "" << qint64(3000);
        QTest::newRow("CBR 22.05 kHz mono") << "len_cbr_22k_mono_3s.mp3"
                                            << "" << qint64(3000);
        QTest::newRow("VBR with header 48 kHz") << "len_vbr_48k_mono_5s.mp3"
                                                << "" << qint64(5000);
        QTest::newRow("VBR with header 22.05 kHz") << "len_vbr_22k_mono_30s.mp3"
                                                   << "" << qint64(30000);
        QTest::newRow("VBR without header") << "len_vbr_nohdr_44k_10s.mp3"
                                            << "" << qint64(10000);
        QTest::newRow("VBR without header, Chinese path") << "len_vbr_nohdr_44k_10s.mp3"
                                                          << "上课铃 第一节.mp3" << qint64(10000);
        QTest::newRow("100 KB ID3v2 tag") << "len_id3_big_44k_3s.mp3"
                                          << "" << qint64(3000);
    }
    void length()
    {
        QFETCH(QString, file);
        QFETCH(QString, copyAs);
        QFETCH(qint64, ms);
        TMusicFolder folder;
        TAudioPlayer player;
        player.SetFileName(copyAs.isEmpty() ? DataFile(file) : folder.Copy(file, copyAs));
        player.Open();
        QVERIFY2(qAbs(player.Length() - ms) <= 50, qPrintable(QString::number(player.Length())));
        player.Play();
        QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
    }

    void openFailure_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<EPlayError::TKind>("kind");
        // Words the reason must hold: the part that tells the user what is wrong.
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("hasDetail");
        // Another file is playing when this one fails.
        QTest::addColumn<bool>("whilePlaying");
        using K = EPlayError::TKind;
        QTest::newRow("no file name") << "none" << K::NoFile << "没有指定" << false << false;
        QTest::newRow("missing") << "missing" << K::Missing << "不存在" << false << false;
        QTest::newRow("folder") << "folder" << K::Folder << "文件夹" << false << false;
        QTest::newRow("unreadable") << "unreadable" << K::Unreadable << "权限" << true << false;
        QTest::newRow("0 bytes") << "empty" << K::Empty << "空的" << false << false;
        QTest::newRow("text named .mp3") << "text" << K::NotMusic << "MP3" << true << false;
        // What a decoder might take for music, but no MPEG audio.
        QTest::newRow("ADTS AAC named .mp3") << "aac" << K::NotMusic << "MP3" << true << false;
        QTest::newRow("M4A named .mp3") << "m4a" << K::NotMusic << "MP3" << true << false;
        QTest::newRow("Layer I named .mp3") << "layer1" << K::NotMusic << "MP3" << true << false;
        // Opening a pipe would wait for a writer for ever.
        QTest::newRow("named pipe") << "fifo" << K::NotMusic << "MP3" << false << false;
        QTest::newRow("missing, while playing")
            << "missing" << K::Missing << "不存在" << false << true;
        QTest::newRow("text named .mp3, while playing")
            << "text" << K::NotMusic << "MP3" << true << true;
    }
    // What was playing plays on; with nothing open the device is let go.
    void openFailure()
    {
        QFETCH(QString, setup);
        QFETCH(EPlayError::TKind, kind);
        QFETCH(QString, words);
        QFETCH(bool, hasDetail);
        QFETCH(bool, whilePlaying);
        TMusicFolder folder;
        QString path;
        if (setup == "missing") {
            path = folder.File(QStringLiteral("铃声.mp3"));
        } else if (setup == "folder") {
            path = folder.File(QStringLiteral("铃声.mp3"));
            QVERIFY(QDir().mkdir(path));
        } else if (setup == "unreadable") {
            path = folder.Copy(QStringLiteral("tone_3s.mp3"), QStringLiteral("铃声.mp3"));
            // Not even its owner may read it, for a test not run as root.
            QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        } else if (setup == "empty") {
            path = folder.File(QStringLiteral("铃声.mp3"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (setup == "fifo") {
            path = folder.File(QStringLiteral("铃声.mp3"));
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (setup == "text") {
            path = folder.Copy(QStringLiteral("not_music.mp3"), QStringLiteral("铃声.mp3"));
        } else if (setup == "aac" || setup == "m4a" || setup == "layer1") {
            path = folder.File(QStringLiteral("铃声.mp3"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(setup == "aac"   ? Frames("\xFF\xF1\x50\x80", 200, 50)
                       : setup == "m4a" ? QByteArray("\0\0\0\x20"
                                                     "ftypM4A ",
                                                     12) +
                                              QByteArray(4000, '\0')
                                        : Frames("\xFF\xFF\x90\x00", 104, 50));
        }

        TAudioPlayer player;
        if (whilePlaying) {
            player.SetFileName(DataFile(QStringLiteral("len_vbr_48k_mono_5s.mp3")));
            player.Open();
            player.Play();
        }
        const qint64 length = player.Length();
        player.SetFileName(path);
        std::optional<EPlayError> error;
        {
            TAsUnprivileged asNobody;
            error = OpenError(player);
        }
        QVERIFY2(error, "the file was opened");
        QCOMPARE(error->Kind(), kind);
        QCOMPARE(error->Path(), path);
        QVERIFY2(error->Reason().contains(words), qPrintable(error->Reason()));
        QCOMPARE(!error->Detail().isEmpty(), hasDetail);
        CheckMessage(*error);
        if (QTest::currentTestFailed())
            return;
        if (whilePlaying) {
            QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
            QCOMPARE(player.Length(), length);
            QVERIFY(DeviceHeld());
        } else {
            QVERIFY(!player.IsOpen());
            QVERIFY(!DeviceHeld());
        }
    }

    void noDeviceThenDevice_data()
    {
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QString>("diskFile");
        // SDL cannot start its audio part at all.
        QTest::newRow("no such driver") << QByteArray("nonexistent") << "";
        // SDL starts, the device does not open.
        QTest::newRow("device cannot open") << QByteArray("disk") << "no such folder/out.raw";
    }
    // A device that fails is tried again at the next Open, and works once
    // it is there.
    void noDeviceThenDevice()
    {
        QFETCH(QByteArray, driver);
        QFETCH(QString, diskFile);
        QTemporaryDir dir;
        TAudioPlayer player;
        player.SetFileName(DataFile(QStringLiteral("len_vbr_48k_mono_5s.mp3")));
        std::optional<EPlayError> error;
        {
            TEnvVar audioDriver("SDL_AUDIODRIVER", driver);
            TEnvVar diskOutput("SDL_DISKAUDIOFILE", (dir.path() + u'/' + diskFile).toUtf8());
            error = OpenError(player);
        }
        QVERIFY2(error, "a device was opened");
        QCOMPARE(error->Kind(), EPlayError::TKind::NoDevice);
        QVERIFY(error->Reason().contains(QStringLiteral("音频设备")));
        QVERIFY2(!error->Detail().isEmpty(), "SDL's text is missing");
        CheckMessage(*error);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!player.IsOpen());
        QVERIFY(!DeviceHeld());

        player.Open();
        player.Play();
        QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
        QTest::qWait(300);
        QVERIFY(!player.DeviceLost());
    }

    // The chosen output plays; one that cannot be opened gives way to the
    // default output, told once until the chosen one has worked again or
    // another has been chosen.
    void outputChoice()
    {
        TDiskAudio audio;
        const QString defaultOut = audio.Default();
        const QString chosenOut = audio.Output(QStringLiteral("教学楼 音箱.raw"));
        const QString missing = audio.Output(QStringLiteral("no such folder/out.raw"));
        TAudioPlayer player;
        QStringList told;
        player.OnOutputMissing = [&told](const QString &AName, const QString &AReason) {
            told << AName;
            QVERIFY2(!AReason.isEmpty(), "SDL's reason is missing");
        };
        player.SetFileName(DataFile(QStringLiteral("tone_10s.mp3")));
        struct TStep
        {
            QString Device;
            QString HeardOn;
            QStringList Told;
        };
        const QList<TStep> steps = {
            {QString(), "default", {}},
            {chosenOut, "chosen", {}},
            {missing, "default", {missing}},
            // Tried again at the next opening, not told again.
            {missing, "default", {missing}},
            {chosenOut, "chosen", {missing}},
            // Missing again after it had worked: told again.
            {missing, "default", {missing, missing}},
            {QString(), "default", {missing, missing}},
        };
        for (const TStep &step : steps) {
            player.SetOutputDevice(step.Device);
            player.Open();
            QCOMPARE(player.OnDefaultInstead(), step.Device == missing);
            player.Play();
            QTest::qWait(300);
            player.Close();
            const bool onDefault = MusicHeardIn(defaultOut);
            const bool onChosen = MusicHeardIn(chosenOut);
            QCOMPARE(onDefault == onChosen ? QStringLiteral("both or none")
                     : onDefault           ? QStringLiteral("default")
                                           : QStringLiteral("chosen"),
                     step.HeardOn);
            QCOMPARE(told, step.Told);
        }
    }

    // A new choice takes effect at once on an idle device; music that plays
    // keeps its device, and the next file goes to the new output.
    void outputChangedWhileOpen()
    {
        TDiskAudio audio;
        const QString defaultOut = audio.Default();
        const QString chosenOut = audio.Output(QStringLiteral("chosen.raw"));
        TAudioPlayer player;
        player.SetFileName(DataFile(QStringLiteral("tone_10s.mp3")));
        player.OpenDevice();
        QVERIFY(QFile::exists(defaultOut));
        player.SetOutputDevice(chosenOut);
        QVERIFY(!player.DeviceOpen());
        // Open for a plan due within seconds, its file loaded ahead: the
        // device opens again on the new output with the file still ready.
        player.Preload(player.FileName());
        QVERIFY(player.DeviceOpen());
        player.SetOutputDevice(QString());
        QVERIFY(player.DeviceOpen());
        QCOMPARE(player.PreloadedFile(), player.FileName());
        player.SetOutputDevice(chosenOut);
        QCOMPARE(player.PreloadedFile(), player.FileName());

        player.Open();
        player.Play();
        player.SetOutputDevice(QString());
        QTest::qWait(300);
        QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
        player.CloseFile();
        QVERIFY(!MusicHeardIn(defaultOut));
        player.Open();
        player.Play();
        QTest::qWait(300);
        player.Close();
        QVERIFY(MusicHeardIn(chosenOut));
        QVERIFY(MusicHeardIn(defaultOut));
    }

    void deviceLost_data()
    {
        QTest::addColumn<QString>("output");
        // The output stops taking data after a moment of music.
        QTest::addColumn<bool>("failsWhilePlaying");
        QTest::addColumn<bool>("lost");
        // SDL's disk driver takes a failed write as the device gone, as it
        // would be with a sound card unplugged.
        QTest::newRow("output fails from the start") << "/dev/full" << false << true;
        QTest::newRow("output fails while playing") << "out.raw" << true << true;
        QTest::newRow("output works") << "out.raw" << false << false;
    }
    // A device that stops is reported once music was started; the player
    // still closes and the next Open finds a working device.
    void deviceLost()
    {
        QFETCH(QString, output);
        QFETCH(bool, failsWhilePlaying);
        QFETCH(bool, lost);
        QTemporaryDir dir;
        const QString outputPath = QDir(dir.path()).filePath(output);
        TAudioPlayer player;
        player.SetFileName(DataFile(QStringLiteral("len_vbr_22k_mono_30s.mp3")));
        {
            TEnvVar audioDriver("SDL_AUDIODRIVER", "disk");
            TEnvVar diskOutput("SDL_DISKAUDIOFILE", outputPath.toUtf8());
            player.Open();
        }
        QTest::qWait(300);
        QVERIFY2(!player.DeviceLost(), "lost before anything was played");
        player.Play();
        std::optional<TFileSizeLimit> limit;
        if (failsWhilePlaying) {
            QTest::qWait(500);
            QVERIFY(!player.DeviceLost());
            limit.emplace(QFileInfo(outputPath).size() + 64 * 1024);
        }
        if (lost) {
            QTRY_VERIFY_WITH_TIMEOUT(player.DeviceLost(), 3000);
        } else {
            QTest::qWait(1000);
            QVERIFY(!player.DeviceLost());
            QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
        }
        limit.reset();
        QElapsedTimer closing;
        closing.start();
        player.Close();
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(!player.DeviceLost());
        QVERIFY(!DeviceHeld());

        player.Open();
        player.Play();
        QTest::qWait(300);
        QVERIFY(!player.DeviceLost());
        QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
    }

    void preload_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("ms");
        using K = EPlayError::TKind;
        QTest::addColumn<int>("kind");
        QTest::newRow("unchanged") << "" << qint64(3000) << -1;
        QTest::newRow("replaced by other music") << "replace" << qint64(5000) << -1;
        QTest::newRow("rewritten in place") << "rewrite" << qint64(5000) << -1;
        QTest::newRow("deleted") << "delete" << qint64(0) << int(K::Missing);
        QTest::newRow("cut to 0 bytes") << "truncate" << qint64(0) << int(K::Empty);
    }
    // A file loaded ahead is what Open plays only while it is the same,
    // unchanged file; otherwise Open reads the file as it is now.
    void preload()
    {
        QFETCH(QString, change);
        QFETCH(qint64, ms);
        QFETCH(int, kind);
        TMusicFolder folder;
        const QString path =
            folder.Copy(QStringLiteral("len_cbr_44k_stereo_3s.mp3"), QStringLiteral("铃 声.mp3"));
        TAudioPlayer player;
        player.Preload(path);
        QCOMPARE(player.PreloadedFile(), path);
        QVERIFY(player.DeviceOpen());
        QFile other(DataFile(QStringLiteral("len_vbr_48k_mono_5s.mp3")));
        QVERIFY(other.open(QIODevice::ReadOnly));
        const QByteArray otherBytes = other.readAll();
        if (change == "replace") {
            const QString fresh = folder.Copy(QStringLiteral("len_vbr_48k_mono_5s.mp3"), "x.mp3");
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(fresh, path));
        } else if (change == "rewrite" || change == "truncate") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            if (change == "rewrite")
                QCOMPARE(file.write(otherBytes), otherBytes.size());
        } else if (change == "delete") {
            QVERIFY(QFile::remove(path));
        }
        player.SetFileName(path);
        const std::optional<EPlayError> error = OpenError(player);
        if (kind >= 0) {
            QVERIFY2(error, "a changed file was played from what was loaded before");
            QCOMPARE(int(error->Kind()), kind);
            return;
        }
        QVERIFY2(!error, qPrintable(error ? error->Message() : QString()));
        QVERIFY2(qAbs(player.Length() - ms) <= 50, qPrintable(QString::number(player.Length())));
        QVERIFY(player.PreloadedFile().isEmpty());
        player.Play();
        QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
    }

    void finished_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("told");
        QTest::newRow("runs out") << "" << 1;
        QTest::newRow("file closed") << "closeFile" << 0;
        QTest::newRow("player closed") << "close" << 0;
        QTest::newRow("paused") << "pause" << 0;
        QTest::newRow("another file started") << "replace" << 0;
    }
    // The end of the music is told once when it runs out by itself, and
    // never for music that was closed, paused or replaced; the device stays
    // open until the player is closed.
    void finished()
    {
        QFETCH(QString, action);
        QFETCH(int, told);
        TAudioPlayer player;
        int finishedCount = 0;
        player.OnFinished = [&] { ++finishedCount; };
        player.SetFileName(DataFile(QStringLiteral("tone_0_5s.mp3")));
        player.Open();
        player.Play();
        if (action == "closeFile")
            player.CloseFile();
        else if (action == "close")
            player.Close();
        else if (action == "pause")
            player.Pause();
        else if (action == "replace") {
            player.SetFileName(DataFile(QStringLiteral("tone_10s.mp3")));
            player.Open();
            player.Play();
        }
        QTest::qWait(1500);
        QCOMPARE(finishedCount, told);
        QCOMPARE(player.DeviceOpen(), action != "close");
        QCOMPARE(DeviceHeld(), action != "close");
        player.Close();
        QVERIFY(!DeviceHeld());
    }

    // The stream decides, not the name: MP3 frames after an ID3 tag or in a
    // WAVE file, and Layer II, are MPEG audio; AAC, M4A, Layer I, PCM in a
    // WAVE file and text are not.
    void mpegStreams_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("mpeg");
        const auto data = [](const char *AName) {
            QFile file(DataFile(QString::fromLatin1(AName)));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        for (const char *name :
             {"tone_0_5s.mp3", "tone_3s.mp3", "len_cbr_22k_mono_3s.mp3", "len_vbr_48k_mono_5s.mp3",
              "len_vbr_nohdr_44k_10s.mp3", "len_id3_big_44k_3s.mp3"})
            QTest::newRow(name) << data(name) << true;
        // MPEG-1 Layer II, 128 kbit/s at 44.1 kHz: 417 bytes a frame.
        QTest::newRow("Layer II") << Frames("\xFF\xFD\x80\x00", 417, 20) << true;
        QTest::newRow("one frame only") << Frames("\xFF\xFD\x80\x00", 417, 1) << false;
        QTest::newRow("Layer I") << Frames("\xFF\xFF\x90\x00", 104, 20) << false;
        QTest::newRow("ADTS AAC") << Frames("\xFF\xF1\x50\x80", 200, 20) << false;
        QTest::newRow("M4A") << QByteArray("\0\0\0\x20"
                                           "ftypM4A ",
                                           12) +
                                    QByteArray(4000, '\x11')
                             << false;
        const auto wave = [](quint16 AFormat, const QByteArray &AData) {
            QByteArray fmt(16, '\0');
            qToLittleEndian<quint16>(AFormat, fmt.data());
            QByteArray out = "RIFF" + QByteArray(4, '\0') + "WAVE" + "fmt " +
                             QByteArray("\x10\0\0\0", 4) + fmt + "data" + QByteArray(4, '\0') +
                             AData;
            qToLittleEndian<quint32>(quint32(AData.size()), out.data() + 40);
            return out;
        };
        QTest::newRow("MP3 in WAVE") << wave(0x0055, data("tone_3s.mp3")) << true;
        QTest::newRow("PCM in WAVE") << wave(0x0001, data("tone_3s.mp3")) << false;
        QTest::newRow("text") << data("not_music.mp3") << false;
    }
    void mpegStreams()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, mpeg);
        TMusicFolder folder;
        const QString path = folder.File(QStringLiteral("音乐.mp3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        QCOMPARE(FileIsMpegAudio(path), mpeg);
    }

    void fileChangedWhilePlaying_data()
    {
        QTest::addColumn<QString>("change");
        // Playing: the file the player reads stays on disk until it is
        // closed. Stopped: the music ends where its data ends.
        QTest::addColumn<TAudioPlayer::TMode>("mode");
        QTest::addColumn<EPlayError::TKind>("kindAfter");
        using K = EPlayError::TKind;
        using M = TAudioPlayer::TMode;
        QTest::newRow("deleted") << "delete" << M::Playing << K::Missing;
        QTest::newRow("replaced by garbage") << "replace" << M::Playing << K::NotMusic;
        QTest::newRow("overwritten with garbage") << "overwrite" << M::Stopped << K::NotMusic;
        QTest::newRow("cut to 0 bytes") << "truncate" << M::Stopped << K::Empty;
    }
    // Neither crashes nor hangs the player: it plays on or ends, the length
    // stays the one counted at Open, and the next Open says what became of
    // the file.
    void fileChangedWhilePlaying()
    {
        QFETCH(QString, change);
        QFETCH(TAudioPlayer::TMode, mode);
        QFETCH(EPlayError::TKind, kindAfter);
        TMusicFolder folder;
        const QString path =
            folder.Copy(QStringLiteral("len_vbr_22k_mono_30s.mp3"), QStringLiteral("铃声.mp3"));
        // Garbage that holds no MP3 frame sync (no 0xFF byte), so no
        // decoder finds music in it.
        QByteArray garbage(40000, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char &c : garbage)
            c = char(random.bounded(0xFF));

        TAudioPlayer player;
        player.SetFileName(path);
        player.Open();
        const qint64 length = player.Length();
        player.Play();
        QTest::qWait(500);
        if (change == "delete" || change == "replace")
            QVERIFY(QFile::remove(path));
        if (change != "delete") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            if (change != "truncate")
                QCOMPARE(file.write(garbage), garbage.size());
        }
        // What is still read ahead may play for a few seconds.
        if (mode == TAudioPlayer::TMode::Stopped) {
            QTRY_COMPARE_WITH_TIMEOUT(player.Mode(), mode, 6000);
        } else {
            QTest::qWait(1500);
            QCOMPARE(player.Mode(), mode);
        }
        QCOMPARE(player.Length(), length);
        QElapsedTimer closing;
        closing.start();
        player.Close();
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));

        const std::optional<EPlayError> error = OpenError(player);
        QVERIFY2(error, "the changed file was opened");
        QCOMPARE(error->Kind(), kindAfter);
        QVERIFY(!DeviceHeld());
    }
};

QTEST_GUILESS_MAIN(TestAudioPlayer)
#include "tst_AudioPlayer.moc"
