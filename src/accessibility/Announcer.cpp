#include "accessibility/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace Announcer {

namespace {

constexpr auto announcementName = "zorvane.announcement";
// The text last announced for a line, kept on the line (or its holder) itself.
constexpr auto announcedProperty = "zorvane.announced";
Observer observer = nullptr;

// Takes no room and is never drawn: it is there to be heard. A screen reader speaks a notification when the
// bus says it has come to show, which is said here for each text, also while its window is hidden (the
// popover closes when it runs a command, and the run fails later), and never again by Qt when the window
// opens anew.
class Announcement final : public QWidget {
public:
    explicit Announcement(QWidget *window) : QWidget(window) {
        setObjectName(QString::fromLatin1(announcementName));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(0, 0);
        hide();
        QAccessible::registerAccessibleInterface(new QAccessibleWidget(this, QAccessible::Notification));
    }

    void say(const QString &text) {
        setAccessibleName(text);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
};

Announcement *announcementOf(QWidget *window) {
    // Only this class takes the name.
    if (auto *found =
            window->findChild<QWidget *>(QString::fromLatin1(announcementName), Qt::FindDirectChildrenOnly))
        return static_cast<Announcement *>(found);
    return new Announcement(window);
}

void followUnder(QWidget *from, QWidget *memory, const QByteArray &property, const QString &text) {
    const QString announced = memory->property(property.constData()).toString();
    memory->setProperty(property.constData(), text);
    if (!text.isEmpty() && text != announced)
        announce(from, text);
}

} // namespace

void announce(QWidget *from, const QString &text) {
    if (!from || text.isEmpty())
        return;
    announcementOf(from->window())->say(text);
    if (observer)
        observer(from, text);
}

void setObserver(Observer newObserver) {
    observer = newObserver;
}

void follow(QWidget *line, const QString &text) {
    followUnder(line, line, announcedProperty, text);
}

void follow(QWidget *holder, const char *topic, const QString &text) {
    followUnder(holder, holder, QByteArray(announcedProperty) + '.' + topic, text);
}

} // namespace Announcer
