// The plan and holiday editors as the user works them: opened from the grid
// menus, filled in, OK pressed, results in the real database and grids.
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Schedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/GridView.h"
#include "gui/TApplication.h"
#include "gui/ufrmEditHoliday.h"
#include "gui/ufrmEditPlans.h"
#include "gui/ufrmEditWorkday.h"
#include "gui/ufrmMain.h"
#include "platform/Clock.h"
#include "tests/BoxAnswerer.h"
#include "tests/Controls.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

// The fixed day every test runs on. TWindow sets its clock to 07:00 on this day, and the one-time
// editor's date box starts on it, so 2017-05-01 in the checks below comes from here.
const QDate cToday(2017, 5, 1);

// A main window over a fresh program folder, with the clock fixed.
struct TWindow
{
    // Each TWindow makes its own program folder, so each test starts with an empty plan and
    // holiday database; the files made by Music live under it as well.
    TProgramFolder Folder;
    // The clock stays at 07:00 unless a test moves it with SetNow, as addedPlanIsScheduled does to
    // reach a plan's start.
    TFixedClock Clock{QDateTime(cToday, QTime(7, 0, 0))};
    std::unique_ptr<TfrmMain> Form;
    // Message boxes are answered from this queue: a test calls Queue before the action that shows
    // a box, then reads Seen for the text, title and default button it got.
    TBoxAnswerer Boxes;

    TWindow()
    {
        // The form is built from the folder's context with the fixed clock; if ShowLoaded reports
        // that the lists did not load, qFatal ends the whole run, since no test can use such a
        // window.
        Form = std::make_unique<TfrmMain>(Folder.Context(Clock));
        if (!ShowLoaded(*Form))
            qFatal("the main window did not load its lists");
    }
    // Resets the form before any member is destroyed; members go in reverse order of declaration,
    // so without this Boxes would be destroyed while the form still exists.
    ~TWindow() { Form.reset(); }
    TGridView *Grid(const char *AName) const { return Control<TGridView>(Form.get(), AName); }
    // Runs the command of a grid menu by its caption.
    void Command(const char *AMenu, const QString &ACaption)
    {
        // Captions are compared exactly, so the Chinese caption must match the menu text character
        // for character; only the first matching action is triggered.
        for (QAction *action : Control<QMenu>(Form.get(), AMenu)->actions())
            if (action->text() == ACaption) {
                action->trigger();
                return;
            }
        // Reached only when no action carries the caption; QFAIL records the failure and returns
        // from this helper.
        QFAIL("no such menu item");
    }
    void Focus(const char *AGrid, int ARow)
    {
        TGridView *grid = Grid(AGrid);
        // The change commands act on the current row, so column 0 is enough; rows written straight
        // to the store show in the grid only after GetPlanList or GetHolidayList reloads it.
        grid->setCurrentIndex(grid->Model()->index(ARow, 0));
    }
    int PlanCount() const
    {
        // Counts every row of tb_Plan, whatever its type or status.
        return Store().Database.Query(TSql().Add("select ID from tb_Plan"))->RowCount();
    }
    // A real MP3 under the program folder (its folders made as needed).
    QString Music(const QString &AName = "m.mp3") const
    {
        // AName may hold subfolders, as in "音乐/a b.mp3", and mkpath makes them. The tone is copied
        // only when the file is absent, so a second call with the same name returns the same path
        // and keeps any content a test wrote into it.
        const QString path = Folder.Path() + '/' + AName;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::exists(path))
            QFile::copy(QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3"), path);
        return path;
    }
};

// The user picks an item of a drop-down list.
void Choose(QComboBox *ACombo, const QString &AText)
{
    // findText matches the whole item text, so "08" must keep its leading zero; an absent item
    // fails the check with the text as its message.
    const int index = ACombo->findText(AText);
    QVERIFY2(index >= 0, qPrintable(AText));
    ACombo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's pick;
    // emitting it here makes the editor's handlers for a pick run as they would for a click.
    emit ACombo->activated(index);
}

// chk1 Monday ... chk7 Sunday of the weekly editor.
std::array<QCheckBox *, 7> WeekdayBoxes(const TfrmEditWeek *AEditor)
{
    // Index i holds the box named chk(i + 1), so index 2 is chk3 and index 4 is chk5.
    std::array<QCheckBox *, 7> boxes{};
    for (size_t i = 0; i < boxes.size(); ++i)
        boxes[i] = Control<QCheckBox>(AEditor, QStringLiteral("chk%1").arg(i + 1));
    return boxes;
}

// ABegin and AEnd are "HH:MM:SS", so mid(0,2), mid(3,2) and mid(6,2) give hour, minute and second:
// "08:45:30" gives "08", "45" and "30". The begin is picked before the end, so the end counts as
// picked by the user and stays, as chosenEndStays shows.
void SetTimes(TfrmEditMaster *AEditor, const QString &ABegin, const QString &AEnd)
{
    Choose(Control<QComboBox>(AEditor, "cbbBeginHour"), ABegin.mid(0, 2));
    Choose(Control<QComboBox>(AEditor, "cbbBeginMinute"), ABegin.mid(3, 2));
    Choose(Control<QComboBox>(AEditor, "cbbBeginSecond"), ABegin.mid(6, 2));
    Choose(Control<QComboBox>(AEditor, "cbbEndHour"), AEnd.mid(0, 2));
    Choose(Control<QComboBox>(AEditor, "cbbEndMinute"), AEnd.mid(3, 2));
    Choose(Control<QComboBox>(AEditor, "cbbEndSecond"), AEnd.mid(6, 2));
}

void Drop(QWidget *ATarget, const QStringList &AFiles)
{
    // The mime data lives on the stack and both events are sent synchronously, so it outlives
    // both.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : AFiles)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    // The enter comes first, as in a real drag, so the target can accept; the drop then brings the
    // same URLs in list order.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ATarget, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ATarget, &drop);
}

// One tb_Plan row with every column read as text, so checks compare the exact strings the editors
// wrote.
struct TStoredPlan
{
    QString Type, Status, Name, PlayDate, Begin, End, Music, LimitBegin, LimitEnd;
};
QList<TStoredPlan> StoredPlans()
{
    QList<TStoredPlan> plans;
    // Ordering by ID makes first() the earliest plan written and value(1) the second.
    auto t = Store().Database.Query(TSql().Add("select * from tb_Plan order by ID"));
    for (; !t->Eof(); t->Next())
        plans << TStoredPlan{t->FieldAsString("PlanType"),    t->FieldAsString("Status"),
                             t->FieldAsString("PlanName"),    t->FieldAsString("PlayDate"),
                             t->FieldAsString("BeginTime"),   t->FieldAsString("EndTime"),
                             t->FieldAsString("MusicUrl"),    t->FieldAsString("LimitBeginDate"),
                             t->FieldAsString("LimitEndDate")};
    return plans;
}

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT
private slots:
    void opening()
    {
        TWindow w;
        // The editor pointers are taken before any command, so the five editors exist before their
        // menus are first used, and later checks test that very object.
        const struct
        {
            const char *Menu;
            QString Kind;
            QDialog *Editor;
        } menus[] = {{"pmOnce", "一次性定时播放", w.Form->EditOnce()},
                     {"pmDay", "每天定时播放", w.Form->EditDay()},
                     {"pmWeek", "每周定时播放", w.Form->EditWeek()},
                     {"pmMonth", "每月定时播放", w.Form->EditMonth()},
                     {"pmHoliday", "排除节假日", w.Form->EditHoliday()}};
        for (const auto &m : menus) {
            QDialog *editor = m.Editor;
            // Each editor starts hidden; 添加 shows it non-modal, parented to the main window, with
            // the kind in its title.
            QVERIFY(!editor->isVisible());
            w.Command(m.Menu, "添加");
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->parent(), w.Form.get());
            QCOMPARE(editor->windowTitle(), "添加: " + m.Kind);
            QVERIFY(!editor->isModal());
            // The holiday editor names its button btnOk while the plan editors use btnOK, so the
            // name is picked by kind.
            auto *ok = editor->findChild<QPushButton *>(m.Kind == "排除节假日" ? "btnOk" : "btnOK");
            QCOMPARE(ok->text(), QStringLiteral("添加"));
            QVERIFY(ok->isDefault());
            // Escape only hides it; the same window comes back.
            QTest::keyClick(editor, Qt::Key_Escape);
            QVERIFY(!editor->isVisible());
            w.Command(m.Menu, "添加");
            QVERIFY(editor->isVisible());
            editor->close();
        }
        // Without a focused row "修改" shows nothing.
        w.Command("pmDay", "修改");
        // The same command with no current row leaves the daily editor hidden.
        QVERIFY(!w.Form->EditDay()->isVisible());
        // The plan check timer already runs, and the one-time and holiday editors have fixed sizes
        // of 580×472 and 359×222.
        QVERIFY(Control<QTimer>(w.Form.get(), "tmrCheckPlan")->isActive());
        QCOMPARE(w.Form->EditOnce()->size(), QSize(580, 472));
        QCOMPARE(w.Form->EditHoliday()->size(), QSize(359, 222));
    }

    void validation_data()
    {
        // Each row fills one plan editor and presses OK once; message is the text lblMsg must then
        // show. weekday matters only to the weekly editor, where it ticks one day box.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("weekday");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("rangeDays"); // -1 no range, else end = begin + days
        QTest::addColumn<QString>("message");
        const QString m = "bell"; // a real file, made by the test
        // A name of three spaces counts as blank, so names are judged trimmed; the music is empty
        // too, which shows the name is checked before the music.
        QTest::newRow("blank name") << "day"
                                    << "   " << true << ""
                                    << "08:00:00"
                                    << "08:00:00" << -1 << "提示: 请填写计划名称！";
        // A weekly plan with a name and music but no day ticked.
        QTest::newRow("weekly without a day") << "week"
                                              << "x" << false << m << "08:00:00"
                                              << "09:00:00" << -1 << "提示: 请至少选择一天！";
        // With a blank name and no day, the name message wins: the name is checked before the
        // days.
        QTest::newRow("weekly blank name first") << "week"
                                                 << "" << false << ""
                                                 << "08:00:00"
                                                 << "09:00:00" << -1 << "提示: 请填写计划名称！";
        // Music of three spaces counts as no music.
        QTest::newRow("blank music") << "month"
                                     << "x" << true << "   "
                                     << "08:00:00"
                                     << "09:00:00" << -1 << "提示: 请输入播放内容！";
        // An end equal to the begin is refused: the end must be strictly later.
        QTest::newRow("equal times")
            << "day"
            << "x" << true << m << "08:00:00"
            << "08:00:00" << -1 << "提示: 【结束时间】必须大于【开始时间】！";
        // Times do not wrap round the day: 00:00:10 is earlier than 23:59:50, so a plan across
        // midnight is refused.
        QTest::newRow("across midnight")
            << "once"
            << "x" << true << m << "23:59:50"
            << "00:00:10" << -1 << "提示: 【结束时间】必须大于【开始时间】！";
        // rangeDays -2 sets the end one day before the begin, 2017-06-09 against 2017-06-10.
        QTest::newRow("range reversed")
            << "week"
            << "x" << true << m << "08:00:00"
            << "09:00:00" << -2 << "提示: 必须【开始日期】<=【结束日期】！";
        // rangeDays 0 gives a one-day range, 2017-06-10 to 2017-06-10, which is accepted and
        // written.
        QTest::newRow("range one day") << "day"
                                       << "x" << true << m << "08:00:00"
                                       << "09:00:00" << 0 << "提示: 添加成功！";
    }
    // The checks run in order; the first that fails shows its message and
    // nothing is written.
    void validation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, weekday);
        QFETCH(QString, music);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(int, rangeDays);
        QFETCH(QString, message);
        TWindow w;
        // Any kind other than once, day or week falls to the monthly editor; all four are driven
        // through TfrmEditPlan.
        TfrmEditPlan *editor = kind == "once"   ? static_cast<TfrmEditPlan *>(w.Form->EditOnce())
                               : kind == "day"  ? static_cast<TfrmEditPlan *>(w.Form->EditDay())
                               : kind == "week" ? static_cast<TfrmEditPlan *>(w.Form->EditWeek())
                                                : static_cast<TfrmEditPlan *>(w.Form->EditMonth());
        // The editor is shown directly, not through the menu, so the OK caption for adding is set
        // here by hand.
        editor->SetOkCaption("添加");
        editor->show();
        Control<QLineEdit>(editor, "edtPlanName")->setText(name);
        // Only the weekly editor has day boxes; ticking chk3 gives it exactly one day.
        if (kind == "week" && weekday)
            WeekdayBoxes(w.Form->EditWeek())[2]->setChecked(true);
        Control<QLineEdit>(editor, "edtMusicUrl")
            ->setText(music == "bell" ? w.Music("m/bell.mp3") : music);
        SetTimes(editor, begin, end);
        // -1 means no range, so the box is unticked. -2 and any days ≥ 0 tick it, with the begin
        // at 2017-06-10 and the end at begin plus rangeDays, or one day earlier for -2.
        if (rangeDays != -2 && rangeDays < 0) {
            Control<QCheckBox>(editor, "chkLimitDate")->setChecked(false);
        } else {
            Control<QCheckBox>(editor, "chkLimitDate")->setChecked(true);
            Control<TDateEntry>(editor, "deLimitBeginDate")->setDate(QDate(2017, 6, 10));
            Control<TDateEntry>(editor, "deLimitEndDate")
                ->setDate(QDate(2017, 6, 10).addDays(rangeDays == -2 ? -1 : rangeDays));
        }
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        // The message shows whether OK failed or added, and it is checked before the table.
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), message);
        // Only the accepted row writes a plan; every refused one leaves tb_Plan empty.
        QCOMPARE(w.PlanCount(), message == "提示: 添加成功！" ? 1 : 0);
        // Adding keeps the editor open, whether OK failed or succeeded.
        QVERIFY(editor->isVisible());
        if (message == "提示: 添加成功！") {
            const TStoredPlan stored = StoredPlans().first();
            // The one-day range is written as two equal yyyy-MM-dd dates.
            QCOMPARE(stored.LimitBegin, QStringLiteral("2017-06-10"));
            QCOMPARE(stored.LimitEnd, QStringLiteral("2017-06-10"));
        }
    }

    // A music file that cannot play now is warned about at the first OK and
    // saved at the second; a playable one is saved at once.
    void musicFileWarning_data()
    {
        // file names what to make under the program folder: empty makes nothing, a trailing slash
        // makes a folder, anything else a copy of the test tone whose bytes are replaced by
        // content when that is not empty. An empty warning means the first OK must save.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: the test tone
        QTest::addColumn<QString>("warning");
        const QString missing = "提示: 找不到此音乐文件！再点【添加】仍然保存。";
        const QString notMp3 = "提示: 此文件不是mp3音乐！再点【添加】仍然保存。";
        QTest::newRow("missing") << "" << QByteArray() << missing;
        // A folder named like an MP3 gets the missing-file message, not the wrong-type one.
        QTest::newRow("a folder") << "folder.mp3/" << QByteArray() << missing;
        // The file exists but lacks the mp3 extension.
        QTest::newRow("other extension") << "bell.wav" << QByteArray() << notMp3;
        // The upper-case extension passes the name check, but the bytes are text, so the content
        // is checked too.
        QTest::newRow("text named mp3") << "notes.MP3" << QByteArray("just text") << notMp3;
        // ADTS AAC starts with the same twelve sync bits as MPEG audio.
        QTest::newRow("AAC named mp3")
            << "aac.mp3" << (QByteArray("\xFF\xF1\x50\x80", 4) + QByteArray(196, '\0')).repeated(20)
            << notMp3;
        // The real tone under a capital extension, with a space and Chinese in its name, saves at
        // the first OK.
        QTest::newRow("mp3 in capitals") << "铃声 1.MP3" << QByteArray() << "";
    }
    void musicFileWarning()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, warning);
        TWindow w;
        // This default path is never made, which gives the missing row.
        QString path = w.Folder.Path() + "/usb/missing.mp3";
        if (file.endsWith('/')) {
            // chopped(1) drops the slash, so the folder is made at folder.mp3 itself.
            path = w.Folder.Path() + '/' + file.chopped(1);
            QVERIFY(QDir().mkpath(path));
        } else if (!file.isEmpty()) {
            path = w.Music(file);
            if (!content.isEmpty()) {
                QFile f(path);
                // Truncate replaces the copied tone instead of leaving its bytes after the new
                // content.
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(content);
            }
        }
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        Control<QLineEdit>(editor, "edtPlanName")->setText("bell");
        Control<QLineEdit>(editor, "edtMusicUrl")->setText(path);
        SetTimes(editor, "08:00:00", "08:01:00");
        QPushButton *ok = Control<QPushButton>(editor, "btnOK");
        // First OK: with a warning expected, it shows and nothing is written; the second OK below
        // saves anyway.
        QTest::mouseClick(ok, Qt::LeftButton);
        if (!warning.isEmpty()) {
            QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), warning);
            QCOMPARE(w.PlanCount(), 0);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
        // The plan keeps the path exactly as typed, including for the missing file and the folder.
        QCOMPARE(StoredPlans().value(0).Music, path);
    }

    // From the keyboard alone: each editor opens in its first field, Tab
    // follows the window's lines, dates read as everywhere else, and Esc
    // closes it.
    void keyboard_data()
    {
        // order lists names that must come in this relative order among the Tab stops, with others
        // allowed between; its first name is also where the focus must be when the editor opens.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("order"); // in this order among the Tab stops
        // Shared by the four plan editors: the music box, its file button, then the time lists
        // from the first to the last.
        const QStringList files{"edtMusicUrl", "btnSelectFile", "cbbBeginHour", "cbbEndSecond"};
        // The range's date boxes take the focus only once the box is ticked;
        // a one-time plan has no range.
        const QStringList range{"chkLimitDate", "btnOK", "btnCancel"};
        const QStringList buttons{"btnOK", "btnCancel"};
        // The one-time editor has deDate and no range box, so its time lists lead straight to its
        // buttons.
        QTest::newRow("once") << "pmOnce" << QStringList{"edtPlanName", "deDate"} + files + buttons;
        QTest::newRow("day") << "pmDay" << QStringList{"edtPlanName"} + files + range;
        QTest::newRow("week") << "pmWeek"
                              << QStringList{"edtPlanName", "chk1", "chk7"} + files + range;
        // The monthly editor's day list sits right after the name.
        QTest::newRow("month") << "pmMonth" << QStringList{"edtPlanName", "cbbDay"} + files + range;
        QTest::newRow("holiday") << "pmHoliday"
                                 << QStringList{"edtHolidayName", "deBeginDate", "deEndDate",
                                                "btnOk", "btnCancel"};
    }
    void keyboard()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, order);
        TWindow w;
        QDialog *editor = menu == "pmOnce"    ? static_cast<QDialog *>(w.Form->EditOnce())
                          : menu == "pmDay"   ? static_cast<QDialog *>(w.Form->EditDay())
                          : menu == "pmWeek"  ? static_cast<QDialog *>(w.Form->EditWeek())
                          : menu == "pmMonth" ? static_cast<QDialog *>(w.Form->EditMonth())
                                              : static_cast<QDialog *>(w.Form->EditHoliday());
        // Command takes a const char*, so the menu name is converted; the editor must be active
        // before its focus can be read.
        w.Command(menu.toLatin1().constData(), "添加");
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QCOMPARE(editor->focusWidget()->objectName(), order.first());
        // Walk the Tab chain once round.
        QStringList stops;
        // Sixty presses are more than any editor has stops; the loop ends early once the chain
        // comes back to its first stop.
        for (int i = 0; i < 60; ++i) {
            QWidget *at = editor->focusWidget();
            // Inner parts, such as the line edit inside a combo or date box, have no object name,
            // so the nearest named ancestor stands for them.
            while (at && at->objectName().isEmpty())
                at = at->parentWidget();
            const QString name = at ? at->objectName() : QString();
            if (!stops.isEmpty() && name == stops.first())
                break;
            // A control that takes several presses is recorded once, since only changes of name
            // are added.
            if (stops.isEmpty() || stops.last() != name)
                stops << name;
            QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
        }
        qsizetype last = -1;
        // indexOf gives -1 for a name never reached; last starts at -1, so a missing name fails
        // just like one out of order. Example: order a,b against stops b,a gives 1, then 0, and 0
        // > 1 fails.
        for (const QString &name : order) {
            const qsizetype at = stops.indexOf(name);
            QVERIFY2(at > last, qPrintable(name + " in " + stops.join(',')));
            last = at;
        }
        for (TDateEntry *date : editor->findChildren<TDateEntry *>()) {
            // Every date box shows its date in the yyyy-MM-dd form used elsewhere.
            QCOMPARE(date->text(), date->date().toString("yyyy-MM-dd"));
        }
        QTest::keyClick(editor->focusWidget(), Qt::Key_Escape);
        // Escape from wherever the walk left the focus hides the untouched editor.
        QVERIFY(!editor->isVisible());
    }

    void durationLabel_data()
    {
        // label is what lblPlanLong must show after both times are picked: the duration as
        // HH:MM:SS, or the error text when the end is not later than the begin.
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("label");
        // 09:30:00 minus 08:00:00 is 5400 seconds, shown as 01:30:00.
        QTest::newRow("an hour and a half") << "08:00:00"
                                            << "09:30:00"
                                            << "持续时长: 01:30:00";
        QTest::newRow("one second") << "08:00:00"
                                    << "08:00:01"
                                    << "持续时长: 00:00:01";
        QTest::newRow("equal") << "08:00:00"
                               << "08:00:00"
                               << "持续时长:【结束时间】必须大于【开始时间】！";
        // As in validation, the day does not wrap, so this end counts as not later.
        QTest::newRow("across midnight") << "23:59:50"
                                         << "00:00:10"
                                         << "持续时长:【结束时间】必须大于【开始时间】！";
    }
    void durationLabel()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, label);
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        // Before any pick the label shows only its caption, the hour list has 24 items and the end
        // second starts at "00".
        QCOMPARE(Control<QLabel>(editor, "lblPlanLong")->text(), QStringLiteral("持续时长:"));
        QCOMPARE(Control<QComboBox>(editor, "cbbBeginHour")->count(), 24);
        QCOMPARE(Control<QComboBox>(editor, "cbbEndSecond")->currentText(), QStringLiteral("00"));
        SetTimes(editor, begin, end);
        QCOMPARE(Control<QLabel>(editor, "lblPlanLong")->text(), label);
    }

    void drops_data()
    {
        // files are dropped together on the monthly editor, whose music box holds /old.mp3; music
        // is what the box must then hold and message what lblMsg must show.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("message");
        // Each MP3 is taken in turn, so the last, two.mp3, wins and no message shows.
        QTest::newRow("two mp3 files") << QStringList{"/a/one.mp3", "/a/two.mp3"} << "/a/two.mp3"
                                       << "";
        // The text file comes first and stops the drop, so two.mp3 is never reached and /old.mp3
        // stays.
        QTest::newRow("text before mp3") << QStringList{"/a/notes.txt", "/a/two.mp3"} << "/old.mp3"
                                         << "提示: 只能选择mp3！";
        // one.mp3 is taken, then notes.txt stops the rest with the message, so two.mp3 is not
        // taken.
        QTest::newRow("mp3 before text")
            << QStringList{"/a/one.mp3", "/a/notes.txt", "/a/two.mp3"} << "/a/one.mp3"
            << "提示: 只能选择mp3！";
        // The extension check ignores case, and the spaces, apostrophe and Chinese in the name are
        // kept as dropped.
        QTest::newRow("capital extension") << QStringList{"/a/上课 铃's.MP3"} << "/a/上课 铃's.MP3"
                                           << "";
        // A file named just mp3 has no extension, so it is refused.
        QTest::newRow("no extension") << QStringList{"/a/mp3"} << "/old.mp3"
                                      << "提示: 只能选择mp3！";
    }
    // Dropped files are taken one by one in drop order.
    void drops()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, music);
        QFETCH(QString, message);
        TWindow w;
        TfrmEditMonth *editor = w.Form->EditMonth();
        editor->show();
        // A known value shows whether the drop changed the box or left it alone.
        Control<QLineEdit>(editor, "edtMusicUrl")->setText("/old.mp3");
        Drop(editor, files);
        QCOMPARE(Control<QLineEdit>(editor, "edtMusicUrl")->text(), music);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), message);
    }

    // Files dropped on a box of the window are handled as on the window;
    // no box takes them as text.
    void dropsOnBoxes()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        editor->show();
        Control<QLineEdit>(editor, "edtPlanName")->setText("name");
        Control<QLineEdit>(editor, "edtMusicUrl")->setText("/old.mp3");
        // A child that does not accept drops passes the drag on to its parent, so files dropped
        // over these boxes reach the editor's own handler.
        for (QWidget *box :
             {static_cast<QWidget *>(Control<QLineEdit>(editor, "edtPlanName")),
              static_cast<QWidget *>(Control<QLineEdit>(editor, "edtMusicUrl")),
              static_cast<QWidget *>(Control<TDateEntry>(editor, "deLimitBeginDate"))})
            QVERIFY(!box->acceptDrops());
        // The editor window itself accepts drops, which is what lets the drop tests above land.
        QVERIFY(editor->acceptDrops());
    }

    // Enter presses OK, or the button that has the focus.
    void enterKey()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        QVERIFY(QTest::qWaitForWindowActive(editor));
        Control<QLineEdit>(editor, "edtPlanName")->setText("by enter");
        Control<QLineEdit>(editor, "edtMusicUrl")->setText(w.Music());
        SetTimes(editor, "08:00:00", "08:01:00");
        Control<QPushButton>(editor, "btnCancel")->setFocus();
        // Return on a focused push button presses it, so Cancel hides the editor and writes
        // nothing.
        QTest::keyClick(Control<QPushButton>(editor, "btnCancel"), Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QCOMPARE(w.PlanCount(), 0);
        // The name, music and times typed before Cancel are still there when the editor shows
        // again, so Return alone now adds.
        w.Command("pmDay", "添加");
        QVERIFY(QTest::qWaitForWindowActive(editor));
        Control<QLineEdit>(editor, "edtPlanName")->setFocus();
        // Return in a line edit presses the dialog's default button, OK.
        QTest::keyClick(Control<QLineEdit>(editor, "edtPlanName"), Qt::Key_Return);
        QCOMPARE(w.PlanCount(), 1);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));

        TfrmEditHoliday *holiday = w.Form->EditHoliday();
        w.Command("pmHoliday", "添加");
        QVERIFY(QTest::qWaitForWindowActive(holiday));
        Control<QLineEdit>(holiday, "edtHolidayName")->setText("x");
        Control<QPushButton>(holiday, "btnCancel")->setFocus();
        // The holiday editor behaves the same: Cancel by Return adds no holiday.
        QTest::keyClick(Control<QPushButton>(holiday, "btnCancel"), Qt::Key_Return);
        QVERIFY(!holiday->isVisible());
        QCOMPARE(int(Store().Holidays.GetHolidayList().size()), 0);
    }

    // A new plan's end follows its begin and its music, the music's length
    // rounded up to whole minutes, until the user picks an end.
    void endFollowsMusic_data()
    {
        // begin is picked by the user and music is a file in the test data folder; end is what the
        // end lists must show, the begin plus the music's length rounded up to whole minutes.
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        // With no music the end is one minute after the begin.
        QTest::newRow("no music yet") << ""
                                      << "08:00:00"
                                      << "08:01:00";
        // Three seconds round up to one minute: 08:00:00 gives 08:01:00.
        QTest::newRow("3 s") << "tone_3s.mp3"
                             << "08:00:00"
                             << "08:01:00";
        // The variable-bit-rate file still rounds up to one minute: 12:10:05 + 1:00 = 12:11:05.
        QTest::newRow("30 s, VBR") << "len_vbr_22k_mono_30s.mp3"
                                   << "12:10:05"
                                   << "12:11:05";
        // Seventy seconds round up to two minutes: 08:00:30 + 2:00 = 08:02:30.
        QTest::newRow("70 s") << "tone_70s.mp3"
                              << "08:00:30"
                              << "08:02:30";
        // 23:59:00 plus two minutes would pass midnight, so the end stops at 23:59:59, the last
        // second of the day.
        QTest::newRow("up to midnight") << "tone_70s.mp3"
                                        << "23:59:00"
                                        << "23:59:59";
        // A file that cannot be read as music counts as no music: one minute.
        QTest::newRow("not music") << "not_music.mp3"
                                   << "08:00:00"
                                   << "08:01:00";
    }
    void endFollowsMusic()
    {
        QFETCH(QString, music);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        const auto endShown = [editor] {
            return Control<QComboBox>(editor, "cbbEndHour")->currentText() + ':' +
                   Control<QComboBox>(editor, "cbbEndMinute")->currentText() + ':' +
                   Control<QComboBox>(editor, "cbbEndSecond")->currentText();
        };
        // Before any pick, the end already shows 00:01:00.
        QCOMPARE(endShown(), QStringLiteral("00:01:00"));
        Choose(Control<QComboBox>(editor, "cbbBeginHour"), begin.mid(0, 2));
        Choose(Control<QComboBox>(editor, "cbbBeginMinute"), begin.mid(3, 2));
        Choose(Control<QComboBox>(editor, "cbbBeginSecond"), begin.mid(6, 2));
        // The music is set after the begin, so the end must follow a change of either.
        if (!music.isEmpty())
            Control<QLineEdit>(editor, "edtMusicUrl")
                ->setText(QStringLiteral(TPM_TEST_DATA_DIR "/") + music);
        QCOMPARE(endShown(), end);
        // Stored as shown.
        Control<QLineEdit>(editor, "edtPlanName")->setText("铃");
        // These two rows have no playable file, so the 3 s tone is put in to let one OK add; its
        // one-minute end equals the shown end, and the recheck proves the end did not move.
        if (music.isEmpty() || music == "not_music.mp3")
            Control<QLineEdit>(editor, "edtMusicUrl")->setText(w.Music());
        QCOMPARE(endShown(), end);
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        // The written end is the one the lists showed.
        QCOMPARE(StoredPlans().value(0).End, end);
    }

    // Once the user has picked an end it stays; after 添加成功 the cursor
    // is in the name for the next plan, whose end follows its begin again;
    // a change keeps the plan's own end.
    void chosenEndStays()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        QVERIFY(QTest::qWaitForWindowActive(editor));
        auto *name = Control<QLineEdit>(editor, "edtPlanName");
        name->setText("a");
        Control<QLineEdit>(editor, "edtMusicUrl")
            ->setText(QStringLiteral(TPM_TEST_DATA_DIR "/tone_70s.mp3"));
        // Picking 08:30:00 as the end makes it a chosen end.
        SetTimes(editor, "08:00:00", "08:30:00");
        // Moving the begin to 08:05 leaves the chosen end at 08:30.
        Choose(Control<QComboBox>(editor, "cbbBeginMinute"), "05");
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
        QCOMPARE(StoredPlans().value(0).Begin, QStringLiteral("08:05:00"));
        QCOMPARE(StoredPlans().value(0).End, QStringLiteral("08:30:00"));
        // After adding, the cursor is back in the name box, which was emptied, so typing "b" gives
        // the name "b".
        QCOMPARE(editor->focusWidget(), name);

        QTest::keyClicks(name, "b");
        // The minute and second stay, so the begin becomes 10:05:00 and the end follows again: the
        // 70 s tone rounds to two minutes, 10:07:00.
        Choose(Control<QComboBox>(editor, "cbbBeginHour"), "10");
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        QCOMPARE(StoredPlans().value(1).Name, QStringLiteral("b"));
        QCOMPARE(StoredPlans().value(1).End, QStringLiteral("10:07:00"));
        editor->close();

        // The grid is reloaded so its row 0 is plan "a", which 修改 loads into the same editor.
        w.Form->GetPlanList(w.Form->Adapter("vstDay"), cPlanTypeDay);
        w.Focus("vstDay", 0);
        w.Command("pmDay", "修改");
        QCOMPARE(name->text(), QStringLiteral("a"));
        // Moving a loaded plan's begin keeps its stored end of 08:30.
        Choose(Control<QComboBox>(editor, "cbbBeginHour"), "07");
        QCOMPARE(Control<QComboBox>(editor, "cbbEndHour")->currentText(), QStringLiteral("08"));
        QCOMPARE(Control<QComboBox>(editor, "cbbEndMinute")->currentText(), QStringLiteral("30"));
    }

    // After choosing a file the focus is on the file button; Enter then
    // means OK, not the file dialog again.
    void enterAfterFileDialog()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        QVERIFY(QTest::qWaitForWindowActive(editor));
        Control<QLineEdit>(editor, "edtPlanName")->setText("by enter");
        const QString chosen = w.Music("铃声.mp3");
        // Counts the file dialogs answered; a second one would mean Return opened the dialog
        // again.
        int dialogs = 0;
        // Runs every 50 ms and does nothing while no file dialog is the active modal widget, so it
        // may fire freely before and after.
        const auto answer = [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++dialogs;
            // Typed into its name box, which has the focus.
            dialog->findChild<QLineEdit *>("fileNameEdit")->setText(chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        };
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, answer);
        answerer.start(50);
        auto *button = Control<QPushButton>(editor, "btnSelectFile");
        button->setFocus();
        // Space presses the button; the dialog runs modally inside this call and the timer answers
        // it from the dialog's own event loop, so the call returns after the choice.
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(dialogs, 1);
        QCOMPARE(Control<QLineEdit>(editor, "edtMusicUrl")->text(), chosen);
        // The focus is back on the file button, so the next Return goes to it.
        QCOMPARE(editor->focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Return);
        // Gives the timer four chances to catch any dialog Return might have opened.
        QTest::qWait(200);
        QCOMPARE(dialogs, 1);
        // Return pressed OK instead: one plan and the success message.
        QCOMPARE(w.PlanCount(), 1);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
    }

    // Esc in an editor the user has changed asks first, No being the
    // default; unchanged, it just closes.
    void escapeAsks_data()
    {
        // answer 0 queues no reply, for the unchanged rows where no box may appear; open says
        // whether the editor must still be visible after Escape.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("open");
        // The same three cases for the daily, holiday and workday editors.
        for (const char *editor : {"day", "holiday", "workday"}) {
            QTest::addRow("%s unchanged", editor) << editor << false << 0 << false;
            QTest::addRow("%s changed, no", editor)
                << editor << true << int(QMessageBox::No) << true;
            QTest::addRow("%s changed, yes", editor)
                << editor << true << int(QMessageBox::Yes) << false;
        }
    }
    void escapeAsks()
    {
        QFETCH(QString, editor);
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, open);
        TWindow w;
        QDialog *window = nullptr;
        if (editor == "day") {
            window = w.Form->EditDay();
            w.Command("pmDay", "添加");
        } else if (editor == "holiday") {
            window = w.Form->EditHoliday();
            w.Command("pmHoliday", "添加");
        } else {
            window = w.Form->EditWorkday();
            w.Command("pmWorkday", "添加");
        }
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Each editor opens with the focus in a line edit, which the test types into.
        QWidget *first = window->focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(first));
        if (change)
            QTest::keyClicks(first, "half a name");
        // The reply is queued before Escape, so the box is answered as soon as it shows.
        if (answer)
            w.Boxes.Queue(QMessageBox::StandardButton(answer));
        QTest::keyClick(first, Qt::Key_Escape);
        QCOMPARE(window->isVisible(), open);
        // A box appears only after typing; an untouched editor closes without one.
        QCOMPARE(w.Boxes.Seen.size(), change ? 1 : 0);
        if (change) {
            QCOMPARE(w.Boxes.Seen[0].Text,
                     QStringLiteral("窗口中的内容还没有保存。\n\n选择【是】放弃这些"
                                    "内容并关闭窗口，选择【否】继续编辑。"));
            // No is the default, so pressing Enter in the box keeps the editing.
            QCOMPARE(w.Boxes.Seen[0].Default, QMessageBox::No);
        }
        if (open)
            QCOMPARE(qobject_cast<QLineEdit *>(first)->text(), QStringLiteral("half a name"));
    }

    // The time lists open as a short list that scrolls, within the screen.
    void timeListsFitTheScreen()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        for (const char *name : {"cbbBeginMinute", "cbbEndSecond", "cbbBeginHour"}) {
            auto *list = Control<QComboBox>(editor, name);
            list->showPopup();
            // The popup is the top-level window that holds the list view, not the view itself.
            QWidget *popup = list->view()->window();
            // The popup may show after a delay, so QTRY polls until it is visible.
            QTRY_VERIFY(popup->isVisible());
            const QRect screen = list->screen()->availableGeometry();
            QVERIFY2(screen.contains(popup->geometry()), name);
            // A height under 400 pixels with a scroll range above zero means the popup shows only
            // part of the list and scrolls for the rest.
            QVERIFY2(popup->height() < 400, qPrintable(QString::number(popup->height())));
            QVERIFY(list->view()->verticalScrollBar()->maximum() > 0);
            list->hidePopup();
        }
    }

    // The file dialog answered by the user: chosen, then cancelled.
    void fileDialog()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        editor->show();
        // The file is made empty; the dialog only has to find it, and its filter must cover the
        // upper-case extension.
        const QString chosen = w.Folder.Path() + "/铃声.MP3";
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QStringList folders, texts;
        for (const bool accept : {true, false}) {
            // Queued before the click, this runs once the modal dialog's event loop handles
            // events; QTRY waits until the dialog is the active modal widget.
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog->nameFilters().first().contains("*.MP3"));
                // The starting folder and three labels of each dialog are kept for the checks
                // after the loop.
                folders << dialog->directory().absolutePath();
                texts << dialog->labelText(QFileDialog::Accept)
                      << dialog->labelText(QFileDialog::LookIn)
                      << dialog->labelText(QFileDialog::Reject);
                if (accept) {
                    dialog->selectFile(chosen);
                    QMetaObject::invokeMethod(dialog, "accept");
                } else {
                    // The second round cancels, and the music box must keep the file chosen in the
                    // first round.
                    dialog->reject();
                }
            });
            QTest::mouseClick(Control<QPushButton>(editor, "btnSelectFile"), Qt::LeftButton);
            QCOMPARE(Control<QLineEdit>(editor, "edtMusicUrl")->text(), chosen);
        }
        // Opened again, the dialog starts in the folder the file came from,
        // not in the working folder; its own texts are Chinese.
        QCOMPARE(folders.size(), 2);
        // The first dialog starts somewhere other than the program folder; the second starts in
        // the folder of the file chosen the first time.
        QVERIFY(folders[0] != w.Folder.Path());
        QCOMPARE(folders[1], QDir(w.Folder.Path()).absolutePath());
        QVERIFY2(texts[0].contains("打开") && texts[1].contains("查找范围") &&
                     texts[2].contains("取消"),
                 qPrintable(texts.join('|')));
    }

    void playDates_data()
    {
        // playDate is the text each kind writes to PlayDate and shows in its grid: a date for
        // once, the daily text, weekday characters joined by 、 for weekly, and 每月 N 号 for monthly.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("playDate");
        QTest::newRow("once") << "once"
                              << "2017-05-20";
        QTest::newRow("daily") << "day"
                               << "每天";
        // Each character ticks the box at its index in WeekdayChars.
        QTest::newRow("weekly mon wed sun") << "week"
                                            << "周一、三、日";
        QTest::newRow("weekly all days") << "week"
                                         << "周一、二、三、四、五、六、日";
        QTest::newRow("weekly tue sun") << "week"
                                        << "周二、日";
        // The day number sits between "每月 " and " 号".
        QTest::newRow("monthly 9") << "month"
                                   << "每月 9 号";
        QTest::newRow("monthly 31") << "month"
                                    << "每月 31 号";
    }
    // Each kind writes its play date, and reads it back from the grid row
    // into its controls for a change.
    void playDates()
    {
        QFETCH(QString, kind);
        QFETCH(QString, playDate);
        TWindow w;
        TfrmEditPlan *editor = nullptr;
        const char *menu = nullptr;
        const char *grid = nullptr;
        if (kind == "once") {
            editor = w.Form->EditOnce();
            // The date here, like the day boxes and month day below, is set before 添加, so the test
            // needs the command to leave them as set.
            Control<TDateEntry>(w.Form->EditOnce(), "deDate")->setDate(StrToDate(playDate));
            menu = "pmOnce";
            grid = "vstOnce";
        } else if (kind == "day") {
            editor = w.Form->EditDay();
            menu = "pmDay";
            grid = "vstDay";
        } else if (kind == "week") {
            editor = w.Form->EditWeek();
            for (int i = 0; i < 7; ++i)
                WeekdayBoxes(w.Form->EditWeek())[size_t(i)]->setChecked(
                    playDate.contains(WeekdayChars()[size_t(i)]));
            menu = "pmWeek";
            grid = "vstWeek";
        } else {
            editor = w.Form->EditMonth();
            Choose(Control<QComboBox>(w.Form->EditMonth(), "cbbDay"),
                   playDate.mid(3, playDate.size() - 5));
            menu = "pmMonth";
            grid = "vstMonth";
        }
        w.Command(menu, "添加");
        Control<QLineEdit>(editor, "edtPlanName")->setText("Tom's plan");
        // The spaces around the path must be trimmed before writing, as the check of stored.Music
        // shows, while the apostrophe in the name must be kept as typed.
        Control<QLineEdit>(editor, "edtMusicUrl")->setText("  " + w.Music("音乐/a b.mp3") + " ");
        SetTimes(editor, "08:00:00", "08:45:30");
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
        const TStoredPlan stored = StoredPlans().first();
        QCOMPARE(stored.PlayDate, playDate);
        QCOMPARE(stored.Name, QStringLiteral("Tom's plan"));
        QCOMPARE(stored.Status, cStatusEnabled);
        QCOMPARE(stored.Music, w.Music("音乐/a b.mp3"));
        QCOMPARE(stored.Begin, QStringLiteral("08:00:00"));
        QCOMPARE(stored.End, QStringLiteral("08:45:30"));
        // The range box was never ticked, so the plan gets cNoLimit.
        QCOMPARE(stored.LimitBegin, cNoLimit);
        // The grid shows it at once, and the name box is empty for the next.
        QCOMPARE(w.Grid(grid)->Model()->RowCount(), 1);
        // The new plan shows in its grid at once, with the same play date text as the table.
        QCOMPARE(w.Grid(grid)->Model()->GetCell(PlanCell::PlayDate, 0), playDate);
        // After adding, the name box is empty and every weekly day box is unticked, ready for the
        // next plan.
        QVERIFY(Control<QLineEdit>(editor, "edtPlanName")->text().isEmpty());
        if (kind == "week")
            for (QCheckBox *box : WeekdayBoxes(w.Form->EditWeek()))
                QVERIFY(!box->isChecked());
        editor->close();

        // Load it back for a change, after the controls were moved away.
        SetTimes(editor, "01:02:03", "04:05:06");
        if (kind == "month")
            Choose(Control<QComboBox>(w.Form->EditMonth(), "cbbDay"), "1");
        w.Focus(grid, 0);
        w.Command(menu, "修改");
        QVERIFY(editor->isVisible());
        // The change command sets the OK caption to 修改.
        QCOMPARE(Control<QPushButton>(editor, "btnOK")->text(), QStringLiteral("修改"));
        QCOMPARE(Control<QLineEdit>(editor, "edtPlanName")->text(), QStringLiteral("Tom's plan"));
        QCOMPARE(Control<QComboBox>(editor, "cbbBeginMinute")->currentText(), QStringLiteral("00"));
        QCOMPARE(Control<QComboBox>(editor, "cbbEndMinute")->currentText(), QStringLiteral("45"));
        QCOMPARE(Control<QComboBox>(editor, "cbbEndSecond")->currentText(), QStringLiteral("30"));
        if (kind == "once")
            QCOMPARE(Control<TDateEntry>(w.Form->EditOnce(), "deDate")->date(),
                     StrToDate(playDate));
        if (kind == "week")
            for (int i = 0; i < 7; ++i)
                QCOMPARE(WeekdayBoxes(w.Form->EditWeek())[size_t(i)]->isChecked(),
                         playDate.contains(WeekdayChars()[size_t(i)]));
        if (kind == "month")
            QCOMPARE(Control<QComboBox>(w.Form->EditMonth(), "cbbDay")->currentText(),
                     playDate.mid(3, playDate.size() - 5));
        // A plan stored with no range loads with the box unticked and the range dates disabled.
        QVERIFY(!Control<QCheckBox>(editor, "chkLimitDate")->isChecked());
        QVERIFY(!Control<TDateEntry>(editor, "deLimitBeginDate")->isEnabled());
    }

    // A change is written with the user's values, keeps type and status,
    // reports in the information box and closes the window.
    void change()
    {
        TWindow w;
        // Written straight to the store: weekly, Monday, 08:00 to 09:00, with a range over May
        // 2017.
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeWeek, "", "old", "周一", "08:00:00",
                                            "09:00:00", w.Music(), "2017-05-01", "2017-05-31"}));
        // ID "1" is the plan just added, the only row, now disabled.
        QVERIFY(Store().Plans.SetPlanStatusById(cStatusDisabled, "1"));
        // The grid is reloaded so the stored plan is its row 0.
        w.Form->GetPlanList(w.Form->Adapter("vstWeek"), cPlanTypeWeek);
        w.Focus("vstWeek", 0);
        w.Command("pmWeek", "修改");
        TfrmEditWeek *editor = w.Form->EditWeek();
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改: 每周定时播放"));
        // The range loads ticked with its dates enabled, and the duration follows the loaded
        // times: 09:00 - 08:00 = 01:00:00.
        QVERIFY(Control<QCheckBox>(editor, "chkLimitDate")->isChecked());
        QVERIFY(Control<TDateEntry>(editor, "deLimitBeginDate")->isEnabled());
        QCOMPARE(Control<TDateEntry>(editor, "deLimitEndDate")->date(), QDate(2017, 5, 31));
        QCOMPARE(Control<QLabel>(editor, "lblPlanLong")->text(),
                 QStringLiteral("持续时长: 01:00:00"));
        Control<QLineEdit>(editor, "edtPlanName")->setText("new 'name'");
        // Index 4 is chk5; with Monday already ticked, the play date becomes "周一、五".
        WeekdayBoxes(editor)[4]->setChecked(true);
        Control<QCheckBox>(editor, "chkLimitDate")->setChecked(false);
        // A change reports in an information box; Ok is queued to answer it.
        w.Boxes.Queue(QMessageBox::Ok);
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        QCOMPARE(w.Boxes.Seen.size(), 1);
        QCOMPARE(w.Boxes.Seen[0].Text, QStringLiteral("修改成功！"));
        QCOMPARE(w.Boxes.Seen[0].Title, QStringLiteral("完成"));
        // Unlike adding, a successful change hides the editor.
        QVERIFY(!editor->isVisible());
        const TStoredPlan stored = StoredPlans().first();
        QCOMPARE(stored.Name, QStringLiteral("new 'name'"));
        QCOMPARE(stored.PlayDate, QStringLiteral("周一、五"));
        // Status and type come from the old row, not from the editor.
        QCOMPARE(stored.Status, cStatusDisabled);
        QCOMPARE(stored.Type, cPlanTypeWeek);
        QCOMPARE(stored.LimitBegin, cNoLimit);
        // The grid row shows the new name at once.
        QCOMPARE(w.Form->Adapter("vstWeek")->GetCell(PlanCell::PlanName, 0),
                 QStringLiteral("new 'name'"));
        // The weekly window was cleared before it closed.
        QVERIFY(Control<QLineEdit>(editor, "edtPlanName")->text().isEmpty());
        QVERIFY(!WeekdayBoxes(editor)[0]->isChecked());
        // A daily change leaves the name in place.
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "daily", "每天", "08:00:00",
                                            "09:00:00", w.Music(), cNoLimit, cNoLimit}));
        w.Form->GetPlanList(w.Form->Adapter("vstDay"), cPlanTypeDay);
        w.Focus("vstDay", 0);
        w.Command("pmDay", "修改");
        w.Boxes.Queue(QMessageBox::Ok);
        // OK with nothing edited still changes, reports and closes, yet the daily editor keeps the
        // name in its box.
        QTest::mouseClick(Control<QPushButton>(w.Form->EditDay(), "btnOK"), Qt::LeftButton);
        QCOMPARE(Control<QLineEdit>(w.Form->EditDay(), "edtPlanName")->text(),
                 QStringLiteral("daily"));
        QVERIFY(!w.Form->EditDay()->isVisible());
    }

    // A name is taken only within its kind, among enabled and disabled
    // plans; adding again needs only a new name.
    void names()
    {
        TWindow w;
        TfrmEditDay *day = w.Form->EditDay();
        w.Command("pmDay", "添加");
        Control<QLineEdit>(day, "edtPlanName")->setText("Tom's bell");
        Control<QLineEdit>(day, "edtMusicUrl")->setText(w.Music());
        SetTimes(day, "08:00:00", "08:01:00");
        QTest::mouseClick(Control<QPushButton>(day, "btnOK"), Qt::LeftButton);
        // The first plan is added, which clears only the name box.
        QCOMPARE(Control<QLabel>(day, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
        Control<QLineEdit>(day, "edtPlanName")->setText("Tom's bell");
        // The same name in the same kind is refused; the message shows the name with its
        // apostrophe left out.
        QTest::mouseClick(Control<QPushButton>(day, "btnOK"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(day, "lblMsg")->text(),
                 QStringLiteral("提示: 此计划名称已存在: Toms bell"));
        // Music and times stay from the first plan, so only a new name is needed for the next OK.
        Control<QLineEdit>(day, "edtPlanName")->setText("second");
        QTest::mouseClick(Control<QPushButton>(day, "btnOK"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(day, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
        // The daily grid now holds both plans.
        QCOMPARE(w.Form->Adapter("vstDay")->RowCount(), 2);

        TfrmEditMonth *month = w.Form->EditMonth();
        w.Command("pmMonth", "添加");
        // No monthly plan has this name, so the daily plan's name is free here.
        Control<QLineEdit>(month, "edtPlanName")->setText("Tom's bell");
        Control<QLineEdit>(month, "edtMusicUrl")->setText(w.Music());
        SetTimes(month, "08:00:00", "08:01:00");
        QTest::mouseClick(Control<QPushButton>(month, "btnOK"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(month, "lblMsg")->text(), QStringLiteral("提示: 添加成功！"));
        // Two daily plans and one monthly.
        QCOMPARE(w.PlanCount(), 3);
    }

    // A one-time plan stores no date range, whatever the range controls show.
    void oneTimeHasNoRange()
    {
        TWindow w;
        TfrmEditOnce *editor = w.Form->EditOnce();
        // The range box is disabled in this editor, and its date starts at cToday from the fixed
        // clock.
        QVERIFY(!Control<QCheckBox>(editor, "chkLimitDate")->isEnabled());
        QCOMPARE(Control<TDateEntry>(editor, "deDate")->date(), cToday);
        // A ticked, reversed range, June 1 after May 1, is set before opening; the validation rows
        // show a kind with a range would refuse it.
        Control<QCheckBox>(editor, "chkLimitDate")->setChecked(true);
        Control<TDateEntry>(editor, "deLimitBeginDate")->setDate(QDate(2017, 6, 1));
        Control<TDateEntry>(editor, "deLimitEndDate")->setDate(QDate(2017, 5, 1));
        w.Command("pmOnce", "添加");
        // The box is unticked once the window is open, while the dates set above stay in their
        // boxes.
        Control<QCheckBox>(editor, "chkLimitDate")->setChecked(false);
        Control<QLineEdit>(editor, "edtPlanName")->setText("once");
        Control<QLineEdit>(editor, "edtMusicUrl")->setText(w.Music());
        SetTimes(editor, "08:00:00", "08:01:00");
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        const TStoredPlan stored = StoredPlans().first();
        QCOMPARE(stored.LimitBegin, cNoLimit);
        QCOMPARE(stored.LimitEnd, cNoLimit);
        // The play date is the default cToday, written as yyyy-MM-dd.
        QCOMPARE(stored.PlayDate, QStringLiteral("2017-05-01"));
    }

    // The message returns to "提示: " five ticks after the first OK of a
    // series; a later OK does not restart the count.
    void messageReset()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        auto *ok = Control<QPushButton>(editor, "btnOK");
        auto *message = Control<QLabel>(editor, "lblMsg");
        auto *timer = Control<QTimer>(editor, "tmrAutoCleanMsg");
        w.Command("pmDay", "添加");
        // OK with an empty name shows the name message and starts the clean timer.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("提示: 请填写计划名称！"));
        QVERIFY(timer->isActive());
        // Calling the timer's handler directly counts a tick without waiting: ticks one and two.
        editor->tmrAutoCleanMsgTimer();
        editor->tmrAutoCleanMsgTimer();
        // A second OK after two ticks does not restart the count, so three more ticks, five in
        // all, clear the message.
        QTest::mouseClick(ok, Qt::LeftButton);
        editor->tmrAutoCleanMsgTimer();
        editor->tmrAutoCleanMsgTimer();
        QCOMPARE(message->text(), QStringLiteral("提示: 请填写计划名称！"));
        editor->tmrAutoCleanMsgTimer();
        // At the fifth tick the message returns to its bare prefix and the timer stops.
        QCOMPARE(message->text(), QStringLiteral("提示: "));
        QVERIFY(!timer->isActive());
        // A drop's message stays until a count started by OK runs out.
        Drop(editor, {"/a/notes.txt"});
        QCOMPARE(message->text(), QStringLiteral("提示: 只能选择mp3！"));
        // The drop's message started no count, so it stays until a later OK starts one.
        QVERIFY(!timer->isActive());
    }

    void monthlyDayList()
    {
        TWindow w;
        TfrmEditMonth *editor = w.Form->EditMonth();
        QComboBox *days = Control<QComboBox>(editor, "cbbDay");
        // The list holds the texts "1" to "31" at items 0 to 30 and starts at "1".
        QCOMPARE(days->count(), 31);
        QCOMPARE(days->itemText(0), QStringLiteral("1"));
        QCOMPARE(days->itemText(30), QStringLiteral("31"));
        QCOMPARE(days->currentText(), QStringLiteral("1"));
        editor->show();
        days->setFocus();
        // A letter matches no item, so the day stays "1"; typing "9" selects the item "9".
        QTest::keyClick(days, Qt::Key_A);
        QCOMPARE(days->currentText(), QStringLiteral("1"));
        QTest::keyClicks(days, "9");
        QCOMPARE(days->currentText(), QStringLiteral("9"));
    }

    // A plan added in the editor is seen by the scheduler at once.
    void addedPlanIsScheduled()
    {
        TWindow w;
        TfrmEditDay *editor = w.Form->EditDay();
        w.Command("pmDay", "添加");
        Control<QLineEdit>(editor, "edtPlanName")->setText("next minute");
        // Queued plans start at once: a file that plays keeps it in the list.
        Control<QLineEdit>(editor, "edtMusicUrl")
            ->setText(QStringLiteral(TPM_TEST_DATA_DIR "/tone_10s.mp3"));
        // The plan starts one minute after the fixed clock's 07:00.
        SetTimes(editor, "07:01:00", "07:02:00");
        QTest::mouseClick(Control<QPushButton>(editor, "btnOK"), Qt::LeftButton);
        // Moving the clock to the start and calling the check timer's handler directly runs one
        // scheduler pass without waiting.
        w.Clock.SetNow(QDateTime(cToday, QTime(7, 1, 0)));
        w.Form->tmrCheckPlanTimer();
        // The plan is in the playing list right after that one pass.
        QCOMPARE(w.Form->Adapter("vstPlaying")->GetCell(PlanCell::PlanName, 0),
                 QStringLiteral("next minute"));
    }

    // Declared ahead of dateBoxesKeepTheYears, yet QTest pairs it with holidayEditor by name. days
    // is added to the begin 2017-10-01 to give the end; both ends count, so days = 365 means 366
    // days.
    void holidayEditor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("message");
        // -3 would also put the end before the begin, but the blank name is reported first.
        QTest::newRow("blank name") << "  " << -3 << "提示: 请填写节假日名称！";
        QTest::newRow("end before begin")
            << "x" << -1 << "提示: 【结束日期】不能小于【开始日期】！";
        // The disabled holiday that holidayEditor writes first has this name; it is refused, and
        // the message leaves out the apostrophe.
        QTest::newRow("name taken, even disabled")
            << "Tom's day" << 0 << "此节假日名称已存在: Toms day";
        QTest::newRow("one day") << "new" << 0 << "添加成功！";
        // 2017-10-01 to 2017-10-07, seven days.
        QTest::newRow("a week") << "国庆节" << 6 << "添加成功！";
        // The longest a holiday may be, as for an imported one.
        QTest::newRow("366 days") << "一年" << 365 << "添加成功！";
        // 2017-10-01 plus 366 days spans 367 days and is refused.
        QTest::newRow("367 days") << "太长" << 366 << "提示: 一个节假日最长 366 天！";
    }

    // Every date box of the editors keeps to the years of the records, as
    // the imports do.
    void dateBoxesKeepTheYears()
    {
        TWindow w;
        const QList<QWidget *> editors{w.Form->EditOnce(), w.Form->EditDay(), w.Form->EditWeek(),
                                       w.Form->EditMonth(), w.Form->EditHoliday()};
        int boxes = 0;
        for (QWidget *editor : editors)
            for (TDateEntry *box : editor->findChildren<TDateEntry *>()) {
                // Every box allows 1900-01-01 to 2100-12-31.
                QCOMPARE(box->minimumDate(), QDate(1900, 1, 1));
                QCOMPARE(box->maximumDate(), QDate(2100, 12, 31));
                // A year past the maximum must not get in; the box must end on a year no later
                // than 2100.
                box->setDate(QDate(2207, 6, 7));
                QVERIFY(box->date().year() <= 2100);
                ++boxes;
            }
        // The one-time date, two range dates in each of four plan editors,
        // two holiday dates.
        QCOMPARE(boxes, 1 + 4 * 2 + 2);
    }
    void holidayEditor()
    {
        QFETCH(QString, name);
        QFETCH(int, days);
        QFETCH(QString, message);
        TWindow w;
        // A disabled holiday is already there, so the name check covers disabled holidays and a
        // success leaves two rows.
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusDisabled, "Tom's day", "2017-01-01", "2017-01-01"}));
        w.Command("pmHoliday", "添加");
        TfrmEditHoliday *editor = w.Form->EditHoliday();
        Control<QLineEdit>(editor, "edtHolidayName")->setText(name);
        Control<TDateEntry>(editor, "deBeginDate")->setDate(QDate(2017, 10, 1));
        Control<TDateEntry>(editor, "deEndDate")->setDate(QDate(2017, 10, 1).addDays(days));
        QTest::mouseClick(Control<QPushButton>(editor, "btnOk"), Qt::LeftButton);
        QCOMPARE(Control<QLabel>(editor, "lblMsg")->text(), message);
        auto table = Store().Database.Query(TSql().Add("select * from tb_Holiday order by ID"));
        // Only a success adds a row; every refused row leaves the single one written above.
        QCOMPARE(table->RowCount(), message == "添加成功！" ? 2 : 1);
        if (message == "添加成功！") {
            // The query starts on its first row, the holiday written above; Next moves to the new
            // one.
            table->Next();
            QCOMPARE(table->FieldAsString("Status"), cStatusEnabled);
            QCOMPARE(table->FieldAsString("HolidayName"), name);
            QCOMPARE(table->FieldAsString("EndDate"),
                     QDate(2017, 10, 1).addDays(days).toString("yyyy-MM-dd"));
            // After adding, the name box is cleared but the begin date stays.
            QVERIFY(Control<QLineEdit>(editor, "edtHolidayName")->text().isEmpty());
            QCOMPARE(Control<TDateEntry>(editor, "deBeginDate")->date(), QDate(2017, 10, 1));
            // The holiday grid shows both holidays at once.
            QCOMPARE(w.Form->Adapter("vstHoliday")->RowCount(), 2);
        }
    }

    // A change keeps the holiday's status and may take another's name.
    void holidayChange()
    {
        TWindow w;
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusDisabled, "a", "2017-01-01", "2017-01-02"}));
        QVERIFY(Store().Holidays.AddHoliday(
            THoliday{"", cStatusEnabled, "b", "2017-02-01", "2017-02-02"}));
        w.Form->GetHolidayList();
        // Row 0 is holiday "a", as the loaded name below shows.
        w.Focus("vstHoliday", 0);
        w.Command("pmHoliday", "修改");
        TfrmEditHoliday *editor = w.Form->EditHoliday();
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改: 排除节假日"));
        QCOMPARE(Control<QLineEdit>(editor, "edtHolidayName")->text(), QStringLiteral("a"));
        QCOMPARE(Control<TDateEntry>(editor, "deEndDate")->date(), QDate(2017, 1, 2));
        // "b" is the other holiday's name, yet the change is accepted.
        Control<QLineEdit>(editor, "edtHolidayName")->setText("b");
        w.Boxes.Queue(QMessageBox::Ok);
        QTest::mouseClick(Control<QPushButton>(editor, "btnOk"), Qt::LeftButton);
        // The change reports in an information box and hides the editor.
        QCOMPARE(w.Boxes.Seen.value(0).Text, QStringLiteral("修改成功！"));
        QVERIFY(!editor->isVisible());
        auto table = Store().Database.Query(TSql().Add("select * from tb_Holiday order by ID"));
        // The first row by ID is "a", renamed to "b" and still disabled.
        QCOMPARE(table->FieldAsString("HolidayName"), QStringLiteral("b"));
        QCOMPARE(table->FieldAsString("Status"), cStatusDisabled);
        // "添加" right after shows what the change left, with its caption.
        w.Command("pmHoliday", "添加");
        QCOMPARE(editor->windowTitle(), QStringLiteral("添加: 排除节假日"));
        QCOMPARE(Control<QLineEdit>(editor, "edtHolidayName")->text(), QStringLiteral("b"));
    }

    // A row whose date cannot be read stops the change: no window shown.
    void badDateInRow()
    {
        TWindow w;
        // 2017-02-30 does not exist, so the row's date cannot be read back.
        QVERIFY(Store().Plans.AddPlan(TPlan{"", cPlanTypeOnce, "", "bad", "2017-02-30", "08:00:00",
                                            "09:00:00", w.Music(), cNoLimit, cNoLimit}));
        w.Form->GetPlanList(w.Form->Adapter("vstOnce"), cPlanTypeOnce);
        w.Focus("vstOnce", 0);
        w.Command("pmOnce", "修改");
        // The box may appear after the command returns, so QTRY polls until it is seen.
        QTRY_COMPARE(w.Boxes.Seen.size(), 1);
        QCOMPARE(w.Boxes.Seen[0].Text, QStringLiteral("'2017-02-30' is not a valid date"));
        // The failed read stops the change, so the editor stays hidden.
        QVERIFY(!w.Form->EditOnce()->isVisible());
    }
};

int main(int argc, char *argv[])
{
    // The application object is made before the test object, since the tests build widgets; qExec
    // then runs each private slot as a test, each _data slot feeding the test of the same name.
    TApplication app(argc, argv);
    TestEditors test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Editors.moc"
