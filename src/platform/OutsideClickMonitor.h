#pragma once

#include <QPoint>

#include <functional>
#include <optional>

// Reports mouse presses (left or right button) that land outside every window of this application, while
// it is started. Main thread only.
class OutsideClickMonitor {
public:
    // The press's screen position in device-independent pixels; absent where the platform can only tell
    // that the application lost the focus to another one.
    using Handler = std::function<void(std::optional<QPoint> screenPoint)>;

    virtual ~OutsideClickMonitor() = default;

    // Starts reporting to `handler`, replacing an earlier one; the handler is called from inside event
    // delivery, so it should defer real work. False where nothing can be watched: nothing is reported then.
    virtual bool start(Handler handler) = 0;
    // Stops reporting; stopping a monitor that is not started does nothing.
    virtual void stop() = 0;
    virtual bool isStarted() const = 0;
};
