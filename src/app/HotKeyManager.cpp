/*
 * Keeps the chosen preset, its stored text and the platform registration in step. Construction
 * reads the stored choice, and an active manager then installs the press handler and registers;
 * later changes go through registerSelection, which drops the old registration before asking for a
 * new one. The failure state is computed rather than stored, so callers note it beforehand and
 * compare afterwards to decide on the signal.
 */
#include "app/HotKeyManager.h"

#include "core/model/AssignAndNotify.h"
#include "platform/NullHotKeyBackend.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

HotKeyManager::HotKeyManager(UserDefaults &userDefaults, bool isActive,
                             std::unique_ptr<HotKeyBackend> backend, QObject *parent)
    : QObject(parent), m_userDefaults(userDefaults), m_isActive(isActive), m_backend(std::move(backend)) {
    // The active paths call the backend without a null check, so one must exist.
    if (m_isActive && !m_backend)
        m_backend = std::make_unique<NullHotKeyBackend>();
    // An unknown stored text reads as the default but stays stored until the user picks a combination.
    if (const auto stored = m_userDefaults.string(QString::fromLatin1(settingsKey)))
        m_selectedPreset = globalHotKeyPresetFromRaw(*stored).value_or(GlobalHotKeyPreset::cmdShiftR);
    if (!m_isActive)
        return;
    installHandler();
    registerHotKey();
}

HotKeyManager::~HotKeyManager() {
    if (!m_isActive)
        return;
    if (m_hotKeyHeld)
        m_backend->unregisterHotKey();
    if (m_handlerInstalled)
        m_backend->removeHandler();
}

bool HotKeyManager::registrationFailed() const {
    return m_isActive && m_selectedPreset != GlobalHotKeyPreset::off && !m_isRegistered;
}

void HotKeyManager::setSelectedPreset(GlobalHotKeyPreset preset) {
    // Taken before anything changes, since both the preset and the registration feed it: going
    // from a failed combination to `off` ends the failure.
    const bool wasFailed = registrationFailed();
    // Written on every choice, also of the current one.
    m_userDefaults.setValue(QString::fromLatin1(settingsKey), rawValue(preset));
    // Must come before registerSelection, which reads the preset from the member.
    assignAndNotify(this, m_selectedPreset, preset, &HotKeyManager::selectedPresetChanged);
    if (m_isActive)
        registerSelection();
    emitIfFailureChanged(wasFailed);
}

void HotKeyManager::registerHotKey() {
    if (!m_isActive)
        return;
    const bool wasFailed = registrationFailed();
    registerSelection();
    emitIfFailureChanged(wasFailed);
}

void HotKeyManager::registerSelection() {
    if (m_hotKeyHeld) {
        m_backend->unregisterHotKey();
        m_hotKeyHeld = false;
    }
    setIsRegistered(false);
    const auto combination = keyCombination(m_selectedPreset);
    if (combination) {
        // A handler that could not be installed earlier is tried again with each registration of a
        // combination.
        if (!m_handlerInstalled)
            installHandler();
        if (m_backend->registerHotKey(*combination)) {
            m_hotKeyHeld = true;
            setIsRegistered(true);
        }
    }
}

void HotKeyManager::installHandler() {
    // The press is handed on from a later turn of the event loop, so that the callback (which may open
    // windows) never runs inside the platform's event dispatch.
    const QPointer<HotKeyManager> self(this);
    const auto installed = m_backend->installHandler([self] {
        if (!self)
            return;
        // The callback is looked up when the timer fires, so one replaced after the press but
        // before that turn is the one called.
        QTimer::singleShot(0, self.data(), [self] {
            if (self && self->m_onTrigger)
                self->m_onTrigger();
        });
    });
    m_handlerInstalled = installed.has_value();
}

void HotKeyManager::setIsRegistered(bool registered) {
    assignAndNotify(this, m_isRegistered, registered, &HotKeyManager::isRegisteredChanged);
}

void HotKeyManager::emitIfFailureChanged(bool wasFailed) {
    if (registrationFailed() != wasFailed)
        Q_EMIT registrationFailedChanged();
}
