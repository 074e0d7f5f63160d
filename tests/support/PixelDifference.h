#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <limits>

// The largest difference of any colour channel at any pixel of two pictures, the largest there is when their
// sizes differ. A shape drawn in pieces, or copied rather than drawn in place, rounds a level or two apart;
// a highlight or a row left behind is far more.
inline int largestPixelDifference(const QImage &first, const QImage &second) {
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    if (a.size() != b.size())
        return std::numeric_limits<int>::max();
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}
