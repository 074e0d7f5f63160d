#pragma once

#include <QList>

#include <algorithm>
#include <cstdio>

// The summary a benchmark prints for its timings.
struct BenchStats {
    double min = 0;
    double median = 0;
    double p90 = 0;
    double max = 0;
    double mean = 0;

    // `values` must not be empty. A percentile is the value at that fraction of the sorted list, rounded
    // down, so the median of an even count is the upper of the two middle values.
    static BenchStats of(QList<double> values) {
        std::sort(values.begin(), values.end());
        double total = 0;
        for (const double value : values)
            total += value;
        const auto percentile = [&](double p) {
            return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size()))];
        };
        return {values.first(), percentile(0.5), percentile(0.9), values.last(),
                total / double(values.size())};
    }

    // One line of timings in milliseconds, the name padded to `width` so that lines stand in columns.
    static void print(const char *what, const QList<double> &milliseconds, int width = 28) {
        const BenchStats stats = of(milliseconds);
        std::printf("%-*s median %7.3f ms  p90 %7.3f ms  min %7.3f ms  max %7.3f ms  (%lld samples)\n", width,
                    what, stats.median, stats.p90, stats.min, stats.max,
                    static_cast<long long>(milliseconds.size()));
    }
};
