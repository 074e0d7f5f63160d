/*
 * Gives one QAction a title, a shortcut and a trigger handler, and adds a second way to set it
 * off: a filter on the application object that spots the same keys in a widget's key press. Both
 * ways end in the action's triggered signal, which calls openSettings. The application object must
 * exist before the constructor runs, since the filter is installed on it.
 */
#include "app/SettingsCommand.h"

#include "app/LocalKeyMonitor.h"
#include "app/PopoverKeyMap.h"
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

SettingsCommand::SettingsCommand(LocalizationManager &localization, std::function<void()> openSettings,
                                 QObject *parent)
    : QObject(parent), m_action(new QAction(this)) {
    m_action->setText(L10n::string("popover.settings.help"));
    m_action->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    connect(&localization, &LocalizationManager::effectiveLanguageCodeChanged, m_action,
            [this] { m_action->setText(L10n::string("popover.settings.help")); });
    QCoreApplication::instance()->installEventFilter(this);
}

SettingsCommand::~SettingsCommand() {
    // The application object may already be gone at shutdown; there is then no filter to remove.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool SettingsCommand::matches(const QKeyEvent &event) {
    return event.key() == Qt::Key_Comma &&
           PopoverKeyMap::relevantModifiers(event.modifiers()) == Qt::ControlModifier;
}

bool SettingsCommand::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || !LocalKeyMonitor::isFirstReceiver(receiver))
        return false;
    if (!matches(*static_cast<QKeyEvent *>(event)))
        return false;
    m_action->trigger();
    // Consumes the press, so that the widget does not handle it as well.
    return true;
}
