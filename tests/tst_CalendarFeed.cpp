// The calendar the school follows, served by a web server the test starts
// on the loopback address, or read from a local file: what is stored, what
// is said, and how often.
#include "core/DataStore.h"
#include "core/IniHelper.h"
#include "gui/CalendarFeed.h"
#include "gui/MyHelper.h"
#include "gui/TApplication.h"
#include "gui/ufrmMain.h"
#include "platform/Clock.h"
#include "tests/Controls.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

const QByteArray cCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nTIMEZONE-ID:Asia/Shanghai\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:国庆节\r\nDTSTART;VALUE=DATE:20251001\r\n"
    "DTEND;VALUE=DATE:20251009\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:国庆节（班）\r\nDTSTART;VALUE=DATE:20250928\r\nEND:VEVENT\r\n"
    "END:VCALENDAR\r\n";

// A web server on the loopback address that answers every request with
// one calendar, and counts them.
class TCalendarServer : public QObject
{
public:
    QByteArray Body = cCalendar;
    int Requests = 0;

    TCalendarServer()
    {
        if (!FServer.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++Requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/calendar\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(Body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + Body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/holidays/cn.ics").arg(FServer.serverPort());
    }

private:
    QTcpServer FServer;
};

// A port nothing listens on.
QString ClosedUrl()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/cn.ics").arg(server.serverPort());
}

// The texts of the calendar notices on the screen.
QString CalendarNotices()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget);
            box && box->isVisible() && box->windowTitle() == QStringLiteral("日历订阅"))
            texts << box->text() + box->detailedText();
    return texts.join('\n');
}

struct TWindow
{
    TProgramFolder Folder;
    TFixedClock Clock{QDateTime(QDate(2025, 6, 1), QTime(7, 0, 0))};
    // No box is answered: the feed's notices must not wait for anybody.
    std::unique_ptr<TfrmMain> Form;

    explicit TWindow(const QString &AUrl)
    {
        Folder.WriteConfig(("[Calendar]\r\nUrl=" + AUrl + "\r\n").toUtf8());
        Store();
        Form = std::make_unique<TfrmMain>(Folder.Context(Clock));
        if (!ShowLoaded(*Form))
            qFatal("the main window did not load its lists");
    }
    ~TWindow()
    {
        Form.reset();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
    }
};

} // namespace

class TestCalendarFeed : public QObject
{
    Q_OBJECT
private slots:
    // Read at start: new entries stored at once and said once, with the
    // make-up day whose weekday was guessed; read again the next day only,
    // adding nothing and saying nothing.
    void followsAWebCalendar()
    {
        TCalendarServer server;
        TWindow w(server.Url());
        QTRY_COMPARE_WITH_TIMEOUT(StoredCalendar().size(), 2, 10000);
        QCOMPARE(StoredCalendar(),
                 (QStringList{"H 国庆节 2025-10-01 2025-10-08", "W 国庆节（班） 2025-09-28 周一"}));
        QTRY_VERIFY(CalendarNotices().contains("添加了 2 项"));
        QVERIFY2(CalendarNotices().contains("已按周一：2025-09-28"), qPrintable(CalendarNotices()));
        QCOMPARE(w.Form->Adapter("vstHoliday")->RowCount(), 1);
        QCOMPARE(w.Form->Adapter("vstWorkday")->RowCount(), 1);
        QCOMPARE(server.Requests, 1);

        w.Form->CalendarFeed()->Check();
        QTest::qWait(200);
        QCOMPARE(server.Requests, 1);

        w.Clock.SetNow(QDateTime(QDate(2025, 6, 2), QTime(7, 0, 0)));
        const QString said = CalendarNotices();
        w.Form->CalendarFeed()->Check();
        QTRY_COMPARE(server.Requests, 2);
        QTRY_VERIFY(!w.Form->CalendarFeed()->Busy());
        QCOMPARE(StoredCalendar().size(), 2);
        QCOMPARE(CalendarNotices(), said);
    }

    // Next year's calendar, published with this year's days in it: only the
    // new ones are added, following the weekday chosen before for a date.
    void nextYearArrives()
    {
        TCalendarServer server;
        TWindow w(server.Url());
        QTRY_COMPARE_WITH_TIMEOUT(StoredCalendar().size(), 2, 10000);
        QVERIFY(IniWriteString("CalendarWeekdays", "2026-10-10", "周五", w.Folder.ConfigFile()));
        server.Body = QByteArray(cCalendar).replace(
            "END:VCALENDAR",
            "BEGIN:VEVENT\r\nSUMMARY:国庆节（班）\r\nDTSTART;VALUE=DATE:20261010\r\n"
            "END:VEVENT\r\nEND:VCALENDAR");
        w.Clock.SetNow(QDateTime(QDate(2025, 6, 2), QTime(7, 0, 0)));
        w.Form->CalendarFeed()->Check();
        QTRY_COMPARE(StoredCalendar().size(), 3);
        QVERIFY(StoredCalendar().contains("W 国庆节（班） 2026-10-10 周五"));
        QTRY_VERIFY(CalendarNotices().contains("添加了 1 项"));
    }

    // An address that cannot be reached changes nothing and is said once a
    // day, however often it is tried.
    void unreachableSaidOnceADay()
    {
        TWindow w(ClosedUrl());
        TCalendarFeed *feed = w.Form->CalendarFeed();
        // Every word the feed says, still shown as the window shows it.
        QStringList said;
        const auto show = feed->OnNotice;
        feed->OnNotice = [&said, show](const QString &AText) {
            said << AText;
            show(AText);
        };
        QTRY_VERIFY_WITH_TIMEOUT(CalendarNotices().contains("无法读取订阅的日历"), 10000);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains("Connection refused") || said[0].contains("拒绝"),
                 qPrintable(said[0]));
        for (int i = 0; i < 3; ++i) {
            feed->Check();
            QTRY_VERIFY(!feed->Busy());
        }
        QTest::qWait(100);
        QCOMPARE(said.size(), 1);
        QVERIFY(StoredCalendar().isEmpty());

        w.Clock.SetNow(QDateTime(QDate(2025, 6, 2), QTime(7, 0, 0)));
        feed->Check();
        QTRY_COMPARE(said.size(), 2);
        QTRY_VERIFY(!feed->Busy());
        feed->Check();
        QTRY_VERIFY(!feed->Busy());
        QCOMPARE(said.size(), 2);
    }

    // A server that takes the request and never answers: said once, as
    // not answering in time, and nothing waits for it meanwhile.
    void silentServer()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TWindow w{QString()};
        TCalendarFeed *feed = w.Form->CalendarFeed();
        feed->TimeoutMs = 500;
        QStringList said;
        feed->OnNotice = [&said](const QString &AText) { said << AText; };
        QVERIFY(
            feed->SetUrl(QStringLiteral("http://127.0.0.1:%1/cn.ics").arg(silent.serverPort())));
        QVERIFY(feed->Busy());
        QTRY_COMPARE(said.size(), 1);
        QVERIFY2(said[0].contains("1 秒内没有回答"), qPrintable(said[0]));
        QVERIFY(StoredCalendar().isEmpty());
    }

    // A local file is followed the same way; what cannot be followed is
    // refused with why, and an empty address follows nothing.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("why");
        QTest::newRow("a local file") << "FILE"
                                      << "";
        QTest::newRow("a file: address") << "file://FILE"
                                         << "";
        QTest::newRow("no file there") << "/nonexistent/cn.ics"
                                       << "找不到文件";
        QTest::newRow("ftp") << "ftp://example.org/cn.ics"
                             << "只能订阅本机的文件或 http/https 网址";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, why);
        TWindow w{QString()};
        const QString path = w.Folder.Path() + "/cn.ics";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cCalendar);
        file.close();
        address.replace("FILE", path);
        QString said;
        QCOMPARE(w.Form->CalendarFeed()->SetUrl(address, &said), why.isEmpty());
        QVERIFY2(why.isEmpty() ? said.isEmpty() : said.startsWith(why), qPrintable(said));
        QTRY_VERIFY(!w.Form->CalendarFeed()->Busy());
        QCOMPARE(StoredCalendar().size(), address.isEmpty() || !why.isEmpty() ? 0 : 2);
        QCOMPARE(w.Form->CalendarFeed()->Url(), why.isEmpty() ? address : QString());
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestCalendarFeed test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_CalendarFeed.moc"
