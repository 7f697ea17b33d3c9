#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <algorithm>
#include <vector>

// Runs ABody ARuns times and prints the median and the worst time in ms.
template <typename TBody> void Measure(const QString &AName, int ARuns, TBody ABody)
{
    std::vector<double> times;
    times.reserve(size_t(ARuns));
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        ABody();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    QTextStream(stdout) << QStringLiteral("%1: median %2 ms, worst %3 ms over %4 runs\n")
                               .arg(AName, -48)
                               .arg(times[times.size() / 2], 0, 'f', 3)
                               .arg(times.back(), 0, 'f', 3)
                               .arg(ARuns);
}
