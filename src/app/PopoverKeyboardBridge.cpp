#include "app/PopoverKeyboardBridge.h"

PopoverKeyboardBridge::PopoverKeyboardBridge(QObject *parent) : QObject(parent) {}

void PopoverKeyboardBridge::incrementOpenCount() {
    ++m_openCount;
    Q_EMIT openCountChanged();
}

void PopoverKeyboardBridge::setExternalRun(const std::optional<ExternalRun> &run) {
    if (run == m_externalRun)
        return;
    m_externalRun = run;
    Q_EMIT externalRunChanged();
}

void PopoverKeyboardBridge::setExternalSearch(const std::optional<QString> &search) {
    if (search == m_externalSearch)
        return;
    m_externalSearch = search;
    Q_EMIT externalSearchChanged();
}
