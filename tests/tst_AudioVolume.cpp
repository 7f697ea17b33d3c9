// The channel volumes measured on real output: SDL's disk driver writes the
// mixed stream as raw 16-bit stereo PCM, and the two channels of a tone that
// is the same on both are compared.
#include "platform/AudioPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {
QString gOutput;

struct TLevels
{
    double Left = 0;
    double Right = 0;
};

// RMS of each channel over the second half of the written stream.
TLevels Measure()
{
    QFile file(gOutput);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype frames = bytes.size() / 4;
    double left = 0, right = 0;
    qsizetype counted = 0;
    for (qsizetype i = frames / 2; i < frames; ++i, ++counted) {
        left += double(samples[2 * i]) * samples[2 * i];
        right += double(samples[2 * i + 1]) * samples[2 * i + 1];
    }
    if (counted == 0)
        return {};
    return {std::sqrt(left / double(counted)), std::sqrt(right / double(counted))};
}
// RMS of both channels in consecutive windows of AMs milliseconds of the
// written stream (44,100 frames a second).
QList<double> WindowLevels(int AMs)
{
    QFile file(gOutput);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qsizetype frames = bytes.size() / 4;
    const qsizetype window = 44100 * AMs / 1000;
    QList<double> levels;
    for (qsizetype start = 0; start + window <= frames; start += window) {
        double sum = 0;
        for (qsizetype i = start; i < start + window; ++i)
            sum += (double(samples[2 * i]) * samples[2 * i] +
                    double(samples[2 * i + 1]) * samples[2 * i + 1]) /
                   2;
        levels << std::sqrt(sum / double(window));
    }
    return levels;
}
} // namespace

class TestAudioVolume : public QObject
{
    Q_OBJECT
private slots:
    void channelGains_data()
    {
        QTest::addColumn<quint32>("volume");
        QTest::addColumn<bool>("setWhilePlaying");
        QTest::addColumn<double>("leftGain");
        QTest::addColumn<double>("rightGain");
        QTest::newRow("full") << quint32(0xFFFFFFFF) << false << 1.0 << 1.0;
        QTest::newRow("left at 128") << quint32(0xFFFF8000) << false << 0.5 << 1.0;
        QTest::newRow("right at 128") << quint32(0x8000FFFF) << false << 1.0 << 0.5;
        QTest::newRow("right silent") << quint32(0x0000FFFF) << false << 1.0 << 0.0;
        QTest::newRow("left at 64 while playing") << quint32(0xFFFF4000) << true << 0.25 << 1.0;
    }
    void channelGains()
    {
        QFETCH(quint32, volume);
        QFETCH(bool, setWhilePlaying);
        QFETCH(double, leftGain);
        QFETCH(double, rightGain);
        // The level of the tone at full volume.
        constexpr double cFullLevel = 12000.0 / std::sqrt(2.0);

        TAudioPlayer player;
        player.WaveOutSetVolume(setWhilePlaying ? 0xFFFFFFFFu : volume);
        player.SetFileName(QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3"));
        player.Open();
        player.Play();
        if (setWhilePlaying) {
            QTest::qWait(100);
            player.WaveOutSetVolume(volume);
        }
        QTest::qWait(800);
        player.Close();
        const TLevels levels = Measure();
        QVERIFY2(levels.Left > 0 || levels.Right > 0, "no output was written");
        const double full = std::max(levels.Left / std::max(leftGain, 1e-9),
                                     levels.Right / std::max(rightGain, 1e-9));
        QVERIFY2(std::abs(full - cFullLevel) < cFullLevel * 0.15,
                 qPrintable(QStringLiteral("full level %1").arg(full)));
        QVERIFY2(std::abs(levels.Left - leftGain * cFullLevel) < cFullLevel * 0.06,
                 qPrintable(QStringLiteral("left %1").arg(levels.Left)));
        QVERIFY2(std::abs(levels.Right - rightGain * cFullLevel) < cFullLevel * 0.06,
                 qPrintable(QStringLiteral("right %1").arg(levels.Right)));
        QCOMPARE(player.WaveOutGetVolume(), volume);
    }

    // A fade-out lowers the music gradually over the time asked and ends it
    // as if it had run out.
    void fadeOut()
    {
        QFile::remove(gOutput);
        TAudioPlayer player;
        player.WaveOutSetVolume(0xFFFFFFFFu);
        bool finished = false;
        player.OnFinished = [&] { finished = true; };
        player.SetFileName(QStringLiteral(TPM_TEST_DATA_DIR "/tone_10s.mp3"));
        player.Open();
        player.Play();
        QTest::qWait(600);
        player.FadeOut(1000);
        QVERIFY(player.Fading());
        QTRY_VERIFY_WITH_TIMEOUT(finished, 4000);
        QTest::qWait(300);
        player.Close();
        const QList<double> levels = WindowLevels(50);
        QVERIFY(levels.size() > 20);
        const double full = *std::max_element(levels.begin(), levels.end());
        QVERIFY2(full > 5000, qPrintable(QString::number(full)));
        // From the first window below 95 % of the full level to the first
        // below 2 %: about the second asked for, passing through the levels
        // between rather than dropping at once.
        qsizetype fadeStart = -1, fadeEnd = -1, between = 0;
        for (qsizetype i = 4; i < levels.size(); ++i) {
            if (fadeStart < 0 && levels[i] < 0.95 * full)
                fadeStart = i;
            if (fadeStart >= 0 && fadeEnd < 0 && levels[i] < 0.02 * full)
                fadeEnd = i;
            if (fadeStart >= 0 && fadeEnd < 0 && levels[i] > 0.2 * full && levels[i] < 0.8 * full)
                ++between;
        }
        QVERIFY(fadeStart > 0 && fadeEnd > fadeStart);
        const qsizetype fadeMs = (fadeEnd - fadeStart) * 50;
        QVERIFY2(fadeMs >= 700 && fadeMs <= 1300, qPrintable(QString::number(fadeMs)));
        QVERIFY2(between >= 6, qPrintable(QString::number(between)));
        for (qsizetype i = fadeEnd; i < levels.size(); ++i)
            QVERIFY(levels[i] < 0.02 * full);
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    gOutput = dir.path() + QStringLiteral("/output.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", gOutput.toUtf8());
    QCoreApplication app(argc, argv);
    TestAudioVolume test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_AudioVolume.moc"
