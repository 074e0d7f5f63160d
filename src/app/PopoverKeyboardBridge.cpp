/*
 * Holds the waiting run and search text and signals observers when a request is taken. Both take
 * methods empty the member before they signal and return the old value from a local, so a slot may
 * set a new request without changing what the caller gets.
 */
#include "app/PopoverKeyboardBridge.h"

#include "core/model/AssignAndNotify.h"

#include <utility>

PopoverKeyboardBridge::PopoverKeyboardBridge(QObject *parent) : QObject(parent) {}

void PopoverKeyboardBridge::incrementOpenCount() {
    ++m_openCount;
    Q_EMIT openCountChanged();
}

void PopoverKeyboardBridge::setExternalRun(const std::optional<ExternalRun> &run) {
    assignAndNotify(this, m_externalRun, run, &PopoverKeyboardBridge::externalRunChanged);
}

void PopoverKeyboardBridge::setExternalSearch(const std::optional<QString> &search) {
    assignAndNotify(this, m_externalSearch, search, &PopoverKeyboardBridge::externalSearchChanged);
}

std::optional<PopoverKeyboardBridge::ExternalRun> PopoverKeyboardBridge::takeExternalRun() {
    std::optional<ExternalRun> run = std::exchange(m_externalRun, std::nullopt);
    // Silent when nothing waited, so a slot that takes again on this signal does not set off
    // another.
    if (run)
        Q_EMIT externalRunChanged();
    return run;
}

std::optional<QString> PopoverKeyboardBridge::takeExternalSearch() {
    std::optional<QString> search = std::exchange(m_externalSearch, std::nullopt);
    if (search)
        Q_EMIT externalSearchChanged();
    return search;
}
