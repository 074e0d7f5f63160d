#pragma once

#include "platform/WorkspaceLookup.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// A desktop that knows exactly the applications a test names, and keeps every identifier it was asked
// for. The runner asks from its own threads, hence the lock.
class FakeWorkspace final : public WorkspaceLookup {
public:
    // Bundle identifier to executable path; set before the code under test runs.
    QHash<QString, QString> applications;

    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override {
        QMutexLocker locker(&m_mutex);
        m_asked.append(bundleIdentifier);
        const auto found = applications.constFind(bundleIdentifier);
        return found == applications.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

    QStringList asked() const {
        QMutexLocker locker(&m_mutex);
        return m_asked;
    }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_asked;
};
