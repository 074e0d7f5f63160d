/*
 * Ties a refresh callback to the scale signal and, where the environment has a localization
 * manager, to the language signal. The callback is not run at once, so the caller does the first
 * fill itself.
 */
#include "ui/popover/PopoverBarParts.h"

#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "ui/popover/PopoverController.h"

#include <QWidget>

namespace PopoverBarParts {

void followLanguageAndScale(PopoverController &controller, QWidget *widget,
                            const std::function<void()> &refresh) {
    // The widget is the context object of both connections, so Qt drops them when it is destroyed
    // and `refresh` may capture it.
    QObject::connect(&controller.store(), &CommandStore::uiScaleChanged, widget, refresh);
    if (LocalizationManager *localization = controller.state().environment().localization)
        QObject::connect(localization, &LocalizationManager::effectiveLanguageCodeChanged, widget, refresh);
}

} // namespace PopoverBarParts
