// Dates and times as the user types them into the windows: every way into a
// box, every way of typing, real key events, and what the window then
// stores (the database, Config.ini, the day shown) or refuses.
#include "core/DataStore.h"
#include "core/IniHelper.h"
#include "gui/DateTimeEntry.h"
#include "gui/TApplication.h"
#include "gui/ufrmDayPreview.h"
#include "gui/ufrmEditHoliday.h"
#include "gui/ufrmEditWorkday.h"
#include "gui/ufrmMain.h"
#include "gui/ufrmSetting.h"
#include "platform/Clock.h"
#include "tests/BoxAnswerer.h"
#include "tests/Controls.h"
#include "tests/TestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// A main window over a fresh program folder, on 2017-05-01 07:00.
struct TWindow
{
    TProgramFolder Folder;
    TFixedClock Clock{QDateTime(QDate(2017, 5, 1), QTime(7, 0, 0))};
    std::unique_ptr<TfrmMain> Form;
    TBoxAnswerer Boxes;

    TWindow()
    {
        Form = std::make_unique<TfrmMain>(Folder.Context(Clock));
        if (!ShowLoaded(*Form))
            qFatal("the main window did not load its lists");
    }
    ~TWindow() { Form.reset(); }
    void Command(const char *AMenu, const QString &ACaption)
    {
        for (QAction *action : Control<QMenu>(Form.get(), AMenu)->actions())
            if (action->text() == ACaption)
                return action->trigger();
        QFAIL("no such menu item");
    }
};

// Where a box stands and how its window stores what is in it.
struct TKindSetup
{
    QWidget *Window = nullptr;
    TDateTimeEntry *Box = nullptr;
    // Presses the window's OK (or leaves the box) and gives what was
    // stored; empty when nothing was.
    std::function<QString()> Store;
    // The window's message line, where it has one.
    QLabel *Message = nullptr;
};

TKindSetup OpenKind(TWindow &AW, const QString &AKind)
{
    TKindSetup kind;
    if (AKind == "holiday") {
        AW.Command("pmHoliday", "添加");
        TfrmEditHoliday *editor = AW.Form->EditHoliday();
        Control<QLineEdit>(editor, "edtHolidayName")->setText("国庆节");
        // The end is set to the begin the window finally holds.
        kind = {editor, Control<TDateEntry>(editor, "deBeginDate"), nullptr,
                Control<QLabel>(editor, "lblMsg")};
        kind.Store = [editor] {
            auto *begin = Control<TDateEntry>(editor, "deBeginDate");
            if (begin->date().isValid())
                Control<TDateEntry>(editor, "deEndDate")->setDate(begin->date());
            QTest::mouseClick(Control<QPushButton>(editor, "btnOk"), Qt::LeftButton);
            auto table = Store().Database.Query(TSql().Add("select BeginDate from tb_Holiday"));
            return table->RowCount() ? table->FieldAsString("BeginDate") : QString();
        };
    } else if (AKind == "workday") {
        AW.Command("pmWorkday", "添加");
        TfrmEditWorkday *editor = AW.Form->EditWorkday();
        Control<QLineEdit>(editor, "edtWorkdayName")->setText("补班");
        kind = {editor, Control<TDateEntry>(editor, "deWorkDate"), nullptr,
                Control<QLabel>(editor, "lblMsg")};
        kind.Store = [editor] {
            QTest::mouseClick(Control<QPushButton>(editor, "btnOk"), Qt::LeftButton);
            auto table = Store().Database.Query(TSql().Add("select WorkDate from tb_Workday"));
            return table->RowCount() ? table->FieldAsString("WorkDate") : QString();
        };
    } else if (AKind == "preview") {
        // A holiday on the day typed names itself in the day's note.
        Store().Holidays.AddHoliday({"", cStatusEnabled, "国庆节", "2027-10-01", "2027-10-01"});
        Store().Holidays.AddHoliday({"", cStatusEnabled, "次日", "2017-05-02", "2017-05-02"});
        Store().Holidays.AddHoliday({"", cStatusEnabled, "明年", "2018-05-01", "2018-05-01"});
        TfrmDayPreview *preview = AW.Form->DayPreview();
        preview->show();
        auto *box = Control<TDateEntry>(preview, "dePreviewDate");
        kind = {preview, box, nullptr, nullptr};
        kind.Store = [preview, box] {
            QTest::keyClick(box, Qt::Key_Enter);
            const QString note = Control<QLabel>(preview, "lblDayNote")->text();
            for (const auto &[name, date] : {std::pair{"国庆节", "2027-10-01"},
                                             {"次日", "2017-05-02"},
                                             {"明年", "2018-05-01"}})
                if (note.contains(QString("【%1】").arg(name)))
                    return QString(date);
            return QString();
        };
    } else {
        TfrmSetting *setting = AW.Form->Setting();
        setting->show();
        Control<QCheckBox>(setting, "chkShutdown1")->setChecked(true);
        kind = {setting, Control<TTimeEntry>(setting, "tpShutdown1"), nullptr,
                Control<QLabel>(setting, "lblMsg")};
        const QString config = AW.Folder.ConfigFile();
        kind.Store = [setting, config] {
            QTest::mouseClick(Control<QPushButton>(setting, "btnSave"), Qt::LeftButton);
            return IniReadString("Main", "ShutTime1", QString(), config);
        };
    }
    // The main window, up and active already, hands the focus over.
    QTest::qWait(0);
    kind.Window->activateWindow();
    if (!QTest::qWaitForWindowActive(kind.Window))
        qWarning("window not active");
    return kind;
}

// Where the text of ABox shows its APosition-th character.
QPoint CharAt(QLineEdit *ABox, int APosition)
{
    // The line's own margin of 2 pixels, then the characters before it.
    const int x = ABox->contentsRect().x() + ABox->textMargins().left() + 2 +
                  ABox->fontMetrics().horizontalAdvance(ABox->text().left(APosition)) + 1;
    return QPoint(x, ABox->height() / 2);
}

// Comes into the box the given way.
void GoInto(TKindSetup &AKind, const QString &AWay)
{
    TDateTimeEntry *box = AKind.Box;
    if (AWay == "click") {
        QTest::mouseClick(box, Qt::LeftButton, {}, CharAt(box, 6));
    } else if (AWay == "double-click") {
        // On the month, or the minutes.
        QTest::mouseDClick(box, Qt::LeftButton, {}, CharAt(box, 6));
    } else if (AWay == "tab") {
        QWidget *before = box->previousInFocusChain();
        while (!(before->focusPolicy() & Qt::TabFocus) || !before->isEnabled())
            before = before->previousInFocusChain();
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(box->hasFocus());
    } else if (AWay == "ctrl-a") {
        QTest::mouseClick(box, Qt::LeftButton, {}, CharAt(box, 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    } else if (AWay == "calendar") {
        // The next day picked from the calendar with the keyboard.
        QTest::mouseClick(box, Qt::LeftButton, {}, CharAt(box, 1));
        QTest::keyClick(box, Qt::Key_F4);
        auto *calendar = box->findChild<QCalendarWidget *>("calendar");
        QVERIFY(calendar && calendar->isVisible());
        // The keys go to the calendar's table of days.
        auto *days = calendar->findChild<QAbstractItemView *>();
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Enter);
        QTRY_VERIFY(!box->findChild<QWidget *>("calendarPopup"));
    } else if (AWay == "arrows") {
        // Up on the first part: the year, or the hours.
        QTest::mouseClick(box, Qt::LeftButton, {}, CharAt(box, 1));
        QTest::keyClick(box, Qt::Key_Up);
    }
}

// Types the given way: '|' a backspace; "paste:" through the clipboard;
// "clear" empties the box.
void Type(TDateTimeEntry *ABox, const QString &ATyping)
{
    if (ATyping == "clear") {
        QTest::keyClick(ABox, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ABox, Qt::Key_Backspace);
        return;
    }
    if (ATyping.startsWith("paste:")) {
        QApplication::clipboard()->setText(ATyping.mid(6));
        QTest::keyClick(ABox, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    const QStringList pieces = ATyping.split('|');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            QTest::keyClick(ABox, Qt::Key_Backspace);
        // Full-width characters come as the input method commits them.
        for (const QChar c : pieces[i]) {
            if (c.unicode() < 0x80) {
                QTest::keyClicks(ABox, QString(c));
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(ABox, &commit);
            }
        }
    }
}

} // namespace

class TestDateTimeEntry : public QObject
{
    Q_OBJECT
private slots:
    // Each box kind, each way in, each way of typing: the value the window
    // stores, or the box's refusal with nothing stored.
    void typing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("typing");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("refusal");
        const QStringList dateKinds{"holiday", "workday", "preview"};
        const QStringList ways{"click", "double-click", "tab", "ctrl-a", "calendar", "arrows"};
        for (const QString &kind : dateKinds + QStringList{"setting"}) {
            const bool date = kind != "setting";
            for (const QString &way : ways) {
                if (!date && way == "calendar")
                    continue;
                const auto row = [&](const QString &ATyping, const QString &AStored,
                                     const QString &ARefusal = QString()) {
                    QTest::addRow("%s %s %s", qPrintable(kind), qPrintable(way),
                                  qPrintable(ATyping))
                        << kind << way << ATyping << AStored << ARefusal;
                };
                if (date) {
                    row("2027-10-01", "2027-10-01");
                    row("20271001", "2027-10-01");
                } else {
                    row("16:04:00", "16:04:00");
                    row("160400", "16:04:00");
                }
                // What the way in alone gives.
                if (way == "calendar")
                    row("", "2017-05-02");
                if (way == "arrows")
                    row("", date ? "2018-05-01" : "01:00:00");
            }
            // The other ways of typing, after a click.
            const auto row = [&](const QString &ATyping, const QString &AStored,
                                 const QString &ARefusal = QString()) {
                QTest::addRow("%s click %s", qPrintable(kind), qPrintable(ATyping))
                    << kind << "click" << ATyping << AStored << ARefusal;
            };
            if (date) {
                row("2027-10-09|1", "2027-10-01");
                row("2027-10-1", "2027-10-01");
                row("2027/10/01", "2027-10-01");
                row("２０２７－１０－０１", "2027-10-01");
                row("paste:2027-10-01", "2027-10-01");
                row("paste: 2027-10-01 ", "2027-10-01");
                row("2027-02-30", "",
                    "“2027-02-30”不是有效的日期，请按 2027-10-01 或 20271001 输入");
                row("2027-10", "", "“2027-10”不是有效的日期，请按 2027-10-01 或 20271001 输入");
                row("2207-10-01", "", "日期须在 1900-01-01 至 2100-12-31 之间");
                row("clear", "", "请输入日期，例如 2027-10-01");
            } else {
                row("16:04:09|0", "16:04:00");
                row("16:04", "16:04:00");
                row("1604", "16:04:00");
                row("7:30:00", "07:30:00");
                row("１６：０４：００", "16:04:00");
                row("paste:16:18:00", "16:18:00");
                row("25:00:00", "", "“25:00:00”不是有效的时间，请按 16:04:00 或 160400 输入");
                row("16:4", "", "“16:4”不是有效的时间，请按 16:04:00 或 160400 输入");
                row("clear", "", "请输入时间，例如 16:04:00");
            }
        }
    }
    void typing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, way);
        QFETCH(QString, typing);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        TWindow w;
        TKindSetup setup = OpenKind(w, kind);
        GoInto(setup, way);
        if (QTest::currentTestFailed())
            return;
        Type(setup.Box, typing);
        QCOMPARE(setup.Store(), stored);
        if (refusal.isEmpty()) {
            QVERIFY(setup.Box->IsValid());
            return;
        }
        // Refused at the box: the text stays as typed, with the reason, and
        // the window's message line names it.
        QCOMPARE(setup.Box->Problem(), refusal);
        QCOMPARE(setup.Box->toolTip(), refusal);
        if (setup.Message)
            QVERIFY2(setup.Message->text().endsWith(refusal), qPrintable(setup.Message->text()));
    }

    // Enter on a text that is not a value stays in the box: the window's
    // default button does not store the old one.
    void enterOnRefusedText()
    {
        TWindow w;
        TKindSetup setup = OpenKind(w, "workday");
        QTest::mouseClick(setup.Box, Qt::LeftButton);
        QTest::keyClicks(setup.Box, "2027-02-30");
        QTest::keyClick(setup.Box, Qt::Key_Return);
        QVERIFY(setup.Box->hasFocus());
        QCOMPARE(setup.Box->text(), QStringLiteral("2027-02-30"));
        QCOMPARE(Store().Workdays.GetWorkdayList().size(), 0);
    }

    // The arrow keys step the part the cursor is in and keep to real days.
    void arrowsStepThePart_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");
        QTest::newRow("month up") << "2027-01-31" << 6 << int(Qt::Key_Up) << "2027-02-28";
        QTest::newRow("day down") << "2027-03-01" << 9 << int(Qt::Key_Down) << "2027-02-28";
        QTest::newRow("year up on leap day")
            << "2028-02-29" << 2 << int(Qt::Key_Up) << "2029-02-28";
        QTest::newRow("last year stays") << "2100-12-31" << 9 << int(Qt::Key_Up) << "2100-12-31";
        QTest::newRow("minutes stay at 59") << "07:59:00" << 4 << int(Qt::Key_Up) << "07:59:00";
        QTest::newRow("seconds down") << "07:30:00" << 7 << int(Qt::Key_Down) << "07:30:00";
        QTest::newRow("hours down") << "07:30:00" << 1 << int(Qt::Key_Down) << "06:30:00";
    }
    void arrowsStepThePart()
    {
        QFETCH(QString, start);
        QFETCH(int, position);
        QFETCH(int, key);
        QFETCH(QString, result);
        const bool date = start.contains('-');
        QWidget window;
        TDateTimeEntry *box =
            date ? static_cast<TDateTimeEntry *>(new TDateEntry(&window)) : new TTimeEntry(&window);
        window.show();
        box->setText(start);
        QVERIFY(box->Commit());
        QSignalSpy changed(box, &TDateTimeEntry::ValueChanged);
        box->setCursorPosition(position);
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->text(), result);
        QCOMPARE(changed.size(), box->text() == start ? 0 : 1);
        QCOMPARE(box->cursorPosition(), position);
    }

    // A record from before the years the boxes keep is shown as it is and
    // refused at OK, never saved as another date.
    void oldRecordShownAsItIs()
    {
        TWindow w;
        QVERIFY(
            Store().Holidays.AddHoliday({"", cStatusEnabled, "旧", "1899-12-31", "1900-01-02"}));
        w.Form->GetHolidayList();
        w.Form->findChild<QWidget *>("vstHoliday")->setFocus();
        auto *grid = w.Form->findChild<QAbstractItemView *>("vstHoliday");
        grid->setCurrentIndex(grid->model()->index(0, 0));
        w.Command("pmHoliday", "修改");
        TfrmEditHoliday *editor = w.Form->EditHoliday();
        auto *begin = Control<TDateEntry>(editor, "deBeginDate");
        QCOMPARE(begin->text(), QStringLiteral("1899-12-31"));
        QVERIFY(!begin->date().isValid());
        QTest::mouseClick(Control<QPushButton>(editor, "btnOk"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(),
                 QStringLiteral("提示: 日期须在 1900-01-01 至 2100-12-31 之间"));
        QCOMPARE(w.Boxes.Seen.size(), 0);
        QCOMPARE(Store().Holidays.GetHolidayList().value(0).BeginDate,
                 QStringLiteral("1899-12-31"));
    }

    // A slot switched off keeps the time it had: the refused text is not
    // what the file gets.
    void switchedOffBoxKeepsItsValue()
    {
        TWindow w;
        TKindSetup setup = OpenKind(w, "setting");
        setup.Box->setFocus();
        QTest::keyClicks(setup.Box, "22:15:00");
        QTest::keyClick(setup.Box, Qt::Key_Tab);
        QTest::mouseClick(setup.Box, Qt::LeftButton);
        QTest::keyClicks(setup.Box, "99");
        Control<QCheckBox>(setup.Window, "chkShutdown1")->setChecked(false);
        QCOMPARE(setup.Box->text(), QStringLiteral("22:15:00"));
        QCOMPARE(setup.Store(), QStringLiteral("22:15:00"));
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestDateTimeEntry test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DateTimeEntry.moc"
