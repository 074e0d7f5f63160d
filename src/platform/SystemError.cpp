#include "platform/SystemError.h"

#include <cstring>

QString systemErrorText(int errorNumber) {
    char buffer[256];
    // The GNU strerror_r, which returns the text rather than filling the buffer in every case.
    return QString::fromLocal8Bit(::strerror_r(errorNumber, buffer, sizeof buffer));
}
