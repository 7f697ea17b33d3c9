/*
 * Timing helpers for the benchmarks. Figures summarises durations already collected in
 * milliseconds, while Measure runs a callable itself and times each run. Both sort their values
 * before picking positions, and both print or return one line per measurement.
 */
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <vector>

// Median, 99th percentile and worst of AValues (ms), sorted in place.
inline QString Figures(QList<double> &AValues)
{
    // Returning early on an empty list keeps the indexing below from reading an empty list.
    if (AValues.isEmpty())
        return QStringLiteral("nothing measured");
    std::sort(AValues.begin(), AValues.end());
    const auto at = [&](double AQuantile) {
        // The index is floor(quantile × count), capped at the last element. With 100 values the
        // median is element 50 and p99 is element 99. With 10 values p99 is element 9, the same as
        // the worst.
        return AValues[qMin(AValues.size() - 1, qsizetype(AQuantile * double(AValues.size())))];
    };
    return QStringLiteral("median %1 ms, p99 %2 ms, worst %3 ms over %4")
        .arg(at(0.5), 0, 'f', 1)
        .arg(at(0.99), 0, 'f', 1)
        .arg(AValues.last(), 0, 'f', 1)
        .arg(AValues.size());
}

// Runs ABody ARuns times and prints the median and the worst time in ms.
template <typename TBody> void Measure(const QString &AName, int ARuns, TBody ABody)
{
    std::vector<double> times;
    times.reserve(size_t(ARuns));
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        ABody();
        // nsecsElapsed divided by 1e6 gives milliseconds with fractions, which finer than
        // elapsed() would give.
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The name is left-aligned in 48 characters so the figures line up. The median is element
    // size/2, which is the upper middle for an even number of runs.
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms, worst %3 ms over %4 runs\n")
                               .arg(AName, -48)
                               .arg(times[times.size() / 2], 0, 'f', 3)
                               .arg(times.back(), 0, 'f', 3)
                               .arg(ARuns);
}
