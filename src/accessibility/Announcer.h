#pragma once

#include <QString>

class QWidget;

// Errors and notices that come up in a window are told to screen readers: a reader follows the focus and
// would not notice a line of text that appears elsewhere. Qt's bridge to the desktop's accessibility bus
// drops its alert event, so each window has one notification object that comes to show, named by what is to
// be said: readers speak a notification as it shows.
namespace Announcer {

// Says `text` at once through the notification object of `from`'s window, also while the window is hidden.
void announce(QWidget *from, const QString &text);

// Called with each text announced and the widget it came from, besides the notification itself, which
// reaches screen readers only while the platform's accessibility is on: for tests, which run without it.
// Null to stop.
using Observer = void (*)(QWidget *from, const QString &text);
void setObserver(Observer observer);

// For a line that shows `text` (empty while it shows none): announces it when it comes up or its text
// changes while up, once for each such change.
void follow(QWidget *line, const QString &text);

// The same for a line that is made afresh whenever it changes: `holder`, which outlives it, remembers what
// was said under `topic`.
void follow(QWidget *holder, const char *topic, const QString &text);

} // namespace Announcer
