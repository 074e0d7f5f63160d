#pragma once

#include <QString>

class QWidget;

// Errors that come up in a window are told to screen readers as alerts: a reader follows the focus and
// would not notice a line of text that appears elsewhere.
namespace AlertAnnouncer {

// Raises the accessibility alert for `widget`, whose own text is what a reader says.
void announce(QWidget *widget);

// Called with each widget announced, besides the alert itself, which reaches screen readers only while the
// platform's accessibility is on: for tests, which run without it. Null to stop.
using Observer = void (*)(QWidget *widget);
void setObserver(Observer observer);

// For a widget that shows `text` (empty while it shows none): announces it when it comes up or its text
// changes while up, once for each such change.
void follow(QWidget *widget, const QString &text);

} // namespace AlertAnnouncer
