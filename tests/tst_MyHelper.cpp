// Message boxes, list fillers, the error boundary (with real boxes answered
// from a timer) and the clock panel's drawing.
#include "gui/ClockPanel.h"
#include "gui/MyHelper.h"
#include "gui/TApplication.h"
#include "platform/Exceptions.h"
#include "tests/BoxAnswerer.h"
#include "tests/TestSupport.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStaticText>
#include <QTest>
#include <QtMath>

namespace {

// The pixels of AArea that differ from ABackground, as one rectangle.
QRect InkRect(const QImage &AImage, QRgb ABackground, const QRect &AArea)
{
    QRect ink;
    for (int y = AArea.top(); y <= AArea.bottom(); ++y)
        for (int x = AArea.left(); x <= AArea.right(); ++x)
            if (AImage.pixel(x, y) != ABackground)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QFont ClockFont(int APixels)
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(APixels);
    font.setBold(true);
    return font;
}

} // namespace

class TestMyHelper : public QObject
{
    Q_OBJECT
private slots:
    // The time line is put together from pictures of single characters; it
    // must land where the text drawn as a whole lands, below the date, also
    // after the font has changed.
    void clockPanelLines_data()
    {
        QTest::addColumn<QString>("time");
        QTest::newRow("mixed digits") << QStringLiteral("12:34:56");
        QTest::newRow("midnight") << QStringLiteral("00:00:00");
        QTest::newRow("narrow ones") << QStringLiteral("11:11:11");
    }

    void clockPanelLines()
    {
        QFETCH(QString, time);
        const QString date = QStringLiteral("2017年05月01日");
        TClockPanel panel(date + '\n' + time);
        panel.setFixedSize(205, 100);
        const QRgb background = panel.palette().color(QPalette::Window).rgb();
        for (const int pixels : {21, 40}) {
            const QFont font = ClockFont(pixels);
            panel.setFont(font);
            const QImage shot = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);

            // The date as a laid-out text, the time as one string below it.
            QImage expected(shot.size(), QImage::Format_RGB32);
            expected.fill(background);
            QPainter painter(&expected);
            painter.setFont(font);
            painter.setPen(panel.palette().color(QPalette::WindowText));
            QStaticText dateText(date);
            dateText.prepare(QTransform(), font);
            const int lineHeight = QFontMetrics(font).height();
            const int dateHeight = qMax(lineHeight, qCeil(dateText.size().height()));
            const int top = (panel.height() - dateHeight - lineHeight) / 2;
            painter.drawStaticText(QPointF((panel.width() - dateText.size().width()) / 2, top),
                                   dateText);
            const QFontMetricsF metrics(font);
            painter.drawText(QPointF((panel.width() - metrics.horizontalAdvance(time)) / 2,
                                     top + dateHeight + metrics.ascent()),
                             time);
            painter.end();

            const QRect lines[] = {
                QRect(0, 0, panel.width(), top + dateHeight),
                QRect(0, top + dateHeight, panel.width(), panel.height() - top - dateHeight)};
            for (const QRect &area : lines) {
                const QRect ink = InkRect(shot, background, area);
                const QRect want = InkRect(expected, background, area);
                QVERIFY2(!ink.isEmpty(),
                         qPrintable(QStringLiteral("nothing drawn at %1 px").arg(pixels)));
                const int error =
                    qMax(qMax(qAbs(ink.left() - want.left()), qAbs(ink.right() - want.right())),
                         qMax(qAbs(ink.top() - want.top()), qAbs(ink.bottom() - want.bottom())));
                QVERIFY2(error <= 1,
                         qPrintable(QStringLiteral("%1 px: drawn %2,%3-%4,%5, expected %6,%7-%8,%9")
                                        .arg(pixels)
                                        .arg(ink.left())
                                        .arg(ink.top())
                                        .arg(ink.right())
                                        .arg(ink.bottom())
                                        .arg(want.left())
                                        .arg(want.top())
                                        .arg(want.right())
                                        .arg(want.bottom())));
            }
        }
    }

    // Each second only the time line is painted again; what is on the screen
    // then must be what a full repaint gives: no digit left over from the
    // second before, nothing cut off the date.
    void clockPanelRepaintsTheTimeOnly()
    {
        TClockPanel panel(QStringLiteral("2017年05月01日\n08:08:08"));
        panel.setFixedSize(205, 78);
        panel.setFont(ClockFont(21));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // One character, several, all of them, and digits of other widths
        // that move the rest of the line.
        const QString times[] = {
            QStringLiteral("08:08:09"), QStringLiteral("08:08:10"), QStringLiteral("08:09:00"),
            QStringLiteral("09:59:59"), QStringLiteral("10:00:00"), QStringLiteral("11:11:11"),
            QStringLiteral("11:11:12"), QStringLiteral("23:59:59"), QStringLiteral("00:00:00")};
        for (const QString &time : times) {
            panel.setText(QStringLiteral("2017年05月01日\n") + time);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QImage onScreen = panel.screen()
                                        ->grabWindow(panel.winId())
                                        .toImage()
                                        .convertToFormat(QImage::Format_RGB32);
            const QImage full = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(onScreen.size(), full.size());
            QVERIFY2(onScreen == full, qPrintable(time));
        }
    }

    void askConfirm_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    void askConfirm()
    {
        QFETCH(int, answer);
        QFETCH(bool, expected);
        TBoxAnswerer answerer;
        answerer.Queue(QMessageBox::StandardButton(answer));
        QCOMPARE(AskConfirm("删除？\r\r确定"), expected);
        QCOMPARE(answerer.Seen.size(), 1);
        const TSeenBox &box = answerer.Seen[0];
        QCOMPARE(box.Title, QStringLiteral("确认"));
        QCOMPARE(box.Icon, QMessageBox::Question);
        QCOMPARE(box.Buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.Default, QMessageBox::Yes);
        QCOMPARE(box.Text, QStringLiteral("删除？\n\n确定"));
        // The buttons read as the text asks: 【是】 and 【否】.
        QCOMPARE(box.ButtonTexts.size(), 2);
        QVERIFY2(box.ButtonTexts[0].startsWith("是") && box.ButtonTexts[1].startsWith("否"),
                 qPrintable(box.ButtonTexts.join('|')));
    }

    void plainBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("info") << 0 << QStringLiteral("完成") << int(QMessageBox::Information);
        QTest::newRow("error") << 1 << QStringLiteral("错误") << int(QMessageBox::Critical);
        QTest::newRow("plain") << 2 << QStringLiteral("青禾定时播放音乐软件")
                               << int(QMessageBox::NoIcon);
    }
    void plainBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, icon);
        TBoxAnswerer answerer;
        const QString text = QStringLiteral("修改失败！");
        if (kind == 0)
            ShowInfo(text);
        else if (kind == 1)
            ShowError(text);
        else
            ShowPlainMessage(text);
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(answerer.Seen[0].Title, title);
        QCOMPARE(int(answerer.Seen[0].Icon), icon);
        QCOMPARE(answerer.Seen[0].Buttons, QMessageBox::Ok);
        QCOMPARE(answerer.Seen[0].Text, text);
        QCOMPARE(answerer.Seen[0].ButtonTexts, QStringList{"确定"});
    }

    void fillers_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("count");
        QTest::newRow("hours") << 0 << 24;
        QTest::newRow("minutes") << 1 << 60;
        QTest::newRow("seconds") << 2 << 60;
    }
    // A list that already holds items ends with exactly the numbers, the
    // first selected, and no change signal.
    void fillers()
    {
        QFETCH(int, which);
        QFETCH(int, count);
        QComboBox combo;
        combo.addItems({"x", "y", "z"});
        combo.setCurrentIndex(2);
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        if (which == 0)
            FillHours(&combo);
        else if (which == 1)
            FillMinutes(&combo);
        else
            FillSeconds(&combo);
        QCOMPARE(combo.count(), count);
        QCOMPARE(combo.itemText(0), QStringLiteral("00"));
        QCOMPARE(combo.itemText(7), QStringLiteral("07"));
        QCOMPARE(combo.itemText(count - 1), QString::number(count - 1));
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
    }

    void selectComboText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("two digits") << "07" << 7;
        QTest::newRow("single digit not found") << "7" << 3;
        QTest::newRow("empty not found") << "" << 3;
        QTest::newRow("last") << "23" << 23;
    }
    void selectComboText()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QComboBox combo;
        FillHours(&combo);
        combo.setCurrentIndex(3);
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        SelectComboText(&combo, text);
        QCOMPARE(combo.currentIndex(), expected);
        QCOMPARE(changed.count(), 0);
    }

    // An error raised by a handler reaches one error box, and the code after
    // the handler goes on.
    void guardedHandler()
    {
        TBoxAnswerer answerer;
        bool after = false;
        RunGuarded([] { throw EConvertError("'x' is not a valid date"); });
        after = true;
        QVERIFY(after);
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(answerer.Seen[0].Title, QStringLiteral("错误"));
        QCOMPARE(answerer.Seen[0].Text, QStringLiteral("'x' is not a valid date"));
    }

    // From a timer handler nothing waits: the errors come after it has
    // returned, a box per kind, later reports of a kind added to its open
    // box (the same report only once), and a question answers through its
    // callback, No as well as Yes.
    void unattendedBoxes()
    {
        bool returned = false;
        RunUnattended([&] {
            ShowError("first");
            ShowPlainMessage("database");
            throw EAppError("second");
        });
        returned = true;
        PostNotice(cNoticeError, cCaptionError, "first");
        QVERIFY(returned);
        QVERIFY(OpenNoticeKinds().isEmpty());
        QTRY_COMPARE(OpenNoticeKinds().size(), 2);
        QMessageBox *errors = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget);
                box && box->isVisible() &&
                box->property("tpmNoticeKind").toString() == cNoticeError)
                errors = box;
        QVERIFY(errors);
        QCOMPARE(errors->text(), QStringLiteral("second\n\nfirst"));
        QCOMPARE(errors->windowTitle(), QStringLiteral("错误"));
        // Closed, the next report opens a new box.
        errors->accept();
        QTRY_VERIFY(!OpenNoticeKinds().contains(cNoticeError));
        PostNotice(cNoticeError, cCaptionError, "third");
        QTRY_VERIFY(OpenNoticeKinds().contains(cNoticeError));

        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                box->accept();
        QTRY_VERIFY(OpenNoticeKinds().isEmpty());
        TBoxAnswerer answerer;
        answerer.Queue(QMessageBox::No);
        QList<bool> answers;
        AskConfirmLater("关机？", [&](bool AYes) { answers << AYes; });
        QVERIFY(answers.isEmpty());
        QTRY_COMPARE(answers, QList<bool>{false});
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(answerer.Seen.last().Title, QStringLiteral("确认"));
        QCOMPARE(answerer.Seen.last().Default, QMessageBox::Yes);
    }

    // A night of reports: the box shows the newest three first and counts
    // the rest, which scroll in its details, so it fits a small screen; a
    // problem that has gone away is said on top of the box that reported it.
    void noticeBoxFits()
    {
        UpdateNotice(cNoticeData, "无法写入", "已写入");
        QCoreApplication::processEvents();
        QVERIFY(!OpenNoticeKinds().contains(cNoticeData));
        const QString path = "/音乐/" + QString(2000, u'长') + ".mp3";
        for (int i = 1; i <= 20; ++i)
            PostNotice(cNoticeData, QStringLiteral("青禾定时播放音乐软件"),
                       QStringLiteral("%1 数据库暂时无法写入 %2").arg(i).arg(path));
        QTRY_VERIFY(OpenNoticeKinds().contains(cNoticeData));
        QMessageBox *box = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(widget);
                b && b->isVisible() && b->property("tpmNoticeKind").toString() == cNoticeData)
                box = b;
        QVERIFY(box);
        const QStringList parts = box->text().split("\n\n");
        QCOMPARE(parts.size(), 4);
        QVERIFY(parts[0].startsWith("20 ") && parts[1].startsWith("19 ") &&
                parts[2].startsWith("18 "));
        QVERIFY(parts[0].endsWith("…"));
        QCOMPARE(parts[3], QStringLiteral("（另有较早的 17 条，见“显示详细信息”）"));
        QVERIFY(box->detailedText().startsWith("20 "));
        QCOMPARE(box->detailedText().split("\n\n").size(), 20);
        QVERIFY2(box->sizeHint().height() <= 768 && box->sizeHint().width() <= 1366,
                 qPrintable(QStringLiteral("%1 x %2")
                                .arg(box->sizeHint().width())
                                .arg(box->sizeHint().height())));
        UpdateNotice(cNoticeData, "无法写入", "已写入");
        QVERIFY(box->text().startsWith("已写入\n\n20 "));
        UpdateNotice(cNoticeData, "无法写入", "已写入");
        QCOMPARE(box->text().count("已写入"), 1);
        UpdateNotice(cNoticeError, "无法写入", "已写入");
        QVERIFY(!OpenNoticeKinds().contains(cNoticeError));
        box->accept();
        QTRY_VERIFY(OpenNoticeKinds().isEmpty());
    }

    // An error that escapes an event handler stops at the application object:
    // one box, and later events are still delivered.
    void escapedError()
    {
        class TThrower : public QObject
        {
        public:
            int Events = 0;
            bool event(QEvent *AEvent) override
            {
                if (AEvent->type() != QEvent::User)
                    return QObject::event(AEvent);
                if (++Events == 1)
                    throw EAppError("boom");
                return true;
            }
        } thrower;
        TBoxAnswerer answerer;
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE_WITH_TIMEOUT(thrower.Events, 2, 5000);
        QCOMPARE(answerer.Seen.size(), 1);
        QCOMPARE(answerer.Seen[0].Text, QStringLiteral("boom"));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestMyHelper test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MyHelper.moc"
