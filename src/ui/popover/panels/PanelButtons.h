#pragma once

#include "ui/common/HoverButton.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QString>

class QWidget;

// The buttons of the questions under rows: small, medium-weight text at the popover's scale.
namespace PanelButtons {

// A button of `style` titled `title`, named `objectName` for tests and tools.
HoverButton *make(const HoverButtonStyle &style, const QString &title, UIScale scale, const char *objectName,
                  QWidget *parent);
// A plain pill titled by the text of `textKey`: the answer that only closes the question.
HoverButton *plainPill(const char *textKey, UIScale scale, const char *objectName, QWidget *parent);
// Gives a button made here another title and the text size of `scale`.
void restyle(HoverButton *button, const QString &title, UIScale scale);

} // namespace PanelButtons
