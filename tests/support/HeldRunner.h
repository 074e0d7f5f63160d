#pragma once

#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunner.h"

#include <QFuture>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QStringList>

#include <memory>

// A runner that records the shell lines it is handed and keeps every run going until the test releases
// them, so a test can look at the store while a command bears the running mark. The store calls it from a
// pool thread, hence the lock.
class HeldRunner final : public TerminalRunner {
public:
    explicit HeldRunner(BackgroundJobRegistry &registry)
        : TerminalRunner(nullptr, Services{nullptr, nullptr, &registry}) {}

    QStringList lines() const {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }

    // Ends every run that is still going with success and the given background output.
    void releaseAll(const std::optional<QString> &output = std::nullopt) {
        QList<std::shared_ptr<QPromise<TerminalRunOutcome>>> held;
        {
            QMutexLocker locker(&m_mutex);
            held.swap(m_held);
        }
        // Finishing runs the store's continuation, which may start another run: not under the lock.
        for (const auto &promise : held) {
            TerminalRunResult result;
            result.backgroundOutput = output;
            promise->addResult(TerminalRunOutcome(result));
            promise->finish();
        }
    }

    QFuture<TerminalRunOutcome> executePreparedCommand(const QString &shellCommand, TargetTerminal,
                                                       ExecutionMode, const std::optional<QString> &,
                                                       const QString &, bool) const override {
        auto promise = std::make_shared<QPromise<TerminalRunOutcome>>();
        promise->start();
        QMutexLocker locker(&m_mutex);
        m_lines.append(shellCommand);
        m_held.append(promise);
        return promise->future();
    }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_lines;
    mutable QList<std::shared_ptr<QPromise<TerminalRunOutcome>>> m_held;
};
