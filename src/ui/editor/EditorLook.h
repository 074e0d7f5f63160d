#pragma once

#include "ui/common/Theme.h"

#include <QFont>

class QLabel;
class QVBoxLayout;
class QWidget;

// The editor's own uses of the shared text styles and greys.
namespace EditorLook {

using Text = Theme::TextStyle;
using Level = Theme::Foreground;

QFont textFont(Text style, QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal pixelSize);
// The widget's text colour, resolved again whenever the application palette changes.
void setTextColor(QWidget *widget, const ThemeColor &color);
// Text in the palette's window text at the level's opacity.
void setLevel(QWidget *widget, Level level);
// A field label (caption, medium, secondary) tied to the control it names.
QLabel *fieldLabel(QWidget *parent, QWidget *buddy);
// A label over its field: no margins, 6 apart.
QVBoxLayout *fieldGroupLayout(QWidget *owner);

} // namespace EditorLook
