#pragma once

#include "ui/common/DelayScheduler.h"

#include <QMap>

#include <utility>

// A scheduler whose time moves only when the test says so.
class ManualDelayScheduler final : public DelayScheduler {
public:
    Handle schedule(std::chrono::milliseconds delay, std::function<void()> callback) override {
        const Handle handle = ++m_next;
        m_due.insert(handle, {m_now + delay, std::move(callback)});
        return handle;
    }
    void cancel(Handle handle) override { m_due.remove(handle); }

    // Moves time on and runs, in order, every callback that has come due.
    void advance(std::chrono::milliseconds step) {
        m_now += step;
        for (;;) {
            auto next = m_due.end();
            for (auto it = m_due.begin(); it != m_due.end(); ++it)
                if (it->first <= m_now && (next == m_due.end() || it->first < next->first))
                    next = it;
            if (next == m_due.end())
                return;
            auto callback = std::move(next->second);
            m_due.erase(next);
            callback();
        }
    }
    qsizetype pendingCount() const { return m_due.size(); }

private:
    Handle m_next = 0;
    std::chrono::milliseconds m_now{0};
    QMap<Handle, std::pair<std::chrono::milliseconds, std::function<void()>>> m_due;
};
