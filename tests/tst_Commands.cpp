// The commands of the grid menus, the main menu and the settings button, on
// a real database.
#include "core/DataStore.h"
#include "core/DayPreview.h"
#include "core/FormatHelper.h"
#include "core/PlanTransfer.h"
#include "engine/Playback.h"
#include "engine/Schedule.h"
#include "gui/DateTimeEntry.h"
#include "gui/GridView.h"
#include "gui/TApplication.h"
#include "gui/ufrmCalendarImport.h"
#include "gui/ufrmEditHoliday.h"
#include "gui/ufrmEditPlans.h"
#include "gui/ufrmEditWorkday.h"
#include "gui/ufrmMain.h"
#include "gui/ufrmSetting.h"
#include "platform/AppFolder.h"
#include "platform/Clock.h"
#include "tests/BoxAnswerer.h"
#include "tests/Controls.h"
#include "tests/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// The headline of the import result window, once it is open.
// The rows of the calendar import window once it is open: action, kind,
// name, dates and weekday.
QStringList ImportRows(TfrmMain *AForm)
{
    // Waits up to 10 s for the calendar import window, then reads each row. The first four columns
    // are read as text. The fifth comes from its combo box when the weekday can be chosen,
    // otherwise from its item, if there is one.
    QStringList rows;
    // The QTRY macro returns from the function it fails in, so it is wrapped in a void lambda. A
    // failure is recorded, and this function still returns its list.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(AForm->CalendarImport()->isVisible(), 10000); }();
    const auto *table = Control<QTableWidget>(AForm->CalendarImport(), "tblCalendarImport");
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << table->item(r, c)->text();
        const auto *list = qobject_cast<const QComboBox *>(table->cellWidget(r, 4));
        // Column 4 holds a combo box for a make-up day whose weekday can be chosen, a text item in
        // other rows, or nothing.
        cells << (list ? list->currentText() : table->item(r, 4) ? table->item(r, 4)->text() : "");
        // Empty cells are dropped before joining, so a one-day holiday reads "添加 节假日 国庆节
        // 2027-10-01" with no stray spaces.
        cells.removeAll(QString());
        rows << cells.join(' ');
    }
    return rows;
}

// Waits up to 60 s for a visible dialog named frmImportResult under AForm and returns its label.
// If it never appears, the failure is recorded and an empty string comes back.
QString ImportResult(QWidget *AForm)
{
    QDialog *window = nullptr;
    const auto find = [&] {
        // Looked up again on each try, because the result window may not exist yet when waiting
        // starts.
        window = AForm->findChild<QDialog *>("frmImportResult");
        return window && window->isVisible();
    };
    // Wrapped in a lambda for the same reason as in ImportRows, since this function returns a
    // QString.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(find(), 60000); }();
    return window ? Control<QLabel>(window, "lblImportResult")->text() : QString();
}

// A main window on a fresh program folder, a clock fixed at 2017-05-01 07:00, and a message-box
// answerer. Tests put data in Store() first; Show() then builds the window, which loads it.
struct TWindow
{
    TProgramFolder Folder;
    // The window takes this date as today: the workday editor's default date and the log export's
    // suggested file name both show 2017-05-01.
    TFixedClock Clock{QDateTime(QDate(2017, 5, 1), QTime(7, 0, 0))};
    std::unique_ptr<TfrmMain> Form;
    // Boxes records every message box shown (Seen) and answers each one from what was queued.
    TBoxAnswerer Boxes;

    // The window is destroyed first, while the answerer, clock and folder it was built with still
    // exist. Members alone would go in reverse order, the answerer before the window.
    ~TWindow() { Form.reset(); }
    // Inserts a plan straight into the database and returns its ID. By default it runs from 08:00
    // to 09:00 and plays the 3-second test tone. A status other than enabled is set afterwards
    // through that ID.
    QString Add(const QString &AType, const QString &AName, const QString &AStatus = cStatusEnabled,
                const QString &ABegin = "08:00:00")
    {
        Store().Plans.AddPlan(TPlan{"", AType, "", AName, "x", ABegin, "09:00:00",
                                    QStringLiteral(TPM_TEST_DATA_DIR "/tone_3s.mp3"), cNoLimit,
                                    cNoLimit});
        // The new row's ID is taken as the largest in tb_Plan. That holds while each insert gets a
        // larger ID than the rows before it.
        const QString id = Store()
                               .Database.Query(TSql().Add("select max(ID) as ID from tb_Plan"))
                               ->FieldAsString("ID");
        if (AStatus != cStatusEnabled)
            Store().Plans.SetPlanStatusById(AStatus, id);
        return id;
    }
    void Show()
    {
        // The window gets the folder's context with the fixed clock. ShowLoaded must report its
        // lists loaded, or the run stops.
        Form = std::make_unique<TfrmMain>(Folder.Context(Clock));
        if (!ShowLoaded(*Form))
            qFatal("the main window did not load its lists");
    }
    TGridView *Grid(const char *AName) const { return Control<TGridView>(Form.get(), AName); }
    // Runs the command of a grid menu by its caption.
    void Command(const char *AMenu, const QString &ACaption)
    {
        for (QAction *action : Control<QMenu>(Form.get(), AMenu)->actions())
            if (action->text() == ACaption)
                return action->trigger();
        QFAIL("no such menu item");
    }
    // Clicks a row of AGrid through the window, as the system delivers it
    // (a right press brings the menu too); ARow -1 is empty space below the
    // rows, right of the last column the row still counts.
    void Click(TGridView *AGrid, Qt::MouseButton AButton, int ARow)
    {
        // 5 px in from the bottom-right corner of the viewport: right of the last column, and
        // below the last row when the grid has room to spare.
        QPoint at(AGrid->viewport()->width() - 5, AGrid->viewport()->height() - 5);
        if (ARow >= 0)
            at.setY(AGrid->visualRect(AGrid->Model()->index(ARow, 0)).center().y());
        // For ARow -1 the point must really miss every row, so the grid needs fewer rows than fit.
        QVERIFY(ARow >= 0 || !AGrid->indexAt(at).isValid());
        // The click goes to the window's native handle, at the point mapped into the form. It
        // therefore passes through the window like a system click rather than going straight to
        // the grid.
        QTest::mouseClick(Form->windowHandle(), AButton, {},
                          AGrid->viewport()->mapTo(Form.get(), at));
    }
    // The same point rules as Click, with a left double-click.
    void DoubleClick(TGridView *AGrid, int ARow)
    {
        QPoint at(AGrid->viewport()->width() - 5, AGrid->viewport()->height() - 5);
        if (ARow >= 0)
            at.setY(AGrid->visualRect(AGrid->Model()->index(ARow, 0)).center().y());
        QVERIFY(ARow >= 0 || !AGrid->indexAt(at).isValid());
        QTest::mouseDClick(Form->windowHandle(), Qt::LeftButton, {},
                           AGrid->viewport()->mapTo(Form.get(), at));
    }
    // Writes AText under AName in the folder and returns the path; a failed or short write stops
    // the run.
    QString WriteFile(const QString &AName, const QByteArray &AText) const
    {
        const QString path = Folder.Path() + '/' + AName;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(AText) != AText.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Answers the next file dialog with AFile.
    void ChooseFile(const QString &AFile)
    {
        // Call this before the command that opens the dialog. The single-shot runs once the
        // dialog's own event loop turns, waits for the modal file dialog to appear, picks AFile
        // and accepts it.
        QTimer::singleShot(0, [AFile] {
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            dialog->selectFile(AFile);
            // accept is invoked as a slot through the meta-object, so the dialog closes with that
            // file chosen.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    void Focus(const char *AGrid, int ARow)
    {
        TGridView *grid = Grid(AGrid);
        // Sets the current index without a click; the commands take it as the focused row.
        grid->setCurrentIndex(grid->Model()->index(ARow, 0));
    }
    // Each row as name/status, read from the model in the order the grid shows after any sort.
    QStringList Names(const char *AGrid) const
    {
        const TGridModel *model = Grid(AGrid)->Model();
        QStringList names;
        for (int r = 0; r < model->RowCount(); ++r)
            names << model->GetCell(PlanCell::PlanName, r) + '/' +
                         model->GetCell(PlanCell::Status, r);
        return names;
    }
    // Reads a plan's status straight from the database, apart from what the grid shows.
    QString Status(const QString &AID) const
    {
        return Store()
            .Database.Query(TSql().Add("select Status from tb_Plan where ID=?", SqlId(AID)))
            ->FieldAsString("Status");
    }
    // Counts the rows of ATable; the name goes into the SQL as given.
    int Count(const QString &ATable) const
    {
        return Store().Database.Query(TSql().Add("select ID from " + ATable))->RowCount();
    }
};

} // namespace

// Stands for the desktop's handler of web addresses.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList Urls;
    // QDesktopServices calls the handler's method by name through the meta-object, so open must be
    // invokable and take a QUrl.
    Q_INVOKABLE void open(const QUrl &AUrl) { Urls << AUrl.toString(); }
};

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    // Commands on the focused row go by its ID, with or without a sort,
    // and do nothing without a focused row.
    void focusedRowCommands()
    {
        TWindow w;
        const QString a = w.Add(cPlanTypeDay, "a", cStatusEnabled, "08:00:00");
        const QString b = w.Add(cPlanTypeDay, "b", cStatusEnabled, "09:00:00");
        w.Show();
        TfrmMain &f = *w.Form;
        // No row is focused yet, so each of these four commands does nothing: both plans stay, and
        // the player never opens.
        for (const char *command : {"删除", "启用", "禁用", "试听"})
            w.Command("pmDay", command);
        QCOMPARE(w.Count("tb_Plan"), 2);
        QVERIFY(!f.Playback()->Player().IsOpen());

        // Sorted by name descending, row 0 is b.
        w.Grid("vstDay")->Model()->HeaderClick(PlanCell::PlanName, Qt::LeftButton);
        // With the descending sort, row 0 shows b although a was added first. The command must act
        // on b's ID, not on the row's place in insert order.
        w.Focus("vstDay", 0);
        w.Command("pmDay", "禁用");
        QCOMPARE(w.Status(b), cStatusDisabled);
        QCOMPARE(w.Status(a), cStatusEnabled);
        QCOMPARE(w.Names("vstDay"), (QStringList{"b/已禁用", "a/已启用"}));
        // The reload leaves no row focused: a second command does nothing.
        QCOMPARE(w.Grid("vstDay")->FocusedRow(), -1);
        w.Command("pmDay", "启用");
        QCOMPARE(w.Status(b), cStatusDisabled);

        // Row 1 is now a. Deleting from the menu asks nothing.
        w.Focus("vstDay", 1);
        w.Command("pmDay", "删除");
        QCOMPARE(w.Boxes.Seen.size(), 0);
        QCOMPARE(w.Names("vstDay"), QStringList{"b/已禁用"});
        QCOMPARE(w.Count("tb_Plan"), 1);

        w.Focus("vstDay", 0);
        // b plays the 3-second tone, and its length shows as 00:00:03.
        w.Command("pmDay", "试听");
        QCOMPARE(f.Playback()->Player().Mode(), TAudioPlayer::TMode::Playing);
        QCOMPARE(f.Playback()->AllTime(), QStringLiteral("00:00:03"));
    }

    // 试听 while a plan plays says why it does nothing, and the plan's
    // music plays on.
    void listenWhilePlanPlays()
    {
        TWindow w;
        w.Add(cPlanTypeDay, "课间", cStatusEnabled, "08:00:00");
        w.Add(cPlanTypeDay, "另一个", cStatusEnabled, "10:00:00");
        w.Show();
        // At 08:00 the first plan is due. The timer tick then starts it, so row 0 of the playing
        // list is playing.
        w.Form->Schedule()->CheckPlans(QDateTime(QDate(2017, 5, 1), QTime(8, 0, 0)));
        w.Form->Playback()->tmrCheckPlayingTimer();
        QCOMPARE(w.Form->Playback()->PlayingRow(), 0);
        const QString playing = w.Form->Playback()->Player().FileName();
        w.Focus("vstDay", 1);
        // Listening to the other plan brings exactly one message and leaves the same file playing.
        w.Command("pmDay", "试听");
        QCOMPARE(w.Boxes.Seen.size(), 1);
        QCOMPARE(w.Boxes.Seen[0].Text,
                 QStringLiteral("正在播放计划，不能试听。请等计划播放完毕后再试听。"));
        QCOMPARE(w.Form->Playback()->Player().FileName(), playing);
        QCOMPARE(w.Form->Playback()->Player().Mode(), TAudioPlayer::TMode::Playing);
    }

    // Listening plays on the sound output chosen in the settings, as the
    // plans do.
    void listenOnChosenOutput()
    {
        // Output goes to named outputs that MusicHeardIn can check. One is the default; the other
        // is chosen by a name with a space in it.
        TDiskAudio audio;
        const QString defaultOut = audio.Default();
        const QString chosenOut = audio.Output(QStringLiteral("礼堂 音箱.raw"));
        TWindow w;
        // Written before Show, so the window starts with this output chosen.
        w.Folder.WriteConfig(("[Main]\r\nAudioDevice=" + chosenOut + "\r\n").toUtf8());
        w.Add(cPlanTypeDay, "a");
        w.Show();
        w.Focus("vstDay", 0);
        w.Command("pmDay", "试听");
        TAudioPlayer &player = w.Form->Playback()->Player();
        QCOMPARE(player.Mode(), TAudioPlayer::TMode::Playing);
        // 300 ms lets music reach the output before the player is closed.
        QTest::qWait(300);
        player.Close();
        QVERIFY(MusicHeardIn(chosenOut));
        QVERIFY(!MusicHeardIn(defaultOut));
    }

    // Listening counts its music down on the side panel as a plan does,
    // and its buttons are free the moment the music has ended.
    void listenCountsDown()
    {
        TDiskAudio audio;
        TWindow w;
        w.Add(cPlanTypeDay, "a");
        w.Show();
        auto *remaining = Control<QLabel>(w.Form.get(), "lblRemainingTime");
        auto *stop = Control<QPushButton>(w.Form.get(), "btnStop");
        auto *pause = Control<QPushButton>(w.Form.get(), "btnPause");
        w.Focus("vstDay", 0);
        QElapsedTimer clock;
        clock.start();
        w.Command("pmDay", "试听");
        // Right after 试听 the label shows the full 3 seconds, and both buttons are enabled.
        QCOMPARE(remaining->text(), QStringLiteral("00:00:03"));
        QVERIFY(stop->isEnabled() && pause->isEnabled());
        QStringList shown{remaining->text()};
        // Polls every 20 ms, for at most 10 s, until the stop button is disabled, and records each
        // new label text. Each second shown is thus listed once, in order.
        while (stop->isEnabled() && clock.elapsed() < 10000) {
            QTest::qWait(20);
            if (shown.last() != remaining->text())
                shown << remaining->text();
        }
        const qint64 ended = clock.elapsed();
        QCOMPARE(shown, (QStringList{"00:00:03", "00:00:02", "00:00:01", "00:00:00"}));
        // The disk driver plays a little fast; the end is the music's, not
        // a timer's later check.
        QVERIFY2(ended >= 2800 && ended < 3600, qPrintable(QString::number(ended)));
        QVERIFY(!pause->isEnabled());
        QCOMPARE(w.Form->Playback()->Player().Mode(), TAudioPlayer::TMode::NotReady);
        // Listening writes nothing to the log.
        QCOMPARE(w.Count("tb_Log"), 0);
    }

    // A command acts on the row the user pointed at with the right click,
    // whatever row was clicked before; a right click on empty space, or a
    // row that has left the grid, leaves nothing for it to act on.
    void pointedRowCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("rightClicked");
        QTest::addColumn<QStringList>("expected");
        const QStringList both{"a/已启用", "b/已启用"};
        QTest::newRow("禁用 the pointed row") << "禁用" << 1 << QStringList{"a/已启用", "b/已禁用"};
        QTest::newRow("删除 the pointed row") << "删除" << 1 << QStringList{"a/已启用"};
        // -1 is a right click on the empty space under the rows. The row focused by the left click
        // must not be used instead, so both plans stay.
        QTest::newRow("禁用 on empty space") << "禁用" << -1 << both;
        QTest::newRow("删除 on empty space") << "删除" << -1 << both;
        QTest::newRow("启用 on empty space") << "启用" << -1 << both;
    }
    void pointedRowCommands()
    {
        QFETCH(QString, command);
        QFETCH(int, rightClicked);
        QFETCH(QStringList, expected);
        TWindow w;
        w.Add(cPlanTypeDay, "a", cStatusEnabled, "08:00:00");
        w.Add(cPlanTypeDay, "b", cStatusEnabled, "09:00:00");
        w.Show();
        // Real mouse events need the window on screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
        // The day tab must be current for its grid to be visible and clickable.
        w.Form->findChild<QTabWidget *>("pgcPlan")->setCurrentWidget(
            Control<QWidget>(w.Form.get(), "tbshtDay"));
        TGridView *grid = w.Grid("vstDay");
        // A left click on row 0 focuses it, so the command has to ignore that row and use the
        // right-clicked one.
        w.Click(grid, Qt::LeftButton, 0);
        QCOMPARE(grid->FocusedRow(), 0);
        w.Click(grid, Qt::RightButton, rightClicked);
        // The right press itself opened the menu.
        QVERIFY(Control<QMenu>(w.Form.get(), "pmDay")->isVisible());
        w.Command("pmDay", command);
        // Triggering an action does not close the menu, so it is hidden before the next check.
        Control<QMenu>(w.Form.get(), "pmDay")->hide();
        QCOMPARE(w.Names("vstDay"), expected);
        // Not even 删除 asks a question.
        QCOMPARE(w.Boxes.Seen.size(), 0);
    }

    // "停止所选计划" stops the playing-list row that was right-clicked; once
    // that row has left the list no other row is focused in its place.
    void stopPointedPlayingRow()
    {
        TWindow w;
        w.Show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
        TfrmMain &f = *w.Form;
        // Three 10-second plans go straight into the playing list. The tick starts the first and
        // leaves the others waiting.
        for (const char *name : {"a", "b", "c"})
            f.Schedule()->AddToPlayingList(
                TPlan{"", cPlanTypeDay, cStatusEnabled, name, "x", "07:00:00", "07:30:00",
                      QStringLiteral(TPM_TEST_DATA_DIR "/tone_10s.mp3"), cNoLimit, cNoLimit});
        f.Playback()->tmrCheckPlayingTimer();
        TGridView *grid = w.Grid("vstPlaying");
        QCOMPARE(w.Names("vstPlaying"), (QStringList{"a/正在播放", "b/等待播放", "c/等待播放"}));

        // Right-clicks b, the second row, which is waiting.
        w.Click(grid, Qt::RightButton, 1);
        w.Command("pmPlaying", "停止所选计划");
        Control<QMenu>(w.Form.get(), "pmPlaying")->hide();
        QCOMPARE(w.Names("vstPlaying"), (QStringList{"a/正在播放", "c/等待播放"}));
        // The removed row leaves no focus behind; c does not take its place.
        QCOMPARE(grid->FocusedRow(), -1);
        // Nothing focused: the same command again stops nothing.
        w.Command("pmPlaying", "停止所选计划");
        QCOMPARE(w.Names("vstPlaying"), (QStringList{"a/正在播放", "c/等待播放"}));
    }

    // Keys on a grid run its menu's commands on the focused row: F2 and
    // Enter "修改", Delete "删除" (no question, as from the menu).
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("editorOpen");
        QTest::newRow("F2") << int(Qt::Key_F2) << QStringList{"a/已启用", "b/已启用"} << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << QStringList{"a/已启用", "b/已启用"}
                               << true;
        // Delete removes row 1, which is b, at once.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QStringList{"a/已启用"} << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(QStringList, names);
        QFETCH(bool, editorOpen);
        TWindow w;
        w.Add(cPlanTypeDay, "a", cStatusEnabled, "08:00:00");
        w.Add(cPlanTypeDay, "b", cStatusEnabled, "09:00:00");
        w.Show();
        TGridView *grid = w.Grid("vstDay");
        w.Focus("vstDay", 1);
        // The key must reach the grid, so it gets keyboard focus.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key(key));
        QCOMPARE(w.Names("vstDay"), names);
        // F2 and Enter open the day editor on b; Delete opens nothing.
        QCOMPARE(w.Form->EditDay()->isVisible(), editorOpen);
        if (editorOpen)
            QCOMPARE(Control<QLineEdit>(w.Form->EditDay(), "edtPlanName")->text(),
                     QStringLiteral("b"));
        QCOMPARE(w.Boxes.Seen.size(), 0);
        // The playing list has no such commands: the keys do nothing there.
        QTest::keyClick(w.Grid("vstPlaying"), Qt::Key(key));
        QCOMPARE(w.Boxes.Seen.size(), 0);
    }

    void deleteAll_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // No keeps all four plans. Yes leaves only the daily plan, since only the one-time type is
        // deleted.
        QTest::newRow("no") << int(QMessageBox::No) << 4;
        QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    }
    // "删除全部" asks, then removes every plan of the type, shown or not.
    void deleteAll()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        TWindow w;
        w.Add(cPlanTypeOnce, "a");
        w.Add(cPlanTypeOnce, "done", cStatusDone);
        w.Add(cPlanTypeOnce, "waiting", cStatusWaiting);
        w.Add(cPlanTypeDay, "daily");
        w.Show();
        // Queued before the command, so the box finds its answer.
        w.Boxes.Queue(QMessageBox::StandardButton(answer));
        w.Command("pmOnce", "删除全部");
        QCOMPARE(w.Boxes.Seen.size(), 1);
        QCOMPARE(w.Boxes.Seen[0].Text,
                 QStringLiteral("即将删除【一次性定时播放】的全部计划，删除后不能恢复！\n\n"
                                "选择【是】继续删除，选择【否】取消操作。"));
        QCOMPARE(w.Boxes.Seen[0].Title, QStringLiteral("确认"));
        QCOMPARE(w.Count("tb_Plan"), left);
        // Before deleting, the one-time grid shows a single row. The done and waiting plans are
        // not shown, yet they are deleted too.
        QCOMPARE(w.Form->Adapter("vstOnce")->RowCount(), left == 1 ? 0 : 1);
    }

    // "删除全部运行日志" asks first, with No the default: Enter or Esc keeps
    // the proof of play.
    void deleteAllLog_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("no") << int(QMessageBox::No) << 2;
        QTest::newRow("yes") << int(QMessageBox::Yes) << 0;
    }
    void deleteAllLog()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        TWindow w;
        for (const char *at : {"2017-05-01 06:30:00", "2017-04-30 06:30:00"})
            QVERIFY(Store().Log.AddLog(at,
                                       TPlan{"", cPlanTypeDay, "", "早", "每天", "06:30:00",
                                             "06:31:00", "/a.mp3", cNoLimit, cNoLimit},
                                       cStatusDone, {}));
        w.Show();
        // Shows every log record, so both days are in the grid before deleting. The grid count
        // below then matches the table count in both cases.
        w.Command("pmLog", "显示全部运行日志");
        w.Boxes.Queue(QMessageBox::StandardButton(answer));
        w.Command("pmLog", "删除全部运行日志");
        QCOMPARE(w.Boxes.Seen.size(), 1);
        QCOMPARE(w.Boxes.Seen[0].Text,
                 QStringLiteral("即将删除【运行日志】的全部记录，删除后不能恢复！\n\n"
                                "选择【是】继续删除，选择【否】取消操作。"));
        // With No as the default button, Enter or Esc keeps the log.
        QCOMPARE(w.Boxes.Seen[0].Default, QMessageBox::No);
        QCOMPARE(w.Count("tb_Log"), left);
        QCOMPARE(w.Form->Adapter("vstLog")->RowCount(), left);
    }

    // A double-click on a row of a plan, holiday or make-up grid opens
    // "修改" for the row under the pointer; on empty space, the playing
    // list or the log it does nothing.
    void doubleClickEdits_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opened");
        QTest::newRow("daily plan") << "tbshtDay"
                                    << "vstDay" << 1 << "b";
        QTest::newRow("daily plan, first row") << "tbshtDay"
                                               << "vstDay" << 0 << "a";
        QTest::newRow("daily, empty space") << "tbshtDay"
                                            << "vstDay" << -1 << "";
        QTest::newRow("holiday") << "tbshtHoliday"
                                 << "vstHoliday" << 1 << "国庆节";
        QTest::newRow("make-up day") << "tbshtWorkday"
                                     << "vstWorkday" << 0 << "补班";
        // An empty tab means the grid is visible without switching tabs.
        QTest::newRow("playing list") << ""
                                      << "vstPlaying" << 0 << "";
        QTest::newRow("log") << ""
                             << "vstLog" << 0 << "";
    }
    void doubleClickEdits()
    {
        QFETCH(QString, tab);
        QFETCH(QString, grid);
        QFETCH(int, row);
        QFETCH(QString, opened);
        TWindow w;
        w.Add(cPlanTypeDay, "a", cStatusEnabled, "08:00:00");
        w.Add(cPlanTypeDay, "b", cStatusEnabled, "09:00:00");
        Store().Holidays.AddHoliday({"", cStatusEnabled, "元旦", "2017-01-01", "2017-01-01"});
        Store().Holidays.AddHoliday({"", cStatusEnabled, "国庆节", "2017-10-01", "2017-10-07"});
        Store().Workdays.AddWorkday({"", cStatusEnabled, "补班", "2017-09-30", "周一"});
        QVERIFY(Store().Log.AddLog("2017-05-01 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "早", "每天", "06:30:00", "06:31:00",
                                         "/a.mp3", cNoLimit, cNoLimit},
                                   cStatusDone, {}));
        w.Show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Form.get()));
        // Added after Show, so the playing list holds one playing plan, which the double click
        // must not disturb.
        w.Form->Schedule()->AddToPlayingList(
            TPlan{"", cPlanTypeDay, cStatusEnabled, "响铃", "x", "07:00:00", "07:30:00",
                  QStringLiteral(TPM_TEST_DATA_DIR "/tone_10s.mp3"), cNoLimit, cNoLimit});
        w.Form->Playback()->tmrCheckPlayingTimer();
        if (!tab.isEmpty())
            w.Form->findChild<QTabWidget *>("pgcPlan")->setCurrentWidget(
                Control<QWidget>(w.Form.get(), tab));
        TGridView *view = w.Grid(qPrintable(grid));
        QVERIFY(view->isVisible());
        w.DoubleClick(view, row);
        // Collects the text of every line edit whose name ends in "Name" in each visible editor.
        // With one editor open, this is the name of the row it was opened for.
        const QList<QWidget *> editors{w.Form->EditDay(), w.Form->EditHoliday(),
                                       w.Form->EditWorkday()};
        QStringList open;
        for (QWidget *editor : editors)
            if (editor->isVisible())
                for (QLineEdit *name : editor->findChildren<QLineEdit *>())
                    if (name->objectName().endsWith("Name"))
                        open << name->text();
        QCOMPARE(open, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(w.Boxes.Seen.size(), 0);
        // The plan is still playing after any of these double-clicks.
        QCOMPARE(w.Names("vstPlaying"), QStringList{"响铃/正在播放"});
    }

    // The bulk status commands touch enabled and disabled plans only.
    void bulkStatus()
    {
        TWindow w;
        const QString a = w.Add(cPlanTypeOnce, "a", cStatusDisabled);
        const QString done = w.Add(cPlanTypeOnce, "done", cStatusDone);
        const QString stopped = w.Add(cPlanTypeOnce, "stopped", cStatusUserStopped);
        const QString other = w.Add(cPlanTypeDay, "daily", cStatusDisabled);
        w.Show();
        // 启用全部 on the one-time menu changes only a. Done and user-stopped plans keep their status,
        // and the daily plan is of another type.
        w.Command("pmOnce", "启用全部");
        QCOMPARE(w.Status(a), cStatusEnabled);
        QCOMPARE(w.Status(done), cStatusDone);
        QCOMPARE(w.Status(stopped), cStatusUserStopped);
        QCOMPARE(w.Status(other), cStatusDisabled);
        // Only a shows in the one-time grid.
        QCOMPARE(w.Names("vstOnce"), QStringList{"a/已启用"});
        w.Command("pmOnce", "禁用全部");
        QCOMPARE(w.Status(a), cStatusDisabled);
        QCOMPARE(w.Status(done), cStatusDone);
    }

    void holidayCommands()
    {
        TWindow w;
        Store().Holidays.AddHoliday(THoliday{"", cStatusEnabled, "a", "2017-10-01", "2017-10-07"});
        Store().Holidays.AddHoliday(THoliday{"", cStatusEnabled, "b", "2017-11-01", "2017-11-02"});
        w.Show();
        const TVirtualTreeAdapter *holidays = w.Form->Adapter("vstHoliday");
        const auto statuses = [&] {
            QStringList s;
            for (int r = 0; r < holidays->RowCount(); ++r)
                s << holidays->GetCell(HolidayCell::HolidayName, r) + '/' +
                         holidays->GetCell(HolidayCell::Status, r);
            return s;
        };
        // With nothing focused, 禁用 changes nothing.
        w.Command("pmHoliday", "禁用");
        QCOMPARE(statuses(), (QStringList{"a/已启用", "b/已启用"}));
        w.Focus("vstHoliday", 1);
        w.Command("pmHoliday", "禁用");
        QCOMPARE(statuses(), (QStringList{"a/已启用", "b/已禁用"}));
        w.Command("pmHoliday", "禁用全部");
        QCOMPARE(statuses(), (QStringList{"a/已禁用", "b/已禁用"}));
        w.Command("pmHoliday", "启用全部");
        QCOMPARE(statuses(), (QStringList{"a/已启用", "b/已启用"}));
        w.Focus("vstHoliday", 0);
        // Deleting one holiday asks nothing, so the first box seen is the one for 删除全部.
        w.Command("pmHoliday", "删除");
        QCOMPARE(statuses(), QStringList{"b/已启用"});
        w.Boxes.Queue(QMessageBox::Yes);
        w.Command("pmHoliday", "删除全部");
        // value(0) gives an empty record if no box was seen, so the comparison fails rather than
        // reading past the list.
        QCOMPARE(w.Boxes.Seen.value(0).Text,
                 QStringLiteral("即将删除【排除节假日】的全部记录，删除后不能恢复！\n\n"
                                "选择【是】继续删除，选择【否】取消操作。"));
        QCOMPARE(w.Count("tb_Holiday"), 0);
        QCOMPARE(holidays->RowCount(), 0);
    }

    // The make-up workdays' tab: added and changed in their editor (one a
    // date), enabled, disabled and deleted like the holidays.
    void workdayCommands()
    {
        TWindow w;
        w.Show();
        const TVirtualTreeAdapter *workdays = w.Form->Adapter("vstWorkday");
        // Each workday row as name/date/weekday/status.
        const auto rows = [&] {
            QStringList s;
            for (int r = 0; r < workdays->RowCount(); ++r)
                s << workdays->GetCell(WorkdayCell::WorkdayName, r) + '/' +
                         workdays->GetCell(WorkdayCell::WorkDate, r) + '/' +
                         workdays->GetCell(WorkdayCell::FollowWeekday, r) + '/' +
                         workdays->GetCell(WorkdayCell::Status, r);
            return s;
        };
        TfrmEditWorkday *editor = w.Form->EditWorkday();
        w.Command("pmWorkday", "添加");
        QCOMPARE(editor->windowTitle(), QStringLiteral("添加: 调休上班日"));
        auto *name = Control<QLineEdit>(editor, "edtWorkdayName");
        auto *date = Control<TDateEntry>(editor, "deWorkDate");
        auto *follows = Control<QComboBox>(editor, "cbbFollowWeekday");
        auto *message = Control<QLabel>(editor, "lblMsg");
        auto *ok = Control<QPushButton>(editor, "btnOk");
        // A new make-up day starts on the fixed clock's date.
        QCOMPARE(date->text(), QStringLiteral("2017-05-01"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // OK without a name is refused, with a message inside the editor.
        QCOMPARE(message->text(), QStringLiteral("提示: 请填写调休名称！"));
        // The apostrophe must come through storage and display unchanged.
        name->setText("国庆调休 'Sat'");
        date->setDate(QDate(2017, 9, 30));
        // Index 4 is 周五, as the stored row shows; index 0 is 周一 and index 6 is 周日.
        follows->setCurrentIndex(4);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("添加成功！"));
        name->setText("again");
        QTest::mouseClick(ok, Qt::LeftButton);
        // A second make-up day on a date that already has one is refused.
        QCOMPARE(message->text(), QStringLiteral("提示: 这一天已有调休上班日！"));
        // On a new date the same name is accepted, following 周一.
        date->setDate(QDate(2017, 10, 14));
        follows->setCurrentIndex(0);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(rows(), (QStringList{"国庆调休 'Sat'/2017-09-30/周五/已启用",
                                      "again/2017-10-14/周一/已启用"}));
        editor->close();

        // A change keeps its own date, and may not take another's.
        w.Focus("vstWorkday", 1);
        // Row 1 is "again", on 10-14.
        w.Command("pmWorkday", "修改");
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改: 调休上班日"));
        QCOMPARE(name->text(), QStringLiteral("again"));
        QCOMPARE(follows->currentText(), QStringLiteral("周一"));
        // Moving it onto 09-30, which the other day holds, is refused; keeping its own date below
        // is allowed.
        date->setDate(QDate(2017, 9, 30));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(message->text(), QStringLiteral("提示: 这一天已有调休上班日！"));
        date->setDate(QDate(2017, 10, 14));
        follows->setCurrentIndex(6);
        // A successful change is reported in a message box, answered with Ok.
        w.Boxes.Queue(QMessageBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(w.Boxes.Seen.value(0).Text, QStringLiteral("修改成功！"));
        QCOMPARE(rows().value(1), QStringLiteral("again/2017-10-14/周日/已启用"));

        w.Focus("vstWorkday", 0);
        w.Command("pmWorkday", "禁用");
        QCOMPARE(rows().value(0), QStringLiteral("国庆调休 'Sat'/2017-09-30/周五/已禁用"));
        // After the reload nothing is focused, so this second 禁用 changes nothing. 启用全部 then
        // enables the disabled row.
        w.Command("pmWorkday", "禁用");
        w.Command("pmWorkday", "启用全部");
        QCOMPARE(rows().value(0).endsWith("已启用"), true);
        w.Focus("vstWorkday", 0);
        w.Command("pmWorkday", "删除");
        QCOMPARE(rows().size(), 1);
        // No keeps the last day; Yes then removes it.
        w.Boxes.Queue(QMessageBox::No);
        w.Command("pmWorkday", "删除全部");
        QCOMPARE(rows().size(), 1);
        w.Boxes.Queue(QMessageBox::Yes);
        w.Command("pmWorkday", "删除全部");
        QCOMPARE(w.Boxes.Seen.last().Text,
                 QStringLiteral("即将删除【调休上班日】的全部记录，删除后不能恢复！\n\n"
                                "选择【是】继续删除，选择【否】取消操作。"));
        QCOMPARE(w.Count("tb_Workday"), 0);
        QCOMPARE(rows(), QStringList());
    }

    // A calendar file picked from the holidays' or the make-up workdays'
    // menu fills both tabs and says what it added; a broken one says why
    // and adds nothing.
    void importCalendar_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("holidays");
        QTest::addColumn<int>("workdays");
        // A CSV with a header, one holiday, and one make-up day naming 周五.
        const QByteArray good = "类型,名称,开始日期,结束日期,按星期\n"
                                "节假日,国庆节,2027-10-01,2027-10-07,\n"
                                "调休上班,补班,2027-09-25,,周五\n";
        const QStringList goodRows{"添加 节假日 国庆节 2027-10-01 至 2027-10-07",
                                   "添加 调休上班 补班 2027-09-25 周五"};
        QTest::newRow("from the holidays")
            << "pmHoliday" << good << goodRows << "添加了 2 项" << 1 << 1;
        // The same file through either menu fills both tabs.
        QTest::newRow("from the make-up days")
            << "pmWorkday" << good << goodRows << "添加了 2 项" << 1 << 1;
        // The second line has kind "坏" and no dates. It shows as 无法读取 and counts as not imported,
        // while the first line is added.
        QTest::newRow("a line that cannot be read")
            << "pmHoliday" << QByteArray("节假日,国庆节,2027-10-01,,\n坏,x,,,\n")
            << QStringList{"添加 节假日 国庆节 2027-10-01", "无法读取 节假日 x"}
            << "添加了 1 项，跳过 0 项（已存在），1 项没有导入" << 1 << 0;
        // Nothing readable: no preview rows, and the result names the file and the first bad line.
        QTest::newRow("nothing readable")
            << "pmHoliday" << QByteArray("坏,x,,,\n") << QStringList()
            << "导入失败，什么也没有添加：“日历.csv”文件中没有可以读取的节"
               "假日或调休上班日。第 1 行（x）：类型须为"
            << 0 << 0;
    }
    // A calendar file is shown before it is stored; 导入 (Enter) stores it.
    void importCalendar()
    {
        QFETCH(QString, menu);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, shown);
        QFETCH(QString, message);
        QFETCH(int, holidays);
        QFETCH(int, workdays);
        TWindow w;
        w.Show();
        // The file's name appears in the failure message of the last row.
        const QString file = w.WriteFile("日历.csv", text);
        // Set up before the command, so the file dialog it opens is answered.
        w.ChooseFile(file);
        w.Command(menu.toLatin1().constData(), "从日历文件导入…");
        if (!shown.isEmpty()) {
            QCOMPARE(ImportRows(w.Form.get()), shown);
            // Nothing is stored while the preview is open.
            QCOMPARE(w.Count("tb_Holiday"), 0);
            // Return is sent to whichever widget of the import window has focus; the rows are
            // stored only now.
            QTest::keyClick(w.Form->CalendarImport()->focusWidget(), Qt::Key_Return);
        }
        const QString result = ImportResult(w.Form.get());
        QVERIFY2(result.startsWith(message), qPrintable(result));
        // Results go to their own window, never to a message box.
        QCOMPARE(w.Boxes.Seen.size(), 0);
        QCOMPARE(w.Form->Adapter("vstHoliday")->RowCount(), holidays);
        QCOMPARE(w.Form->Adapter("vstWorkday")->RowCount(), workdays);
        QCOMPARE(w.Count("tb_Holiday"), holidays);
    }

    // The weekday a make-up day follows is chosen in the list, stored, and
    // offered again for that date the next time; 取消 stores nothing.
    void importCalendarChoices()
    {
        TWindow w;
        w.Show();
        // A calendar with no VERSION or PRODID and a header line the format does not define. The
        // first 国庆节（班） names no weekday and is offered 周一; the second names 周二 in its description.
        const QString file = w.WriteFile(
            "日历.ics", "BEGIN:VCALENDAR\r\nTIMEZONE-ID:Asia/Shanghai\r\n"
                        "BEGIN:VEVENT\r\nSUMMARY:国庆节（班）\r\nDTSTART;VALUE=DATE:20250928\r\n"
                        "END:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:国庆节（班）\r\n"
                        "DESCRIPTION:按周二课表\r\nDTSTART;VALUE=DATE:20251011\r\nEND:VEVENT\r\n"
                        "END:VCALENDAR\r\n");
        w.ChooseFile(file);
        w.Command("pmWorkday", "从日历文件导入…");
        QCOMPARE(ImportRows(w.Form.get()),
                 (QStringList{"添加 调休上班 国庆节（班） 2025-09-28 周一",
                              "添加 调休上班 国庆节（班） 2025-10-11 周二"}));
        TfrmCalendarImport *window = w.Form->CalendarImport();
        QVERIFY(Control<QLabel>(window, "lblCalendarImport")->text().contains("有 1 个调休上班日"));
        // 取消 first: nothing stored, nothing remembered.
        QTest::mouseClick(Control<QPushButton>(window, "btnCancel"), Qt::LeftButton);
        // 取消 closes the window and nothing is stored.
        QVERIFY(!window->isVisible());
        QCOMPARE(w.Count("tb_Workday"), 0);

        w.ChooseFile(file);
        w.Command("pmWorkday", "从日历文件导入…");
        QTRY_VERIFY(window->isVisible());
        auto *first = Control<QComboBox>(window, "cbbWeekday0");
        // Index 2 of the first row's list is 周三, which is then stored for 09-28; the second row
        // keeps 周二.
        first->setCurrentIndex(2);
        QTest::mouseClick(Control<QPushButton>(window, "btnImport"), Qt::LeftButton);
        QVERIFY(ImportResult(w.Form.get()).startsWith("添加了 2 项"));
        QStringList stored;
        for (const TWorkday &day : Store().Workdays.GetWorkdayList())
            stored << day.WorkDate + ' ' + day.FollowWeekday;
        QCOMPARE(stored, (QStringList{"2025-09-28 周三", "2025-10-11 周二"}));

        // The choice is offered again for that date.
        Store().Workdays.DeleteWorkdays(false);
        // With the stored days deleted and the grid reloaded, 09-28 is free to import again, and
        // 周三 is offered for it.
        w.Form->GetWorkdayList();
        w.ChooseFile(file);
        w.Command("pmWorkday", "从日历文件导入…");
        QCOMPARE(ImportRows(w.Form.get()).value(0),
                 QStringLiteral("添加 调休上班 国庆节（班） 2025-09-28 周三"));
    }

    // A published three-year calendar as it comes (a header line the
    // standard lacks, vendor markers, folded lines, festivals that are no
    // days off, a holiday split around another): one import through the
    // window, then every day of those years previews as the calendar says,
    // and a second import adds nothing.
    void publishedCalendar()
    {
        TWindow w;
        // One weekly plan per weekday, named 周课1 to 周课7 by day number, plus a daily bell. The
        // preview check below reads from these names which weekday's plans played.
        for (int day = 1; day <= 7; ++day)
            Store().Plans.AddPlan(TPlan{"", cPlanTypeWeek, cStatusEnabled,
                                        "周课" + QString::number(day), WeekdayName(day), "08:00:00",
                                        "08:01:00", "/m.mp3", cNoLimit, cNoLimit});
        Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, cStatusEnabled, "每天的铃", "每天",
                                    "07:00:00", "07:01:00", "/m.mp3", cNoLimit, cNoLimit});
        w.Show();
        // The published calendar kept with the test data.
        const QString file = QStringLiteral(TPM_TEST_DATA_DIR "/holidays_cn_2024_2026.ics");
        w.ChooseFile(file);
        w.Command("pmHoliday", "从日历文件导入…");
        const QStringList rows = ImportRows(w.Form.get());
        // 22 holidays and 19 make-up days to add, and 5 events marked 不导入.
        QCOMPARE(rows.filter(QRegularExpression("^添加")).size(), 22 + 19);
        QCOMPARE(rows.filter(QRegularExpression("^不导入")).size(), 5);
        // Return starts the import; the headline repeats the counts.
        QTest::keyClick(w.Form->CalendarImport()->focusWidget(), Qt::Key_Return);
        QVERIFY(ImportResult(w.Form.get())
                    .startsWith("添加了 41 项，跳过 0 项（已存在），5 项没有导入"));

        // The calendar as the school reads it: days off and make-up days.
        const QList<std::tuple<const char *, const char *, QStringList>> official{
            {"2023-12-30", "2024-01-01", {}},
            {"2024-02-10", "2024-02-17", {"2024-02-04", "2024-02-18"}},
            {"2024-04-04", "2024-04-06", {"2024-04-07"}},
            {"2024-05-01", "2024-05-05", {"2024-04-28", "2024-05-11"}},
            {"2024-06-08", "2024-06-10", {}},
            {"2024-09-15", "2024-09-17", {"2024-09-14"}},
            {"2024-10-01", "2024-10-07", {"2024-09-29", "2024-10-12"}},
            {"2025-01-01", "2025-01-01", {}},
            {"2025-01-28", "2025-02-04", {"2025-01-26", "2025-02-08"}},
            {"2025-04-04", "2025-04-06", {}},
            {"2025-05-01", "2025-05-05", {"2025-04-27"}},
            {"2025-05-31", "2025-06-02", {}},
            {"2025-10-01", "2025-10-08", {"2025-09-28", "2025-10-11"}},
            {"2026-01-01", "2026-01-03", {"2026-01-04"}},
            {"2026-02-15", "2026-02-23", {"2026-02-14", "2026-02-28"}},
            {"2026-04-04", "2026-04-06", {}},
            {"2026-05-01", "2026-05-05", {"2026-05-09"}},
            {"2026-06-19", "2026-06-21", {}},
            {"2026-09-25", "2026-09-27", {}},
            {"2026-10-01", "2026-10-07", {"2026-09-20", "2026-10-10"}}};
        // Every date inside a listed range is a day off, and every listed make-up date is worked.
        // The first range begins in 2023, before the checked span, so only its 2024-01-01 matters.
        QSet<QDate> off, worked;
        for (const auto &[from, to, works] : official) {
            for (QDate d = StrToDate(from); d <= StrToDate(to); d = d.addDays(1))
                off.insert(d);
            for (const QString &work : works)
                worked.insert(StrToDate(work));
        }
        // Plans of every type, so the preview sees the whole schedule.
        QList<TPlan> plans;
        for (const QString &type : {cPlanTypeOnce, cPlanTypeDay, cPlanTypeWeek, cPlanTypeMonth})
            plans << Store().Plans.GetPlanList(type);
        const QList<THoliday> holidays = Store().Holidays.GetHolidayList();
        const QList<TWorkday> workdays = Store().Workdays.GetWorkdayList();
        int checked = 0;
        // Each day of 2024 to 2026 is checked. A day off plays nothing. Any other day plays the
        // bell and one weekly plan: 周课1, Monday's, on a make-up day, otherwise the plan for that
        // day's weekday number 1 to 7.
        for (QDate d(2024, 1, 1); d <= QDate(2026, 12, 31); d = d.addDays(1)) {
            QStringList playing;
            for (const TPreviewLine &line : PreviewDay(plans, holidays, workdays, d).Lines)
                if (line.Plays)
                    playing << line.Plan.PlanName;
            QStringList expected;
            if (!off.contains(d))
                expected << "每天的铃"
                         << "周课" + QString::number(worked.contains(d) ? 1 : d.dayOfWeek());
            // On a mismatch the message gives the date and what played.
            QVERIFY2(playing == expected,
                     qPrintable(d.toString("yyyy-MM-dd ") + playing.join(',')));
            ++checked;
        }
        // 366 + 365 + 365 days, 2024 being a leap year.
        QCOMPARE(checked, 366 + 365 + 365);

        // The same file again: no row to add, the import button disabled, and still 22 holidays.
        w.ChooseFile(file);
        w.Command("pmHoliday", "从日历文件导入…");
        QTRY_VERIFY(w.Form->CalendarImport()->isVisible());
        QCOMPARE(ImportRows(w.Form.get()).filter(QRegularExpression("^添加")).size(), 0);
        QVERIFY(!Control<QPushButton>(w.Form->CalendarImport(), "btnImport")->isEnabled());
        QCOMPARE(Store().Holidays.GetHolidayList().size(), 22);
    }

    // "某天的播放安排" from the main menu: a make-up Saturday shows Monday's
    // plans, and picking the holiday after it shows why they stay silent.
    void dayPreview()
    {
        TWindow w;
        w.Add(cPlanTypeDay, "早读", cStatusEnabled, "07:30:00");
        Store().Plans.AddPlan(TPlan{"", cPlanTypeWeek, cStatusEnabled, "周一升旗", "周一",
                                    "07:50:00", "08:00:00", "/m.mp3", cNoLimit, cNoLimit});
        Store().Holidays.AddHoliday({"", cStatusEnabled, "国庆节", "2017-10-01", "2017-10-08"});
        Store().Workdays.AddWorkday({"", cStatusEnabled, "补班", "2017-09-30", "周一"});
        w.Show();
        // Triggers the main menu's top-level item with that caption.
        for (QAction *action : Control<QMenuBar>(w.Form.get(), "mm1")->actions())
            if (action->text() == "某天的播放安排")
                action->trigger();
        auto *preview = Control<QDialog>(w.Form.get(), "frmDayPreview");
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QStringLiteral("某天的播放安排"));
        auto *date = Control<TDateEntry>(preview, "dePreviewDate");
        const TGridModel *grid = Control<TGridView>(preview, "vstPreview")->Model();
        const auto lines = [&] {
            QStringList s;
            // Columns 1, 4 and 6 hold the time, the plan name and whether it plays.
            for (int r = 0; r < grid->RowCount(); ++r)
                s << grid->GetCell(1, r) + ' ' + grid->GetCell(4, r) + ' ' + grid->GetCell(6, r);
            return s;
        };
        // 2017-09-30 is a make-up day following 周一, so the daily plan and Monday's weekly plan
        // both play.
        date->setDate(QDate(2017, 9, 30));
        QCOMPARE(lines(), (QStringList{"07:30:00 早读 播放", "07:50:00 周一升旗 播放"}));
        QCOMPARE(Control<QLabel>(preview, "lblDayNote")->text(),
                 QStringLiteral("调休上班日【补班】：按周一的计划播放；这一天播放 2 个计划"));
        // 10-02 lies within 国庆节, so neither plays, and the note says that only one-time plans play
        // on a holiday.
        date->setDate(QDate(2017, 10, 2));
        QCOMPARE(lines(), (QStringList{"07:30:00 早读 节假日【国庆节】不播放",
                                       "07:50:00 周一升旗 节假日【国庆节】不播放"}));
        QCOMPARE(Control<QLabel>(preview, "lblDayNote")->text(),
                 QStringLiteral("节假日【国庆节】：只播放一次性计划；这一天播放 0 个计划"));
    }

    // The log as the user sees it goes to a CSV file spreadsheet programs
    // read in Chinese: a byte-order mark, the shown columns, quoted fields.
    void exportLog()
    {
        TWindow w;
        // The name holds a comma and double quotes, so its CSV field must be quoted, with the
        // inner quotes doubled.
        QVERIFY(Store().Log.AddLog("2017-05-01 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "铃, \"早\"", "每天", "06:30:00",
                                         "06:31:00", "/音乐/a.mp3", cNoLimit, cNoLimit},
                                   cStatusDone,
                                   {"2017-05-01 06:30:00.004", "00:01:00", "否", "本机"}));
        // Yesterday's record, which the log view of today leaves out.
        QVERIFY(Store().Log.AddLog("2017-04-30 06:30:00",
                                   TPlan{"", cPlanTypeDay, "", "昨天", "每天", "06:30:00",
                                         "06:31:00", "/b.mp3", cNoLimit, cNoLimit},
                                   cStatusDone));
        w.Show();
        const QString file = w.Folder.Path() + "/日志.csv";
        // The dialog suggests a name built from the fixed date; that is checked, then replaced by
        // file.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog->selectedFiles().value(0).endsWith("运行日志-2017-05-01.csv"));
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        w.Command("pmLog", "导出为CSV文件…");
        // The export ends with one message box.
        QTRY_COMPARE(w.Boxes.Seen.size(), 1);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // The three byte-order-mark bytes are skipped, and the rest is split on CR LF.
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
        QCOMPARE(lines.value(0),
                 QStringLiteral("序号,消息生成时间,计划状态,计划名称,播放日期,开始时间,"
                                "结束时间,播放内容,开始限制日期,结束限制日期,"
                                "实际开始时间,播放时长,迟播,播放位置"));
        // Today's log only: the view the user had.
        QCOMPARE(lines.value(1), QStringLiteral("1,2017-05-01 06:30:00,成功完成,\"铃, \"\"早\"\"\","
                                                "每天,06:30:00,06:31:00,/音乐/a.mp3,不限制,不限制,"
                                                "2017-05-01 06:30:00.004,00:01:00,否,本机"));
        // The header, today's single record, and the empty piece after the final CR LF;
        // yesterday's record is not exported.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.value(2), QString());
        QVERIFY(w.Boxes.Seen[0].Text.startsWith("已导出 1 条运行日志"));
    }

    // "计划文件": the schedule saved to a file the user names, and merged
    // back in (every record already there is skipped).
    void scheduleFile()
    {
        TWindow w;
        Store().Plans.AddPlan(TPlan{"", cPlanTypeDay, "", "早读", "每天", "07:30:00", "09:00:00",
                                    "/m.mp3", cNoLimit, cNoLimit});
        Store().Holidays.AddHoliday({"", cStatusEnabled, "国庆节", "2017-10-01", "2017-10-08"});
        w.Show();
        const QString file = w.Folder.Path() + "/计划.json";
        // Answers the next file dialog with file, so it must run before the command that opens the
        // dialog. It captures file by reference; that is sound because the dialog closes while
        // this slot is still running.
        const auto answer = [&] {
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        // Searches every submenu of the main menu bar for the caption and triggers each match.
        const auto run = [&](const QString &ACaption) {
            for (QAction *top : Control<QMenuBar>(w.Form.get(), "mm1")->actions())
                if (top->menu())
                    for (QAction *action : top->menu()->actions())
                        if (action->text() == ACaption)
                            action->trigger();
        };
        answer();
        run("导出全部计划和节假日…");
        QTRY_COMPARE(w.Boxes.Seen.size(), 1);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // The written file must be byte for byte what ExportSchedule makes from the store.
        QCOMPARE(in.readAll(), ExportSchedule(Store()));
        answer();
        run("导入计划和节假日…");
        const QString result = ImportResult(w.Form.get());
        // Importing the file just exported finds its one plan and one holiday already there:
        // nothing added, both skipped.
        QVERIFY2(result.startsWith("添加了 0 项，跳过 2 项"), qPrintable(result));
        // Still only the export's box, since the import result has its own window.
        QCOMPARE(w.Boxes.Seen.size(), 1);
        QCOMPARE(w.Count("tb_Plan"), 1);
    }

    // A large schedule file is stored beside the window: a progress window
    // with 取消 comes up, a stopped import stores nothing, and a finished one
    // lists every record in a window that fits a small screen.
    void largeImport()
    {
        TWindow w;
        w.Show();
        // A schedule in the program's JSON form with 60000 daily plans, each named 铃 plus its
        // index. Only the first has no leading comma.
        QByteArray text = "{\"format\": \"TimingPlayMusic schedule\", \"version\": 1, \"plans\": [";
        const int count = 60000;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("%1{\"type\": \"每天定时播放\", \"status\": \"已启用\", "
                                   "\"name\": \"铃 %2\", \"playDate\": \"每天\", "
                                   "\"begin\": \"08:00:00\", \"end\": \"09:00:00\", "
                                   "\"music\": \"/音乐/铃.mp3\", \"limitBegin\": \"不限制\", "
                                   "\"limitEnd\": \"不限制\"}")
                        .arg(i ? "," : "")
                        .arg(i)
                        .toUtf8();
        text += "], \"holidays\": [], \"workdays\": []}";
        const QString file = w.Folder.Path() + "/大.json";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(text) == text.size());
        out.close();
        // Sets up the file dialog's answer, then triggers 导入计划和节假日… from the main menu.
        const auto start = [&] {
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                dialog->selectFile(file);
                QMetaObject::invokeMethod(dialog, "accept");
            });
            for (QAction *top : Control<QMenuBar>(w.Form.get(), "mm1")->actions())
                if (top->menu())
                    for (QAction *action : top->menu()->actions())
                        if (action->text() == "导入计划和节假日…")
                            action->trigger();
        };

        // Another program holds the database while the import waits for it,
        // long enough to be stopped.
        auto other = std::make_unique<TSqliteDatabase>(w.Folder.DbFile(), cDefaultDbKey.toUtf8());
        // A second connection to the same database file takes the write lock with begin immediate.
        // The import has to wait for it, so the progress window stays up long enough to be
        // cancelled.
        other->ExecSQL(TSql().Add("begin immediate"));
        start();
        QProgressDialog *progress = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress = w.Form->findChild<QProgressDialog *>("dlgImportProgress")) &&
                progress->isVisible(),
            20000);
        QCOMPARE(progress->windowTitle(), QStringLiteral("导入计划和节假日…"));
        // The progress window's only button is its cancel button.
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        // Closing the other connection releases its lock after the cancel has been given.
        other.reset();
        QCOMPARE(ImportResult(w.Form.get()), QStringLiteral("导入失败，什么也没有添加：已取消。"));
        QCOMPARE(w.Count("tb_Plan"), 0);
        auto *result = w.Form->findChild<QDialog *>("frmImportResult");
        // Closed so the next ImportResult waits for the new result instead of finding this one
        // still visible.
        result->close();

        // With no lock held, the import runs to the end.
        start();
        QCOMPARE(ImportResult(w.Form.get()),
                 QStringLiteral("添加了 %1 项，跳过 0 项（已存在）。").arg(count));
        QCOMPARE(w.Count("tb_Plan"), count);
        QCOMPARE(w.Form->Adapter("vstDay")->RowCount(), count);
        result = w.Form->findChild<QDialog *>("frmImportResult");
        auto *list = Control<QListView>(result, "lstImportResult");
        // The list holds count + 1 rows, with the first record at row 1, shown as its type with
        // the name in brackets.
        QCOMPARE(list->model()->rowCount(), count + 1);
        QCOMPARE(list->model()->index(1, 0).data().toString(),
                 QStringLiteral("每天定时播放【铃 0】"));
        // Even with 60000 rows the window must fit a 1366 × 768 screen.
        QVERIFY(result->width() <= 1366 && result->height() <= 768);
    }

    // The main menu opens our addresses.
    void mainMenu()
    {
        TWindow w;
        w.Show();
        TUrlRecorder recorder;
        // The recorder takes every https address the window opens through QDesktopServices, in
        // place of the desktop's handler.
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        const QList<QAction *> top = Control<QMenuBar>(w.Form.get(), "mm1")->actions();
        // The first top-level item and the first two entries of the second menu each open one
        // address.
        top[0]->trigger();
        top[1]->menu()->actions()[0]->trigger();
        top[1]->menu()->actions()[1]->trigger();
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(recorder.Urls.size(), 3);
        QVERIFY(recorder.Urls[0].startsWith("https://"));
        // Three addresses, none of them repeated.
        QCOMPARE(recorder.Urls.removeDuplicates(), 0);
    }

    // The main menu writes the desktop launcher, which starts the program
    // and shows its picture: the one beside the executable when run from a
    // folder of its own, the theme's icon when installed (an installed tree
    // has the delivered database in <prefix>/share).
    void desktopShortcut_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("run from its own folder") << false;
        QTest::newRow("installed") << true;
    }
    void desktopShortcut()
    {
        QFETCH(bool, installed);
        TWindow w;
        QTemporaryDir home;
        // HOME and XDG_CONFIG_HOME point into a temporary directory, so the desktop folder, and
        // the launcher written there, land inside it.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        QString exe = QCoreApplication::applicationFilePath();
        // The installed layout: the executable under <home>/usr/bin, and the database in
        // usr/share/timingplaymusic as Data.dll.
        if (installed) {
            exe = home.path() + "/usr/bin/timingplaymusic";
            QVERIFY(QDir().mkpath(home.path() + "/usr/bin"));
            QVERIFY(QDir().mkpath(home.path() + "/usr/share/timingplaymusic"));
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), exe));
            QVERIFY(QFile::copy(w.Folder.DbFile(),
                                home.path() + "/usr/share/timingplaymusic/Data.dll"));
        }
        const QString folder = QFileInfo(exe).absolutePath();
        // The window is built with exe as its executable path, so the launcher refers to it.
        w.Form = std::make_unique<TfrmMain>(TAppContext{w.Clock, w.Folder.Path(), exe});
        QVERIFY(ShowLoaded(*w.Form));
        const QList<QAction *> top = Control<QMenuBar>(w.Form.get(), "mm1")->actions();
        // The launcher is written twice, and only one file results, so the second write replaces
        // the first.
        top[2]->trigger();
        top[2]->trigger();
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QVERIFY(desktop.startsWith(home.path()));
        const QStringList files = QDir(desktop).entryList(QDir::Files);
        QCOMPARE(files, QStringList{"青禾定时播放音乐软件 V2017.desktop"});
        const QString launcher = desktop + '/' + files[0];
        // The launcher must be marked executable.
        QVERIFY(QFileInfo(launcher).isExecutable());
        QFile file(launcher);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains("Name=青禾定时播放音乐软件 V2017\n"));
        QVERIFY(text.contains("Comment=青禾定时播放音乐软件\n"));
        // Exec quotes the executable's path.
        QVERIFY2(text.contains("Exec=\"" + exe + "\"\n"), qPrintable(text));
        QVERIFY(text.contains("Path=" + folder + "\n"));
        const QString picture = folder + "/TimingPlayMusic.png";
        // Icon names the picture beside the executable, or cAppId for an installed tree.
        QVERIFY2(text.contains("Icon=" + (installed ? cAppId : picture) + "\n"), qPrintable(text));
        // Nothing is written beside an installed program.
        QCOMPARE(QFileInfo::exists(picture), !installed);
        QProcess validate;
        // desktop-file-validate must be present, finish within 10 s, print nothing and exit with
        // 0.
        validate.start("desktop-file-validate", {launcher});
        QVERIFY(validate.waitForFinished(10000));
        const QString report =
            QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        QCOMPARE(report, QString());
        QCOMPARE(validate.exitCode(), 0);
    }

    void settingsButton()
    {
        TWindow w;
        w.Show();
        // The settings window opens without blocking, as a child of the main window.
        QTest::mouseClick(Control<QPushButton>(w.Form.get(), "btnSetting"), Qt::LeftButton);
        TfrmSetting *setting = w.Form->Setting();
        QVERIFY(setting->isVisible());
        QVERIFY(!setting->isModal());
        QCOMPARE(setting->parent(), w.Form.get());
        setting->close();
        QTest::mouseClick(Control<QPushButton>(w.Form.get(), "btnSetting"), Qt::LeftButton);
        // Clicking again after closing shows the same window object, not a new one.
        QCOMPARE(w.Form->Setting(), setting);
        QVERIFY(setting->isVisible());
    }
};

int main(int argc, char *argv[])
{
    // The program's own TApplication is built in place of QTest's main, since the windows under
    // test need it.
    TApplication app(argc, argv);
    TestCommands test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_Commands.moc"
