#pragma once

#include "app/GlobalHotKeyPreset.h"
#include "platform/HotKeyBackend.h"

#include <QObject>

#include <functional>
#include <memory>

class UserDefaults;

// Keeps the user's choice of global hot key, registers it with the platform and calls `onTrigger` on the
// main thread when it is pressed. Only an active manager touches the platform; an inactive one (interface
// tests, the stand-by object of auxiliary windows) still stores the choice.
class HotKeyManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(GlobalHotKeyPreset selectedPreset READ selectedPreset WRITE setSelectedPreset NOTIFY
                   selectedPresetChanged)
    Q_PROPERTY(bool isRegistered READ isRegistered NOTIFY isRegisteredChanged)
    Q_PROPERTY(bool registrationFailed READ registrationFailed NOTIFY registrationFailedChanged)

public:
    static constexpr auto settingsKey = "zorvane.settings.globalHotKey";

    // An active manager installs the press handler and registers the stored choice at once, through
    // `backend` (see createHotKeyBackend()); without one, every registration fails.
    HotKeyManager(UserDefaults &userDefaults, bool isActive, std::unique_ptr<HotKeyBackend> backend = nullptr,
                  QObject *parent = nullptr);
    // Unregisters the hot key and removes the press handler.
    ~HotKeyManager() override;

    GlobalHotKeyPreset selectedPreset() const { return m_selectedPreset; }
    // Stores the choice (also when unchanged) and, when active, registers it again.
    void setSelectedPreset(GlobalHotKeyPreset preset);

    bool isRegistered() const { return m_isRegistered; }
    bool isActive() const { return m_isActive; }
    // The chosen combination could not be registered: active, not `off`, and not registered.
    bool registrationFailed() const;

    // Called on the main thread, from a later turn of the event loop, once per press.
    void setOnTrigger(std::function<void()> callback) { m_onTrigger = std::move(callback); }

    // See HotKeyBackend::setKeyboardHold: the keys typed right after a press that opens a window are that
    // window's.
    void setKeyboardHold(std::function<bool()> opens, std::function<std::uintptr_t()> target) {
        if (m_isActive && m_backend)
            m_backend->setKeyboardHold(std::move(opens), std::move(target));
    }
    void endKeyboardHold() {
        if (m_isActive && m_backend)
            m_backend->endKeyboardHold();
    }

    // Registers the selected combination again, dropping the previous registration first.
    void registerHotKey();

Q_SIGNALS:
    void selectedPresetChanged();
    void isRegisteredChanged();
    void registrationFailedChanged();

private:
    void installHandler();
    void registerSelection();
    void setIsRegistered(bool registered);
    void emitIfFailureChanged(bool wasFailed);

    UserDefaults &m_userDefaults;
    const bool m_isActive;
    std::unique_ptr<HotKeyBackend> m_backend;
    GlobalHotKeyPreset m_selectedPreset = GlobalHotKeyPreset::cmdShiftR;
    bool m_isRegistered = false;
    bool m_handlerInstalled = false;
    bool m_hotKeyHeld = false;
    std::function<void()> m_onTrigger;
};
