// Message boxes, list fillers and the error boundary, with real boxes
// answered from a timer.
#include "app/TApplication.h"
#include "helpers/Exceptions.h"
#include "helpers/MyHelper.h"
#include "tests/TestSupport.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

class TestMyHelper : public QObject
{
    Q_OBJECT
private slots:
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
    }

    void plainBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("info") << 0 << QStringLiteral("完成") << int(QMessageBox::Information);
        QTest::newRow("error") << 1 << QStringLiteral("错误") << int(QMessageBox::Critical);
        QTest::newRow("plain") << 2 << QStringLiteral("青禾定时播放音乐软件") << int(QMessageBox::NoIcon);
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
