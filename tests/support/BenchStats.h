#pragma once

#include <QList>

#include <algorithm>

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
};
