#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>

// A finished background run as the settings window lists it.
struct BackgroundRunRecord {
    QUuid id = QUuid::createUuid();
    QString commandName;
    QString output;
    std::int32_t exitCode = 0;
    QDateTime timestamp;

    bool operator==(const BackgroundRunRecord &) const = default;
};
