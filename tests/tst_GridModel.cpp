// The grid's rows and sort rules, the way the scheduler reads them.
#include "core/GridModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A grid of one visible column per cell 0..2 with rows whose cell 0 is the
// label and cell 1 the given value.
struct TGrid
{
    TGridModel Model;
    // Model is declared before Adapter, so it is built first and destroyed last, and the adapter
    // never outlives the model it is given.
    TVirtualTreeAdapter Adapter{&Model, true};

    // With no values the grid has its three columns and no rows, which is the state the empty and
    // range tests start from.
    explicit TGrid(const QStringList &AValues = {})
    {
        for (int c = 0; c < 3; ++c)
            Adapter.AddColumn(QString::number(c), 50, true);
        Fill(AValues);
    }
    void Fill(const QStringList &AValues)
    {
        // The bracket makes a refill tell the view once at its end, and a sorted grid re-sorts
        // only there, as the refill and signal tests check.
        Adapter.BeginUpdate();
        Adapter.Clear();
        Adapter.AddRow(int(AValues.size()));
        for (int i = 0; i < AValues.size(); ++i) {
            // Labels are 1-based row numbers set at fill time, so after sorting or deleting they
            // show which original row sits where.
            Adapter.SetCell(0, i, QString::number(i + 1));
            Adapter.SetCell(1, i, AValues[i]);
        }
        Adapter.EndUpdate();
    }
    QStringList Column(int ACol) const
    {
        QStringList cells;
        // Rows are read in display order, so the list reflects any sort applied.
        for (int r = 0; r < Adapter.RowCount(); ++r)
            cells << Adapter.GetCell(ACol, r);
        return cells;
    }
};

} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void emptyGrid()
    {
        TGrid grid;
        QCOMPARE(grid.Adapter.RowCount(), 0);
        // Past the end, reads give null or an empty string, and the write and delete below are
        // ignored without error.
        QCOMPARE(grid.Adapter.GetNodeOnRow(0), nullptr);
        QCOMPARE(grid.Adapter.GetCell(1, 0), QString());
        grid.Adapter.SetCell(1, 0, "x");
        grid.Adapter.DeleteRow(0);
        QCOMPARE(grid.Adapter.RowCount(), 0);
    }

    void cellRange()
    {
        TGrid grid;
        grid.Adapter.AddRow(3);
        QCOMPARE(grid.Adapter.RowCount(), 3);
        // Cells exist beyond the three visible columns: index 50 is the last one stored, and a
        // write to 51 is dropped.
        QCOMPARE(grid.Adapter.GetCell(5, 2), QString());
        grid.Adapter.SetCell(50, 2, "last cell");
        QCOMPARE(grid.Adapter.GetCell(50, 2), QStringLiteral("last cell"));
        grid.Adapter.SetCell(51, 2, "beyond");
        QCOMPARE(grid.Adapter.GetCell(51, 2), QString());
        // The node's value array is read directly here, bypassing GetCell, to show the write
        // landed in slot 50.
        QCOMPARE(grid.Adapter.GetNodeOnRow(2)->value[50], QStringLiteral("last cell"));
        QCOMPARE(grid.Adapter.GetNodeOnRow(3), nullptr);
        QCOMPARE(grid.Adapter.GetNodeOnRow(-1), nullptr);
        QCOMPARE(grid.Adapter.GetCell(1, -1), QString());
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("first") << 0 << QStringList{"2", "3"};
        QTest::newRow("middle") << 1 << QStringList{"1", "3"};
        QTest::newRow("last") << 2 << QStringList{"1", "2"};
        // Positions at or past the row count, or negative, leave all three rows in place.
        QTest::newRow("beyond") << 5 << QStringList{"1", "2", "3"};
        QTest::newRow("at count") << 3 << QStringList{"1", "2", "3"};
        QTest::newRow("negative") << -1 << QStringList{"1", "2", "3"};
    }
    // Later rows close up; labels are never renumbered.
    void deleteRow()
    {
        QFETCH(int, pos);
        QFETCH(QStringList, labels);
        TGrid grid({"a", "b", "c"});
        grid.Adapter.DeleteRow(pos);
        QCOMPARE(grid.Column(0), labels);
    }

    void isNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Accepted: digits with at most one dot that has digits on both sides; leading zeros are
        // allowed.
        for (const char *yes : {"12", "3.5", "007", "0", "10.25"})
            QTest::newRow(yes) << QString::fromLatin1(yes) << true;
        // Rejected: signs, commas, a leading or trailing dot, spaces, exponents, times and dates.
        for (const char *no :
             {"", "-1", "1,5", ".5", "5.", "1.2.3", "08:00:00", "2017-05-01", " 1", "1e3"})
            QTest::newRow(no[0] ? no : "empty") << QString::fromLatin1(no) << false;
    }
    void isNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TGridModel::IsNumber(text), expected);
    }

    void sorting_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("expected");
        // The first click sorts descending, the second ascending.
        QTest::newRow("numbers not text, ascending")
            << QStringList{"9", "10", "2.5"} << 2 << QStringList{"2.5", "9", "10"};
        QTest::newRow("numbers descending")
            << QStringList{"9", "10", "2.5"} << 1 << QStringList{"10", "9", "2.5"};
        // Numbers compare after rounding to integers: 1.2 and 1.4 both become 1, and the stable
        // sort keeps input order in either direction.
        QTest::newRow("1.2 and 1.4 equal keep order")
            << QStringList{"1.4", "1.2"} << 2 << QStringList{"1.4", "1.2"};
        QTest::newRow("1.2 and 1.4 equal descending")
            << QStringList{"1.2", "1.4"} << 1 << QStringList{"1.2", "1.4"};
        // With halves rounding to even, 2.5 becomes 2 and ties with 2, so input order stays; 3.5
        // becomes 4 and sorts above 2.
        QTest::newRow("half rounds to even: 2 and 2.5 equal")
            << QStringList{"2.5", "2"} << 2 << QStringList{"2.5", "2"};
        QTest::newRow("1.5 rounds to 2: 3.5 above 2")
            << QStringList{"3.5", "2"} << 2 << QStringList{"2", "3.5"};
        // Times are not numbers, so they compare as text: "08" < "12" < "9" by first character.
        QTest::newRow("times as text") << QStringList{"12:00:00", "08:00:00", "9:00:00"} << 2
                                       << QStringList{"08:00:00", "12:00:00", "9:00:00"};
        // If either side is not a number both compare as text, and '1' < '9' puts "10" first.
        QTest::newRow("number against text compares as text")
            << QStringList{"9a", "10"} << 2 << QStringList{"10", "9a"};
        // ASCII case is folded, so "A" and "a" tie and keep input order, as do "b" and "B".
        QTest::newRow("ascii letters fold, stable")
            << QStringList{"b", "A", "a", "B"} << 2 << QStringList{"A", "a", "b", "B"};
        // Folding goes to upper case: 'A' (65) sorts before '_' (95), although lower-case 'a' (97)
        // would come after it.
        QTest::newRow("folded to upper case")
            << QStringList{"_x", "ax"} << 2 << QStringList{"ax", "_x"};
        // Characters outside ASCII compare by their code values.
        QTest::newRow("chinese by code")
            << QStringList{"已禁用", "已启用"} << 2 << QStringList{"已启用", "已禁用"};
        // A prefix sorts before the longer string, and the empty string before any other.
        QTest::newRow("shorter first") << QStringList{"abc", "ab"} << 2 << QStringList{"ab", "abc"};
        QTest::newRow("empty first") << QStringList{"x", ""} << 2 << QStringList{"", "x"};
    }
    void sorting()
    {
        QFETCH(QStringList, values);
        QFETCH(int, clicks);
        QFETCH(QStringList, expected);
        TGrid grid(values);
        for (int i = 0; i < clicks; ++i)
            QVERIFY(grid.Model.HeaderClick(1, Qt::LeftButton));
        QCOMPARE(grid.Column(1), expected);
    }

    // One direction per grid: each click toggles it, whatever the column.
    void headerClickToggles()
    {
        TGrid grid({"b", "c", "a"});
        grid.Adapter.SetCell(2, 0, "2");
        grid.Adapter.SetCell(2, 1, "3");
        grid.Adapter.SetCell(2, 2, "1");
        // SortColumn is -1 until a click sorts.
        QCOMPARE(grid.Model.SortColumn(), -1);
        grid.Model.HeaderClick(1, Qt::LeftButton);
        QCOMPARE(grid.Column(1), (QStringList{"c", "b", "a"}));
        QCOMPARE(grid.Model.SortDirection(), Qt::DescendingOrder);
        grid.Model.HeaderClick(1, Qt::LeftButton);
        QCOMPARE(grid.Column(1), (QStringList{"a", "b", "c"}));
        // This third click sorts descending again although the column changed; column 2 holds 2,
        // 3, 1 for labels 1, 2, 3, so the order becomes 3, 2, 1 and the labels 2, 1, 3.
        grid.Model.HeaderClick(2, Qt::LeftButton);
        QCOMPARE(grid.Model.SortColumn(), 2);
        QCOMPARE(grid.Column(2), (QStringList{"3", "2", "1"}));
        QCOMPARE(grid.Column(0), (QStringList{"2", "1", "3"}));
    }

    void clicksThatChangeNothing_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("isSort");
        QTest::newRow("right button") << 1 << int(Qt::RightButton) << true;
        QTest::newRow("middle button") << 1 << int(Qt::MiddleButton) << true;
        // Column indices -1 and 3 both fall outside the three columns 0..2.
        QTest::newRow("outside the columns") << -1 << int(Qt::LeftButton) << true;
        QTest::newRow("past the last column") << 3 << int(Qt::LeftButton) << true;
        QTest::newRow("sorting off") << 1 << int(Qt::LeftButton) << false;
    }
    void clicksThatChangeNothing()
    {
        QFETCH(int, column);
        QFETCH(int, button);
        QFETCH(bool, isSort);
        TGrid grid({"b", "c", "a"});
        grid.Adapter.SetIsSort(isSort);
        // A refused click returns false, leaves the rows in fill order and the sort column unset.
        QVERIFY(!grid.Model.HeaderClick(column, Qt::MouseButton(button)));
        QCOMPARE(grid.Column(1), (QStringList{"b", "c", "a"}));
        QCOMPARE(grid.Model.SortColumn(), -1);
        // The direction did not move either: the next real click is the
        // first one.
        grid.Adapter.SetIsSort(true);
        // Descending here proves the refused click did not toggle the direction.
        grid.Model.HeaderClick(1, Qt::LeftButton);
        QCOMPARE(grid.Column(1), (QStringList{"c", "b", "a"}));
    }

    // Once sorted, every refill ends in that order, and row 0 is its top.
    void refillKeepsOrder()
    {
        TGrid grid({"b", "c", "a"});
        grid.Model.HeaderClick(1, Qt::LeftButton);
        grid.Model.HeaderClick(1, Qt::LeftButton);
        // Two clicks left the grid ascending on column 1, so the refill ends sorted: w(4), x(2),
        // y(3), z(1).
        grid.Fill({"z", "x", "y", "w"});
        QCOMPARE(grid.Column(1), (QStringList{"w", "x", "y", "z"}));
        QCOMPARE(grid.Column(0), (QStringList{"4", "2", "3", "1"}));
    }

    // Rows stay where they were added inside a bracket until its outermost
    // end; outside one, new rows of a sorted grid take their place at once.
    void bracketsAndAddedRows()
    {
        TGrid grid({"b", "c", "a"});
        grid.Model.HeaderClick(1, Qt::LeftButton); // c b a
        grid.Adapter.BeginUpdate();
        grid.Adapter.BeginUpdate();
        grid.Adapter.AddRow(1);
        grid.Adapter.SetCell(1, 3, "d");
        // Closing the inner bracket does not sort, so "d" stays where it was added.
        grid.Adapter.EndUpdate();
        QCOMPARE(grid.Column(1), (QStringList{"c", "b", "a", "d"}));
        grid.Adapter.EndUpdate();
        // Only the outermost EndUpdate re-sorts, putting "d" above "c" in descending order.
        QCOMPARE(grid.Column(1), (QStringList{"d", "c", "b", "a"}));

        // SetCell alone never re-sorts.
        grid.Adapter.SetCell(1, 0, "0");
        QCOMPARE(grid.Column(1), (QStringList{"0", "c", "b", "a"}));

        // Outside a bracket AddRow re-sorts everything: "0" against "a" compares as text and '0' <
        // 'a', so "0" now follows "a", and the empty row goes last.
        grid.Adapter.AddRow(1); // the empty row sorts last in descending order
        QCOMPARE(grid.Column(1), (QStringList{"c", "b", "a", "0", ""}));
    }

    // A row's data keeps its address while sorting moves its position.
    void nodesSurviveSorting()
    {
        TGrid grid({"b", "c", "a"});
        // Row 0 holds "b"; after the descending sort c, b, a its node is on row 1.
        const PGridData node = grid.Adapter.GetNodeOnRow(0);
        grid.Model.HeaderClick(1, Qt::LeftButton);
        QCOMPARE(grid.Model.RowOfNode(node), 1);
        QCOMPARE(node->value[1], QStringLiteral("b"));
        grid.Adapter.DeleteRow(1);
        // After deletion RowOfNode reports -1; the node pointer is not read again.
        QCOMPARE(grid.Model.RowOfNode(node), -1);
    }

    // A refill bracket tells the view once, at its end.
    void fillSignalsOnce()
    {
        TGrid grid;
        // The spies start after construction, so they count only what Fill emits.
        QSignalSpy changed(&grid.Model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&grid.Model, &QAbstractItemModel::rowsInserted);
        grid.Fill({"a", "b", "c"});
        // One rowsInserted and one dataChanged cover three rows and six SetCell calls.
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(changed.count(), 1);
        grid.Adapter.SetCell(1, 1, "x");
        // Outside a bracket each SetCell emits its own dataChanged, and data() at index(row 1,
        // column 1) returns the new cell.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(grid.Model.data(grid.Model.index(1, 1)).toString(), QStringLiteral("x"));
    }
};

// The test class is defined in this .cpp with Q_OBJECT, so its moc output must be included below;
// QTEST_GUILESS_MAIN runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_GridModel.moc"
