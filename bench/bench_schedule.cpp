// Cost of one scheduler tick over 100, 1,000 and 10,000 enabled plans spread
// over the four kinds, with 100 holidays, none of them due.
#include "bench/BenchSupport.h"
#include "core/DataStore.h"
#include "core/FormatHelper.h"
#include "engine/Schedule.h"
#include "platform/Clock.h"

#include <QCoreApplication>

namespace {

// Replaces the grid's rows with ACount enabled plans of AType between BeginUpdate and EndUpdate.
// Columns 0 and 1 both hold the 1-based number, then type, status, name, play date, begin time,
// end time, file and the two range dates.
void FillPlans(TVirtualTreeAdapter &AGrid, const QString &AType, int ACount)
{
    AGrid.BeginUpdate();
    AGrid.Clear();
    AGrid.AddRow(ACount);
    for (int i = 0; i < ACount; ++i) {
        // Begin times step one second per plan from 09:00:00; plan 125 gives 09:02:05. With at
        // most 2,500 plans per kind, 2499 / 3600 is 0, so the hour stays 9 and no plan begins
        // before 09:00.
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(9 + (i / 3600) % 12, 2, 10, QLatin1Char('0'))
                                 .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'));
        QString playDate = cPlayDateDaily;
        // Once plans fall on the clock's own day. Month plans cycle through days 1 to 28, so every
        // month has each of them.
        if (AType == cPlanTypeOnce)
            playDate = QStringLiteral("2017-05-01");
        else if (AType == cPlanTypeWeek)
            playDate = QStringLiteral("周一、三、五");
        else if (AType == cPlanTypeMonth)
            playDate = MonthPlayDate(QString::number(1 + i % 28));
        // Odd rows of the repeating kinds get a range covering all of 2017, which holds the
        // clock's day, so the range test passes and the checks after it still run.
        const bool ranged = i % 2 == 1 && AType != cPlanTypeOnce;
        const QStringList cells{QString::number(i + 1),
                                QString::number(i + 1),
                                AType,
                                cStatusEnabled,
                                QStringLiteral("plan %1").arg(i),
                                playDate,
                                time,
                                "23:59:59",
                                "/music/a.mp3",
                                ranged ? "2017-01-01" : cNoLimit,
                                ranged ? "2017-12-31" : cNoLimit};
        for (int c = 0; c < cells.size(); ++c)
            AGrid.SetCell(c, i, cells[c]);
    }
    AGrid.EndUpdate();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TFixedClock clock(QDateTime(QDate(2017, 5, 1), QTime(8, 0, 0)));

    // Six grids, passed to the scheduler in the order once, day, week, month, holiday, playing.
    TGridModel models[6];
    TVirtualTreeAdapter once(&models[0], true), day(&models[1], true), week(&models[2], true),
        month(&models[3], true), holiday(&models[4], true), playing(&models[5], true);
    // The grids are filled here; the database is never opened.
    TDataStore store(QStringLiteral("/nonexistent/Data.dll"), [] { return QByteArray(); });
    // The scheduler reads its plans from these grids, so the store's path is never used.
    TScheduler schedule({&once, &day, &week, &month, &holiday, &playing}, store, clock);
    // Whatever the scheduler calls to let events through here runs the core application's event
    // loop.
    schedule.ProcessMessages = [] { QCoreApplication::processEvents(); };

    // 100 two-day holidays, every third day from 2018-01-01, all after the clock's 2017 date. None
    // applies, so every plan is checked in full. Column 0 is left empty.
    holiday.AddRow(100);
    for (int i = 0; i < 100; ++i) {
        const QDate begin = QDate(2018, 1, 1).addDays(i * 3);
        holiday.SetCell(1, i, QString::number(i + 1));
        holiday.SetCell(2, i, cStatusEnabled);
        holiday.SetCell(3, i, QStringLiteral("holiday %1").arg(i));
        holiday.SetCell(4, i, begin.toString(cFmtDate));
        holiday.SetCell(5, i, begin.addDays(1).toString(cFmtDate));
    }

    // The grids are refilled for each total, while the clock runs on from where the last
    // measurement left it.
    for (const int total : {100, 1000, 10000}) {
        FillPlans(once, cPlanTypeOnce, total / 4);
        FillPlans(day, cPlanTypeDay, total / 4);
        FillPlans(week, cPlanTypeWeek, total / 4);
        FillPlans(month, cPlanTypeMonth, total / 4);
        // Ticks as the timer gives them, two of three in a second already
        // examined; then every tick in a new second, the costly case.
        Measure(QStringLiteral("scheduler tick, %1 plans, 100 holidays").arg(total), 200, [&] {
            // A step of 333 ms gives about three ticks to each second.
            clock.AdvanceMs(333);
            schedule.tmrCheckPlanTimer();
        });
        Measure(QStringLiteral("tick of a new second, %1 plans").arg(total), 200, [&] {
            clock.AdvanceMs(1000);
            schedule.tmrCheckPlanTimer();
        });
    }
    // Exits 0 only when no plan reached the playing grid, so the figures are for ticks that found
    // nothing due.
    return playing.RowCount() == 0 ? 0 : 1;
}
