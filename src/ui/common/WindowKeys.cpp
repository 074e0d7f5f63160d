#include "ui/common/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <optional>
#include <utility>

namespace WindowKeys {

namespace {

bool isPlainEscape(const QEvent *event) {
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Notes an Escape that an open list or menu takes. The list closes already while Qt asks whether the key
// is a shortcut, before the key itself is delivered; the key then arrives at the window behind as if
// nothing had been open. The note tells the window that this press was the list's.
class PopupEscapeWatch : public QObject {
public:
    static PopupEscapeWatch &instance() {
        static auto *watch = [] {
            auto *made = new PopupEscapeWatch(qApp);
            qApp->installEventFilter(made);
            return made;
        }();
        return *watch;
    }

    // Whether `press`, being delivered, was taken by a list or menu open when it began. Matched by the
    // press's time: a press whose release never reached the application (the list's window was gone by
    // then) must not swallow the next one.
    bool takeClosedAList(const QKeyEvent *press) {
        return std::exchange(m_closedAt, std::nullopt) == press->timestamp();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            isPlainEscape(event) && listMenuOrDialogOpen())
            m_closedAt = static_cast<const QKeyEvent *>(event)->timestamp();
        else if (event->type() == QEvent::KeyRelease && isPlainEscape(event))
            m_closedAt.reset();
        return false;
    }

private:
    using QObject::QObject;
    std::optional<quint64> m_closedAt;
};

// Escape that reaches the window itself, left unused by the control that had it. Not a shortcut: a
// window's Escape shortcut would fire for the key that closes an open list as well.
class EscapeFilter : public QObject {
public:
    EscapeFilter(QWidget *window, std::function<void()> close) : QObject(window), m_close(std::move(close)) {
        PopupEscapeWatch::instance();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress || !isPlainEscape(event))
            return false;
        if (!PopupEscapeWatch::instance().takeClosedAList(static_cast<const QKeyEvent *>(event)) &&
            !listMenuOrDialogOpen())
            m_close();
        return true;
    }

private:
    std::function<void()> m_close;
};

} // namespace

bool listMenuOrDialogOpen() {
    return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
}

void onCloseKeys(QWidget *window, bool withCloseKeys, std::function<void()> close) {
    window->installEventFilter(new EscapeFilter(window, close));
    if (!withCloseKeys)
        return;
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_W)))
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_W));
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, window);
        QObject::connect(shortcut, &QShortcut::activated, window, [close] {
            if (!listMenuOrDialogOpen())
                close();
        });
    }
}

} // namespace WindowKeys
