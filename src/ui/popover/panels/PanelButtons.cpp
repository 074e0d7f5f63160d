/*
 * Builds the small buttons of the question panels, passing a new button through the same `restyle`
 * that later changes its title or scale, so both give the same look.
 */
#include "ui/popover/panels/PanelButtons.h"

#include "core/l10n/L10n.h"
#include "ui/common/Theme.h"

namespace PanelButtons {

HoverButton *make(const HoverButtonStyle &style, const QString &title, UIScale scale, const char *objectName,
                  QWidget *parent) {
    auto *result = new HoverButton(style, parent);
    restyle(result, title, scale);
    result->setObjectName(QString::fromLatin1(objectName));
    return result;
}

void restyle(HoverButton *button, const QString &title, UIScale scale) {
    button->setText(title);
    button->setFont(Theme::font(smallFontSize(scale), QFont::Medium));
}

HoverButton *plainPill(const char *textKey, UIScale scale, const char *objectName, QWidget *parent) {
    // The text is looked up once, here; after a language change the caller has to pass the new
    // text to `restyle`.
    return make(HoverPillButtonStyle{}, L10n::string(QString::fromLatin1(textKey)), scale, objectName,
                parent);
}

} // namespace PanelButtons
