#pragma once

#include "core/model/Timing.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

// Keeps the delayed steps until the test runs them, honouring their context as QTimer would: a step whose
// context is gone does nothing.
struct ManualScheduler {
    struct Step {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> callback;
    };
    QList<Step> steps;

    Timing::Scheduler function() {
        return [this](std::chrono::milliseconds delay, QObject *context, std::function<void()> callback) {
            steps.append({delay, context, std::move(callback)});
        };
    }

    QList<std::chrono::milliseconds> pendingDelays() const {
        QList<std::chrono::milliseconds> delays;
        for (const Step &step : steps)
            delays.append(step.delay);
        return delays;
    }

    // Runs (and removes) the step at `index`.
    void fire(qsizetype index) {
        const Step step = steps.takeAt(index);
        if (step.context)
            step.callback();
    }

    // Runs (and removes) the first pending step of `delay`; false when there is none.
    bool run(std::chrono::milliseconds delay) {
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (steps.at(i).delay == delay) {
                fire(i);
                return true;
            }
        }
        return false;
    }
};
