// The grid view as the user works it: header clicks, row clicks, the row
// under the pointer.
#include "gui/GridView.h"
#include "gui/TApplication.h"

#include <QHeaderView>
#include <QTest>

namespace {

struct TViewFixture
{
    TGridView View;
    TVirtualTreeAdapter Adapter{View.Model(), true};

    TViewFixture()
    {
        Adapter.AddColumn("label", 60, true);
        Adapter.AddColumn("hidden", 60, false);
        Adapter.AddColumn("value", 80, true);
        const QStringList values{"b", "c", "a"};
        Adapter.BeginUpdate();
        Adapter.AddRow(3);
        for (int i = 0; i < 3; ++i) {
            Adapter.SetCell(0, i, QString::number(i + 1));
            Adapter.SetCell(2, i, values[i]);
        }
        Adapter.EndUpdate();
        View.resize(400, 300);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
    }
    QStringList Values() const
    {
        QStringList cells;
        for (int r = 0; r < Adapter.RowCount(); ++r)
            cells << Adapter.GetCell(2, r);
        return cells;
    }
    QPoint HeaderPoint(int ASection) const
    {
        QHeaderView *head = View.header();
        return QPoint(head->sectionViewportPosition(ASection) + head->sectionSize(ASection) / 2,
                      head->height() / 2);
    }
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

    // Left and middle clicks focus the row; a right click leaves the focus.
    void rowClicks()
    {
        TViewFixture f;
        QCOMPARE(f.View.FocusedRow(), -1);
        QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {}, f.RowPoint(1));
        QCOMPARE(f.View.FocusedRow(), 1);
        QTest::mouseClick(f.View.viewport(), Qt::RightButton, {}, f.RowPoint(2));
        QCOMPARE(f.View.FocusedRow(), 1);
        QCOMPARE(f.View.selectionModel()->selectedRows().value(0).row(), 1);
        QTest::mouseClick(f.View.viewport(), Qt::MiddleButton, {}, f.RowPoint(2));
        QCOMPARE(f.View.FocusedRow(), 2);

        // Sorting keeps the focus on the same row's data.
        const PGridData focused = f.Adapter.GetNodeOnRow(2);
        f.View.Model()->HeaderClick(2, Qt::LeftButton);
        QCOMPARE(f.Adapter.GetNodeOnRow(f.View.FocusedRow()), focused);

        // A refill leaves no row focused.
        f.Adapter.BeginUpdate();
        f.Adapter.Clear();
        f.Adapter.AddRow(2);
        f.Adapter.EndUpdate();
        QCOMPARE(f.View.FocusedRow(), -1);
        QVERIFY(f.View.selectionModel()->selectedRows().isEmpty());
    }

    // Rows held back are fetched as the view is scrolled to the end, and
    // not before.
    void moreRowsWhenScrolledToTheEnd()
    {
        TViewFixture f;
        int fetches = 0;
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
        QTest::qWait(50);
        const int before = fetches;
        QCOMPARE(f.Adapter.RowCount(), 3 + 100 * before);
        for (int i = 0; i < 3; ++i) {
            f.View.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(fetches, 3);
        QCOMPARE(f.Adapter.RowCount(), 303);
        QVERIFY(!f.View.Model()->canFetchMore(QModelIndex()));
        QVERIFY2(before < 3, "every row was fetched without scrolling");
    }

    void hotRowFollowsPointer()
    {
        TViewFixture f;
        const QColor hot(1, 2, 3);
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
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestGridView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_GridView.moc"
