// The grid view as the user works it: header clicks, row clicks, the row
// under the pointer.
#include "gui/GridView.h"
#include "gui/TApplication.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTest>

namespace {

struct TViewFixture
{
    // Must stay declared before Adapter: members are constructed in declaration order, and
    // Adapter's initializer calls View.Model(), which needs a constructed View.
    TGridView View;
    TVirtualTreeAdapter Adapter{View.Model(), true};

    TViewFixture()
    {
        // Each column takes a caption, a width and a visibility flag; looks() checks that the
        // false flag hides column 1 and that the width 80 reaches column 2's header section.
        Adapter.AddColumn("label", 60, true);
        Adapter.AddColumn("hidden", 60, false);
        Adapter.AddColumn("value", 80, true);
        // values[i] goes to row i, so the order Values() reads back before any sort is b, c, a,
        // which headerClicks expects when nothing reorders.
        const QStringList values{"b", "c", "a"};
        // The rows are filled between BeginUpdate and EndUpdate; SetCell takes the column first,
        // then the row, so column 0 gets "1" to "3".
        Adapter.BeginUpdate();
        Adapter.AddRow(3);
        for (int i = 0; i < 3; ++i) {
            Adapter.SetCell(0, i, QString::number(i + 1));
            Adapter.SetCell(2, i, values[i]);
        }
        Adapter.EndUpdate();
        // The view is shown and exposed before any test computes a click point, since visualRect
        // and section positions come from a laid-out widget.
        View.resize(400, 300);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
    }
    // Reads column 2 from top to bottom through the adapter, so the list reflects the order after
    // any sort.
    QStringList Values() const
    {
        QStringList cells;
        for (int r = 0; r < Adapter.RowCount(); ++r)
            cells << Adapter.GetCell(2, r);
        return cells;
    }
    // Centre of a header section in header-viewport coordinates: the section's left edge as
    // scrolled, plus half its width, at half the header's height.
    QPoint HeaderPoint(int ASection) const
    {
        QHeaderView *head = View.header();
        return QPoint(head->sectionViewportPosition(ASection) + head->sectionSize(ASection) / 2,
                      head->height() / 2);
    }
    // Centre of a row's cell in column 2, in view-viewport coordinates; the tests use its y to aim
    // at a row and sometimes replace its x to land beyond the columns.
    QPoint RowPoint(int ARow) const
    {
        return View.visualRect(View.Model()->index(ARow, 2)).center();
    }
};

} // namespace

class TestGridView : public QObject
{
    Q_OBJECT
private slots:
    // Geometry and behaviour the grid sets up itself: 30-pixel header and rows, movable sections
    // and whole-row selection.
    void looks()
    {
        TViewFixture f;
        QCOMPARE(f.View.header()->height(), 30);
        QCOMPARE(f.View.visualRect(f.View.Model()->index(0, 0)).height(), 30);
        QVERIFY(f.View.isColumnHidden(1));
        QCOMPARE(f.View.header()->sectionSize(2), 80);
        QVERIFY(f.View.header()->sectionsMovable());
        QCOMPARE(f.View.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // Each row gives the button, whether the click lands on the "value" section or past the last
    // one, whether the adapter sorts, and the column-2 order after one click. Only a left click on
    // a section with sorting on reorders.
    void headerClicks_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onSection");
        QTest::addColumn<bool>("isSort");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("left click sorts descending")
            << int(Qt::LeftButton) << true << true << QStringList{"c", "b", "a"};
        QTest::newRow("right click")
            << int(Qt::RightButton) << true << true << QStringList{"b", "c", "a"};
        QTest::newRow("outside the columns")
            << int(Qt::LeftButton) << false << true << QStringList{"b", "c", "a"};
        QTest::newRow("sorting off")
            << int(Qt::LeftButton) << true << false << QStringList{"b", "c", "a"};
    }
    void headerClicks()
    {
        QFETCH(int, button);
        QFETCH(bool, onSection);
        QFETCH(bool, isSort);
        QFETCH(QStringList, expected);
        TViewFixture f;
        f.Adapter.SetIsSort(isSort);
        // header->length() is the total width of the sections, so 40 pixels beyond it lands in the
        // empty header area to their right.
        const QPoint at = onSection ? f.HeaderPoint(2) : QPoint(f.View.header()->length() + 40, 10);
        QTest::mouseClick(f.View.header()->viewport(), Qt::MouseButton(button), {}, at);
        QCOMPARE(f.Values(), expected);
        // A second left click on the same header toggles to ascending.
        if (expected.first() == "c") {
            QTest::mouseClick(f.View.header()->viewport(), Qt::LeftButton, {}, f.HeaderPoint(2));
            QCOMPARE(f.Values(), (QStringList{"a", "b", "c"}));
            QCOMPARE(f.View.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        }
    }

    // Every click focuses and selects the row it lands on, past the last
    // column too; a right click does so before its menu opens, and on empty
    // space it leaves no row focused.
    void rowClicks_data()
    {
        // places holds one entry per click: a row number, a row number followed by "past" for a
        // point beyond the last column, or "empty" for space below the rows. focusedAtMenu is the
        // row focused when the menu is requested.
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("focusedAtMenu");
        const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton;
        // -2 in the last column means no context menu may be requested at all, as a left or middle
        // click never asks for one.
        QTest::newRow("left click") << QList<int>{left} << QStringList{"1"} << 1 << -2;
        QTest::newRow("middle click") << QList<int>{middle} << QStringList{"2"} << 2 << -2;
        QTest::newRow("left, then right on another row")
            << QList<int>{left, right} << QStringList{"1", "2"} << 2 << 2;
        QTest::newRow("left, then right on empty space")
            << QList<int>{left, right} << QStringList{"1", "empty"} << -1 << -1;
        QTest::newRow("left past the last column")
            << QList<int>{left} << QStringList{"2 past"} << 2 << -2;
        QTest::newRow("right past the last column")
            << QList<int>{left, right} << QStringList{"0", "1 past"} << 1 << 1;
    }
    void rowClicks()
    {
        QFETCH(QList<int>, buttons);
        QFETCH(QStringList, places);
        QFETCH(int, focused);
        QFETCH(int, focusedAtMenu);
        TViewFixture f;
        // -2 marks that customContextMenuRequested never fired; the slot overwrites it with the
        // focused row at that moment, which shows whether the row was selected before the menu.
        int atMenu = -2;
        QObject::connect(&f.View, &QWidget::customContextMenuRequested, &f.View,
                         [&] { atMenu = f.View.FocusedRow(); });
        // A fresh grid starts with no focused row.
        QCOMPARE(f.View.FocusedRow(), -1);
        for (int i = 0; i < buttons.size(); ++i) {
            const QString place = places[i];
            QPoint at;
            if (place == "empty") {
                // With three 30-pixel rows, 60 pixels below the last row's centre lies under the
                // data, where no row can be hit.
                at = QPoint(20, f.RowPoint(2).y() + 60);
            } else {
                // section(' ', 0, 0) keeps the first word, so "1 past" yields row 1; y stays on
                // that row while x moves beyond header->length().
                at = f.RowPoint(place.section(' ', 0, 0).toInt());
                if (place.endsWith("past"))
                    at.setX(f.View.header()->length() + 40);
            }
            // Through the window, as the system delivers it: a right press
            // also brings the context-menu event.
            QTest::mouseClick(f.View.windowHandle(), Qt::MouseButton(buttons[i]), {},
                              f.View.viewport()->mapTo(&f.View, at));
        }
        // Focus and selection must agree: the first selected row, or -1 when none, equals the
        // focused row.
        QCOMPARE(f.View.FocusedRow(), focused);
        const QModelIndexList selected = f.View.selectionModel()->selectedRows();
        QCOMPARE(selected.isEmpty() ? -1 : selected.first().row(), focused);
        QCOMPARE(atMenu, focusedAtMenu);
    }

    // Sorting keeps the focus on the same row's data; a row that leaves the
    // grid or a refill leaves no row focused, and no neighbour inherits it.
    void focusWhenRowsChange_data()
    {
        // A focusAfter of -3 means the row number may change and only the focused node's identity
        // is compared.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("focusBefore");
        QTest::addColumn<int>("focusAfter");
        // Row 2 holds "a"; sorting column 2 moves it, and the focus must follow that node wherever
        // it ends up.
        QTest::newRow("sort") << "sort" << 2 << -3;
        QTest::newRow("the focused row leaves") << "delete 1" << 1 << -1;
        QTest::newRow("the first row leaves while focused") << "delete 0" << 0 << -1;
        // Deleting row 0 while row 2 is focused shifts the same node up to row 1, and it stays
        // focused there.
        QTest::newRow("another row leaves") << "delete 0" << 2 << 1;
        QTest::newRow("refill") << "refill" << 1 << -1;
    }
    void focusWhenRowsChange()
    {
        QFETCH(QString, change);
        QFETCH(int, focusBefore);
        QFETCH(int, focusAfter);
        TViewFixture f;
        // The click gives the focus; GetNodeOnRow keeps that node so it can be compared by
        // identity after the change.
        QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {}, f.RowPoint(focusBefore));
        const PGridData focused = f.Adapter.GetNodeOnRow(focusBefore);
        if (change == "sort") {
            // Sorts through the model's HeaderClick rather than through a mouse event on the
            // header.
            f.View.Model()->HeaderClick(2, Qt::LeftButton);
        } else if (change.startsWith("delete")) {
            f.Adapter.DeleteRow(change.section(' ', 1).toInt());
        } else {
            // Refill: Clear and two new rows in one update, so the node that was focused no longer
            // exists.
            f.Adapter.BeginUpdate();
            f.Adapter.Clear();
            f.Adapter.AddRow(2);
            f.Adapter.EndUpdate();
        }
        if (focusAfter == -3) {
            QCOMPARE(f.Adapter.GetNodeOnRow(f.View.FocusedRow()), focused);
            return;
        }
        QCOMPARE(f.View.FocusedRow(), focusAfter);
        if (focusAfter >= 0)
            QCOMPARE(f.Adapter.GetNodeOnRow(focusAfter), focused);
        else
            QVERIFY(f.View.selectionModel()->selectedRows().isEmpty());
    }

    // Enter, F2 and Delete reach the grid's handlers; the menu key and
    // Shift+F10 open the menu at the focused row.
    void keys_data()
    {
        // expected is the comma-joined list of handlers that fired; empty means none did, as for
        // Ctrl+Delete or F10 without Shift.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "edit";
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "edit";
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << "edit";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "delete";
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "menu";
        QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << "menu";
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << "";
        QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << "";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        TViewFixture f;
        QStringList seen;
        // The callbacks only record which handler ran; the sender is not looked at.
        f.View.OnEditKey = [&](TGridView *) { seen << "edit"; };
        f.View.OnDeleteKey = [&](TGridView *) { seen << "delete"; };
        QPoint menuAt(-1, -1);
        QObject::connect(&f.View, &QWidget::customContextMenuRequested, &f.View,
                         [&](const QPoint &APos) {
                             seen << "menu";
                             menuAt = APos;
                         });
        // Row 1 is focused by a click before every key and must still be focused after it,
        // whatever the key did.
        QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {}, f.RowPoint(1));
        f.View.setFocus();
        if (key == Qt::Key_Menu) {
            // The menu key reaches a widget as a context-menu event.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
            QCoreApplication::sendEvent(&f.View, &event);
        } else {
            QTest::keyClick(&f.View, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(seen.join(','), expected);
        if (expected == "menu") {
            // Row 1's rectangle in viewport coordinates, the coordinates the signal's position is
            // given in.
            const QRect row = f.View.visualRect(f.View.Model()->index(1, 0));
            QVERIFY2(row.top() <= menuAt.y() && menuAt.y() <= row.bottom(),
                     "the menu opens at the focused row");
        }
        QCOMPARE(f.View.FocusedRow(), 1);
    }

    // Rows held back are fetched as the view is scrolled to the end, and
    // not before.
    void moreRowsWhenScrolledToTheEnd()
    {
        TViewFixture f;
        int fetches = 0;
        // Each fetch appends 100 numbered rows and, on the first two, re-arms itself through
        // SetMoreRows; the third does not, so afterwards canFetchMore must be false. The
        // std::function is captured by reference, so the lambda can hand itself on.
        std::function<void()> fetch = [&] {
            ++fetches;
            const int first = f.Adapter.RowCount();
            f.Adapter.BeginUpdate();
            f.Adapter.AddRow(100);
            for (int r = first; r < first + 100; ++r)
                f.Adapter.SetCell(0, r, QString::number(r + 1));
            f.Adapter.EndUpdate();
            if (fetches < 3)
                f.View.Model()->SetMoreRows(fetch);
        };
        f.View.Model()->SetMoreRows(fetch);
        // With three rows the end is in view at once, so the wait lets the view ask for exactly
        // one page.
        QTest::qWait(50);
        // The end was in sight: one page. Out of sight, laying the view out
        // again (a reset, a resize) fetches no more.
        QCOMPARE(fetches, 1);
        f.View.doItemsLayout();
        f.View.resize(400, 320);
        QTest::qWait(50);
        QCOMPARE(fetches, 1);
        const int before = fetches;
        // 3 fixture rows plus 100 per fetch: 103 here.
        QCOMPARE(f.Adapter.RowCount(), 3 + 100 * before);
        for (int i = 0; i < 3; ++i) {
            // Each scroll to the bottom brings the end into view again after the previous fetch
            // grew the list; processEvents lets the view react between scrolls.
            f.View.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(fetches, 3);
        // 3 + 3 × 100 = 303 rows, and nothing more to fetch.
        QCOMPARE(f.Adapter.RowCount(), 303);
        QVERIFY(!f.View.Model()->canFetchMore(QModelIndex()));
        QVERIFY2(before < 3, "every row was fetched without scrolling");
    }

    // OnBeforeItemErase is asked for each row's background and colours only the row HotRow
    // reports, in a marker colour, so RowColorAt shows which row the view takes as hot.
    void hotRowFollowsPointer()
    {
        TViewFixture f;
        const QColor hot(1, 2, 3);
        // Returning false leaves the row uncoloured, which RowColorAt reports as an invalid
        // QColor.
        f.View.OnBeforeItemErase = [&](TGridView *ASender, int ARow, QColor &AColor) {
            if (ARow != ASender->HotRow())
                return false;
            AColor = hot;
            return true;
        };
        QTest::mouseMove(f.View.viewport(), f.RowPoint(0));
        QTRY_COMPARE(f.View.HotRow(), 0);
        QCOMPARE(f.View.RowColorAt(0), hot);
        QVERIFY(!f.View.RowColorAt(1).isValid());
        QTest::mouseMove(f.View.viewport(), f.RowPoint(2));
        QTRY_COMPARE(f.View.HotRow(), 2);
        QVERIFY(!f.View.RowColorAt(0).isValid());
        QCOMPARE(f.View.RowColorAt(2), hot);
        // Past the last column the row stays hot; onto the header it is not.
        QTest::mouseMove(f.View.viewport(),
                         QPoint(f.View.header()->length() + 40, f.RowPoint(1).y()));
        QTRY_COMPARE(f.View.HotRow(), 1);
        // Moving onto the header's viewport leaves the grid's rows, so the hot row goes back to
        // -1.
        QTest::mouseMove(f.View.header()->viewport(), f.HeaderPoint(2));
        QTRY_COMPARE(f.View.HotRow(), -1);
    }
};

int main(int argc, char *argv[])
{
    // The program's own application object is built here, so the grid runs under it rather than
    // under a plain test application.
    TApplication app(argc, argv);
    TestGridView test;
    // qExec runs each private slot in turn, feeding every row of a matching _data slot to its
    // test.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_GridView.moc"
