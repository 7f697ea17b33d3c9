// A grid of 10,000 plan rows shown in a view: filling it, sorting it by a
// column, and reading every cell of every row.
#include "bench/BenchSupport.h"
#include "core/PlanRecords.h"
#include "gui/GridView.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    constexpr int cRows = 10000;
    TGridView view;
    // The adapter drives the view's own model, so rows filled through it are the rows the view
    // paints and sorts.
    TVirtualTreeAdapter grid(view.Model(), true);
    // Every column is 100 wide. Only the ID and PlanType columns get false as the third argument.
    for (int c = 0; c < PlanCell::Count; ++c)
        grid.AddColumn(QString::number(c), 100, c != PlanCell::ID && c != PlanCell::PlanType);
    view.resize(1000, 600);
    view.show();

    QList<QStringList> rows;
    for (int i = 0; i < cRows; ++i) {
        // The hour is (i·7) mod 24, the minute (i·13) mod 60 and the second i mod 60, so rows are
        // out of order when sorting by time. For example, i = 5 gives 11:05:05.
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg((i * 7) % 24, 2, 10, QLatin1Char('0'))
                                 .arg((i * 13) % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        // Each row holds one string per column index that SetCell reads. Every third row (i mod 3
        // = 0) is disabled, and the music paths cycle through 97 names.
        rows << QStringList{QString::number(i + 1),
                            QString::number(i + 1),
                            cPlanTypeDay,
                            i % 3 ? cStatusEnabled : cStatusDisabled,
                            QStringLiteral("计划 %1").arg(i),
                            cPlayDateDaily,
                            time,
                            time,
                            QStringLiteral("/music/%1.mp3").arg(i % 97),
                            cNoLimit,
                            cNoLimit};
    }
    auto fill = [&] {
        grid.BeginUpdate();
        grid.Clear();
        // All rows are added at once, before any cell is set, inside one BeginUpdate/EndUpdate
        // pair.
        grid.AddRow(cRows);
        for (int r = 0; r < cRows; ++r)
            for (int c = 0; c < PlanCell::Count; ++c)
                grid.SetCell(c, r, rows[r][c]);
        grid.EndUpdate();
        // Processing events makes the view's response to the refill part of the measured time.
        app.processEvents();
    };
    Measure("fill 10,000 plan rows", 10, fill);

    // The lambdas capture column by reference, so changing it before the second Measure makes that
    // run click the RowNo header.
    int column = PlanCell::BeginTime;
    Measure("sort 10,000 rows by a header click (begin time)", 10, [&] {
        view.Model()->HeaderClick(column, Qt::LeftButton);
        app.processEvents();
    });
    column = PlanCell::RowNo;
    Measure("sort 10,000 rows by a header click (numbers)", 10, [&] {
        view.Model()->HeaderClick(column, Qt::LeftButton);
        app.processEvents();
    });
    // The grid is refilled after the sorts, so this times filling a grid that has a sort applied.
    Measure("refill 10,000 rows of a sorted grid", 10, fill);
    // The summed cell lengths make the reads have a result, and the exit code reports 1 if no cell
    // was read.
    qsizetype total = 0;
    Measure("read every cell of 10,000 rows", 10, [&] {
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < PlanCell::Count; ++c)
                total += grid.GetCell(c, r).size();
    });
    return total > 0 ? 0 : 1;
}
