// Playing through a network audio server: the real snapserver and
// snapclients on loopback, each client writing what its loudspeaker would
// play; the engine runs on its real timers and the system clock, and what
// is measured is when each plan's first sample left each client.
#include "tests/Controls.h"
#include "tests/LiveEngine.h"

#include "core/SnapcastConfig.h"
#include "gui/MyHelper.h"
#include "gui/ufrmBuildings.h"
#include "gui/ufrmMain.h"
#include "platform/SnapcastStream.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

// Every building in AOffsets heard the plan within 15 ms of its second, and
// all within 5 ms of each other.
bool OnTheSecond(const QList<double> &AOffsets, QString *AWhy)
{
    const auto [lo, hi] = std::minmax_element(AOffsets.begin(), AOffsets.end());
    QStringList shown;
    for (const double offset : AOffsets)
        shown << QString::number(offset, 'f', 1);
    *AWhy = shown.join(QStringLiteral(" ms, ")) + QStringLiteral(" ms");
    return qAbs(*lo) <= 15 && qAbs(*hi) <= 15 && *hi - *lo <= 5;
}

template <typename TPredicate> bool WaitFor(TPredicate APredicate, int AMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!APredicate()) {
        if (waited.elapsed() > AMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The players connected to the server again within AMs. One not back after
// half of it is started again, as a keeper would: how soon snapclient tries
// again on its own (now and then several seconds, on a busy machine) is not
// what these tests are about.
bool PlayersBack(TSnapcastRig &ARig, const QList<int> &APlayers, int AMs)
{
    const auto back = [&] {
        return std::all_of(APlayers.begin(), APlayers.end(),
                           [&](int APlayer) { return ARig.ClientConnected(APlayer); });
    };
    if (WaitFor(back, AMs / 2))
        return true;
    for (const int player : APlayers)
        if (!ARig.ClientConnected(player)) {
            qWarning("building%d was not back after %d ms: started again", player, AMs / 2);
            ARig.StopClient(player);
            QString error;
            if (!ARig.StartClient(player, &error))
                return false;
        }
    return WaitFor(back, AMs / 2);
}

} // namespace

class TestSnapcast : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        if (!TSnapcastRig::Available())
            QSKIP("snapserver and snapclient are not installed (scripts/install-deps.sh)");
    }

    // Every plan is heard on its second in every building, all together,
    // whatever the server's buffer (a quarter of it is not the few ms a
    // guess at the delay would be off by), and half-second bells a second
    // apart, each queued while the one before is still to be heard.
    void onTheSecondInEveryBuilding_data()
    {
        QTest::addColumn<int>("buffer");
        QTest::addColumn<int>("spacing");
        QTest::newRow("1000 ms") << 1000 << 3;
        QTest::newRow("300 ms") << 300 << 3;
        QTest::newRow("1000 ms, a second apart") << 1000 << 1;
    }
    void onTheSecondInEveryBuilding()
    {
        QFETCH(int, buffer);
        QFETCH(int, spacing);
        TSnapcastRig rig(buffer);
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(rig.StartClient(c, &error), qPrintable(error));
        TLiveEngine engine(rig);
        const QList<QDateTime> due = DueSeconds(4, 5, spacing);
        engine.AddPlans(due);
        engine.Run();
        WaitUntil(due.last().addSecs(3));
        for (const QDateTime &d : due) {
            QString why;
            QVERIFY2(OnTheSecond(HeardBy(rig, {1, 2, 3}, d), &why), qPrintable(why));
        }
        // Nothing reached the local output.
        QCOMPARE(engine.CardOnsets(), QList<double>());
        // The log says where each was heard, and that each was heard whole
        // (half a second reads as a second).
        for (const QString &place : engine.HeardAt())
            QCOMPARE(place, QStringLiteral("网络广播：building1、building2、building3"));
        const QHash<QString, QString> played = engine.PlayedFor();
        QCOMPARE(played.size(), due.size());
        for (const QString &time : played)
            QCOMPARE(time, QStringLiteral("00:00:01"));
    }

    // A building switched off between two plans is shown and said at once,
    // once; the next plan rings in the others, on time, and the log leaves
    // it out; switched on again, it rings with the rest.
    void buildingDropsAndReturns()
    {
        TSnapcastRig rig(1000);
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        for (int c = 1; c <= 3; ++c)
            QVERIFY2(rig.StartClient(c, &error), qPrintable(error));
        TLiveEngine engine(rig);
        QSignalSpy lost(&engine.Control, &TSnapcastControl::BuildingLost);
        QVERIFY(WaitFor([&] { return engine.Control.Buildings().size() == 3; }, 5000));
        const QList<QDateTime> due = DueSeconds(3, 5, 6);
        engine.AddPlans(due);
        engine.Run();
        WaitUntil(due[0].addSecs(2));
        rig.StopClient(2);
        QElapsedTimer shown;
        shown.start();
        const auto building2 = [&] {
            for (const TBuilding &b : engine.Control.Buildings())
                if (b.Id == QStringLiteral("building2"))
                    return b;
            return TBuilding{};
        };
        QVERIFY(WaitFor([&] { return !building2().Connected; }, 2000));
        QVERIFY2(shown.elapsed() < 1000, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost[0][0].toString(), QStringLiteral("building2"));
        WaitUntil(due[1].addSecs(2));
        QVERIFY2(rig.StartClient(2, &error), qPrintable(error));
        QVERIFY(WaitFor([&] { return building2().Connected; }, 3000));
        WaitUntil(due[2].addSecs(2));

        QString why;
        QVERIFY2(OnTheSecond(HeardBy(rig, {1, 2, 3}, due[0]), &why), qPrintable(why));
        QVERIFY2(OnTheSecond(HeardBy(rig, {1, 3}, due[1]), &why), qPrintable(why));
        QVERIFY2(qAbs(HeardBy(rig, {2}, due[1])[0]) > 500, "a building switched off rang");
        QVERIFY2(OnTheSecond(HeardBy(rig, {1, 2, 3}, due[2]), &why), qPrintable(why));
        QCOMPARE(lost.size(), 1);
        const QHash<QString, QString> heard = engine.HeardAt();
        QCOMPARE(heard.value("bell 1"),
                 QStringLiteral("网络广播：building1、building2、building3"));
        QCOMPARE(heard.value("bell 2"), QStringLiteral("网络广播：building1、building3"));
        QCOMPARE(heard.value("bell 3"),
                 QStringLiteral("网络广播：building1、building2、building3"));
    }

    // The server stopped before a due second: the plan rings on this
    // computer on time and is logged so; the server back, the next plan
    // rings in every building again. Stopped in the last second, the plan's
    // music has already gone to the server, a second ahead: it must not be
    // heard here that much early.
    void serverAwayAndBack_data()
    {
        QTest::addColumn<int>("stopBeforeMs");
        QTest::addColumn<QString>("music");
        QTest::addColumn<int>("lengthMs");
        const QString bell = QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3");
        // Bells longer than the lead: still playing when the server goes.
        QTest::newRow("seconds before") << 3000 << bell << 3000;
        QTest::newRow("in the last second") << 500 << bell << 3000;
        // A bell shorter than the lead has gone to the server whole before
        // its second.
        QTest::newRow("short bell, in the last second")
            << 500 << QStringLiteral(TPM_TEST_DATA_DIR "/tone_0_5s.mp3") << 500;
    }
    void serverAwayAndBack()
    {
        QFETCH(int, stopBeforeMs);
        QFETCH(QString, music);
        QFETCH(int, lengthMs);
        TSnapcastRig rig(1000);
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        for (int c = 1; c <= 2; ++c)
            QVERIFY2(rig.StartClient(c, &error), qPrintable(error));
        TLiveEngine engine(rig);
        QList<bool> told;
        engine.Playback.OnNetworkChanged = [&](bool AUp, const QString &) { told << AUp; };
        const QList<QDateTime> due = DueSeconds(3, 5, 12);
        engine.AddPlans(due, music);
        engine.Run();
        WaitUntil(due[1].addMSecs(-stopBeforeMs));
        rig.StopServer();
        WaitUntil(due[1].addSecs(2));
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        QVERIFY(PlayersBack(rig, {1, 2}, 5000));
        // Each plan ends when the buildings have heard all of it.
        WaitUntil(due[2].addMSecs(lengthMs + 1000));

        QString why;
        QVERIFY2(OnTheSecond(HeardBy(rig, {1, 2}, due[0]), &why), qPrintable(why));
        QVERIFY2(OnTheSecond(HeardBy(rig, {1, 2}, due[2]), &why), qPrintable(why));
        // The card: silent for the first and last, the second on time.
        const QList<double> card = engine.CardOnsets();
        QCOMPARE(card.size(), 1);
        const double local = card[0] - double(due[1].toMSecsSinceEpoch());
        QVERIFY2(local > -15 && local < 100, qPrintable(QString::number(local)));
        // From its start: none of it went to the server unheard.
        QVERIFY2(engine.CardSoundMs() > lengthMs - 50,
                 qPrintable(QString::number(engine.CardSoundMs())));
        const QHash<QString, QString> heard = engine.HeardAt();
        QCOMPARE(heard.value("bell 1"), QStringLiteral("网络广播：building1、building2"));
        QCOMPARE(heard.value("bell 2"), QStringLiteral("本机"));
        QCOMPARE(heard.value("bell 3"), QStringLiteral("网络广播：building1、building2"));
        // Lost once, back once.
        QCOMPARE(told, (QList<bool>{true, false, true}));
    }

    // A bell gone to the server whole, while the buildings are still to
    // hear it: play and pause are off, and pressed all the same they
    // neither play it again nor hold its plan up.
    void buttonsWhileBuildingsHear()
    {
        TSnapcastRig rig(1000);
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        QVERIFY2(rig.StartClient(1, &error), qPrintable(error));
        TLiveEngine engine(rig);
        const QList<QDateTime> due = DueSeconds(1, 4, 1);
        engine.AddPlans(due);
        engine.Run();
        WaitUntil(due[0].addMSecs(-300));
        QVERIFY(engine.Playback.PlayingRow() >= 0);
        QVERIFY(!engine.Playback.PlayEnabled());
        QVERIFY(!engine.Playback.PauseEnabled());
        engine.Playback.btnPlayClick(2);
        engine.Playback.btnPlayClick(1);
        WaitUntil(due[0].addSecs(3));
        QVERIFY(engine.Playback.PlayingRow() < 0);
        const double at = double(due[0].toMSecsSinceEpoch());
        int heard = 0;
        for (const double onset : rig.Onsets(1))
            heard += onset > at - 1000 && onset < at + 2500;
        QCOMPARE(heard, 1);
        QCOMPARE(engine.PlayedFor().value("bell 1"), QStringLiteral("00:00:01"));
        QCOMPARE(engine.HeardAt().value("bell 1"), QStringLiteral("网络广播：building1"));
    }

    // The buildings' window: what the server lists, changed on the server
    // from here, and a player switched off shown as it happens.
    void buildingsWindow()
    {
        TSnapcastRig rig(1000);
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        for (int c = 1; c <= 2; ++c)
            QVERIFY2(rig.StartClient(c, &error), qPrintable(error));
        TSnapcastControl control;
        control.Configure(QStringLiteral("127.0.0.1"), rig.ControlPort);
        TfrmBuildings window(control);
        window.show();
        QTableWidget *list = window.List();
        QTRY_COMPARE(list->rowCount(), 2);
        // The program's source as the server describes it.
        control.WatchSource(rig.SourcePort);
        QCOMPARE(control.SourceCodec(), QString());
        control.Configure(QString(), 0);
        control.Configure(QStringLiteral("127.0.0.1"), rig.ControlPort);
        QTRY_COMPARE(control.SourceCodec(), QStringLiteral("pcm"));
        QCOMPARE(control.SourceChunkMs(), 20);
        QTRY_COMPARE(list->rowCount(), 2);
        QVERIFY(window.Summary()->text().contains("2 个在线"));
        const auto rowOf = [&](const QString &AId) {
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->item(r, TfrmBuildings::ColName)->data(Qt::UserRole) == AId)
                    return r;
            return -1;
        };
        const int row = rowOf("building1");
        QVERIFY(row >= 0);
        // A name typed in the list is the server's.
        list->item(row, TfrmBuildings::ColName)->setText(QStringLiteral("教学楼 A"));
        const auto serverClient = [&](const QString &AId) {
            const QJsonObject status = rig.Call("Server.GetStatus");
            for (const QJsonValue g : status["server"].toObject()["groups"].toArray())
                for (const QJsonValue c : g.toObject()["clients"].toArray())
                    if (c.toObject()["id"].toString() == AId)
                        return c.toObject();
            return QJsonObject();
        };
        QTRY_COMPARE(serverClient("building1")["config"].toObject()["name"].toString(),
                     QStringLiteral("教学楼 A"));
        // A name the rules refuse stays off the server, with the reason.
        list->item(row, TfrmBuildings::ColName)->setText(QStringLiteral(" "));
        QVERIFY(window.Message()->text().contains("不能为空"));
        QTRY_COMPARE(list->item(row, TfrmBuildings::ColName)->text(), QStringLiteral("教学楼 A"));
        QCOMPARE(serverClient("building1")["config"].toObject()["name"].toString(),
                 QStringLiteral("教学楼 A"));
        // Volume and mute.
        auto *volume = qobject_cast<QSpinBox *>(list->cellWidget(row, TfrmBuildings::ColVolume));
        volume->setValue(40);
        QTRY_COMPARE(
            serverClient("building1")["config"].toObject()["volume"].toObject()["percent"].toInt(),
            40);
        qobject_cast<QCheckBox *>(list->cellWidget(row, TfrmBuildings::ColMuted))->setChecked(true);
        QTRY_VERIFY(
            serverClient("building1")["config"].toObject()["volume"].toObject()["muted"].toBool());
        // Changed by someone else on the server: the window follows.
        rig.Call("Client.SetLatency", {{"id", "building2"}, {"latency", 25}});
        QTRY_COMPARE(list->item(rowOf("building2"), TfrmBuildings::ColLatency)->text(),
                     QStringLiteral("25"));
        // Switched off: shown within a second, from the server's word.
        rig.StopClient(2);
        QElapsedTimer shown;
        shown.start();
        QTRY_COMPARE(list->item(rowOf("building2"), TfrmBuildings::ColState)->text(),
                     cBuildingsOffline);
        QVERIFY2(shown.elapsed() < 1000, qPrintable(QString::number(shown.elapsed())));
        QVERIFY(window.Summary()->text().contains("1 个在线"));
        // The server gone: said in the window, nothing waits.
        rig.StopServer();
        QTRY_VERIFY(window.Summary()->text().startsWith("连接不上网络广播服务器"));
    }

    // The window says the server is away once, not at every try, and puts
    // its return on top of that box; nothing waits for anyone.
    void serverAwaySaidOnce()
    {
        TSnapcastRig rig(1000);
        TProgramFolder folder;
        folder.WriteConfig(rig.ProgramConfig());
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        TAudioPlayer &player = frm.Playback()->Player();
        QVERIFY(player.NetworkStream());
        const auto noticeText = [] {
            QStringList texts;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    texts << box->text() + box->detailedText();
            return texts.join('|');
        };
        // Three tries while the server is away (the device opened for a plan
        // each time): one notice.
        for (int round = 0; round < 3; ++round) {
            player.OpenDevice();
            QVERIFY(WaitFor(
                [&] { return player.NetworkStream()->State() == TSnapcastStream::TState::Failed; },
                3000));
            QTest::qWait(100);
            player.Close();
        }
        QVERIFY(OpenNoticeKinds().contains(cNoticeNetwork));
        QCOMPARE(noticeText().count("连接不上网络广播服务器 127.0.0.1"), 1);
        // Back: the box says so on top.
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        player.OpenDevice();
        QVERIFY(WaitFor(
            [&] { return player.NetworkStream()->State() == TSnapcastStream::TState::Streaming; },
            5000));
        QTRY_VERIFY(noticeText().contains("网络广播服务器 127.0.0.1 已恢复"));
        player.Close();
    }

    // A server that encodes the program's source in blocks is said once; the
    // chunk size it reads with is the stream's.
    void codecAndChunkFromTheServer()
    {
        TSnapcastRig rig(1000);
        rig.Codec = QStringLiteral("flac");
        rig.ChunkMs = 40;
        QString error;
        QVERIFY2(rig.StartServer(&error), qPrintable(error));
        TProgramFolder folder;
        folder.WriteConfig(rig.ProgramConfig());
        TfrmMain frm(folder.Context());
        QVERIFY(ShowLoaded(frm));
        TSnapcastStream *stream = frm.Playback()->Player().NetworkStream();
        QVERIFY(stream);
        QTRY_COMPARE(stream->LeadMs(), 1000 - 40 + TSnapcastStream::cAheadMs + 60);
        QTRY_VERIFY(OpenNoticeKinds().contains(cNoticeNetwork));
        QStringList texts;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                texts << box->text() + box->detailedText();
        QCOMPARE(texts.join('|').count("用的编码是 flac"), 1);
    }

    // The [Snapcast] section as a keeper may write it by hand: every value
    // checked, a fault named and the local output kept.
    void settingsFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("buffer");
        QTest::addColumn<QString>("problem");
        QTest::newRow("none") << QByteArray() << false << "127.0.0.1" << 1000 << "";
        QTest::newRow("as documented")
            << QByteArray("[Snapcast]\nEnabled=1\nHost=192.168.1.10\nSourcePort=4953\n"
                          "ControlPort=1705\nBufferMs=1000\n")
            << true << "192.168.1.10" << 1000 << "";
        QTest::newRow("defaults") << QByteArray("[Snapcast]\nEnabled=1\n") << true << "127.0.0.1"
                                  << 1000 << "";
        QTest::newRow("off") << QByteArray("[Snapcast]\nEnabled=0\nHost=bell\n") << false
                             << "127.0.0.1" << 1000 << "";
        QTest::newRow("letter case, blanks")
            << QByteArray("[snapcast]\nenabled = 1\nhost = bell-server.local\nbufferms=300\n")
            << true << "bell-server.local" << 300 << "";
        QTest::newRow("enabled yes") << QByteArray("[Snapcast]\nEnabled=yes\n") << false
                                     << "127.0.0.1" << 1000 << "Enabled 只能是 1 或 0";
        QTest::newRow("port too big")
            << QByteArray("[Snapcast]\nEnabled=1\nSourcePort=70000\n") << false << "127.0.0.1"
            << 1000 << "SourcePort 须是1 至 65535 的整数";
        QTest::newRow("port not a number")
            << QByteArray("[Snapcast]\nEnabled=1\nControlPort=17o5\n") << false << "127.0.0.1"
            << 1000 << "ControlPort 须是";
        QTest::newRow("same ports") << QByteArray("[Snapcast]\nEnabled=1\nSourcePort=1705\n")
                                    << false << "127.0.0.1" << 1000 << "不能相同";
        QTest::newRow("buffer too small")
            << QByteArray("[Snapcast]\nEnabled=1\nBufferMs=5\n") << false << "127.0.0.1" << 1000
            << "BufferMs 须是20 至 10000";
        QTest::newRow("host with a command")
            << QByteArray("[Snapcast]\nEnabled=1\nHost=bell;reboot\n") << false << "127.0.0.1"
            << 1000 << "不是有效的主机名";
        QTest::newRow("host with a path")
            << QByteArray("[Snapcast]\nEnabled=1\nHost=tcp://bell/x\n") << false << "127.0.0.1"
            << 1000 << "不是有效的主机名";
    }
    void settingsFromTheFile()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, enabled);
        QFETCH(QString, host);
        QFETCH(int, buffer);
        QFETCH(QString, problem);
        TProgramFolder folder;
        folder.WriteConfig("[Main]\nAudioDevice=\n" + section);
        QString said;
        const TSnapcastSettings settings = ReadSnapcastSettings(folder.ConfigFile(), &said);
        QCOMPARE(settings.Enabled, enabled);
        QCOMPARE(settings.Host, host);
        QCOMPARE(settings.BufferMs, buffer);
        if (problem.isEmpty())
            QCOMPARE(said, QString());
        else
            QVERIFY2(said.contains(problem), qPrintable(said));
        // What the settings window writes reads back the same.
        if (enabled) {
            QVERIFY(WriteSnapcastSettings(settings, folder.ConfigFile()));
            QString again;
            QCOMPARE(ReadSnapcastSettings(folder.ConfigFile(), &again), settings);
            QCOMPARE(again, QString());
        }
    }
};

QTEST_MAIN(TestSnapcast)
#include "tst_Snapcast.moc"
