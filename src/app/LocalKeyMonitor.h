#pragma once

#include "app/HeldKeys.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QKeyEvent;
class QWidget;

// An application-wide event filter that, while installed, offers every key press reaching a widget of the
// application to a handler, which may consume it. The release of a consumed press is consumed as well: the
// widget never saw the key go down, and a text field would wake its caret and draw itself again for it. It
// also follows input-method composition, so that the handler can leave alone the keys an input method is
// still working on. It follows which keys are held down as well, and tells the handler when a press repeats a
// held key, whether or not the toolkit marked it so (see HeldKeys). Main thread only.
class LocalKeyMonitor : public QObject {
    Q_OBJECT

public:
    // Answers true to consume the press. `receiver` is the widget the press is for (the focus widget, or
    // its window when nothing has the focus); `isRepeat` says the key was already held down.
    using Handler = std::function<bool(QKeyEvent *event, QWidget *receiver, bool isRepeat)>;

    explicit LocalKeyMonitor(QObject *parent = nullptr);
    ~LocalKeyMonitor() override;

    // Starts offering presses to `handler`; replaces an earlier handler. May be called from the handler.
    void install(Handler handler);
    // Stops offering presses. Safe to call from inside the handler.
    void remove();
    bool isInstalled() const { return m_installed; }

    // Whether a key press delivered to `receiver` is the press itself rather than its hand-over to a
    // parent or the native window's copy.
    static bool isFirstReceiver(const QWidget *receiver);

    // An input method shows text in `widget` that it has not committed yet (marked text).
    bool isComposing(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The key's hardware code, or its Qt key where the event has none (synthesised events).
    static quint64 physicalKey(const QKeyEvent *event);

    Handler m_handler;
    bool m_installed = false;
    QSet<quint64> m_consumedKeys;
    HeldKeys m_heldKeys;
    QPointer<QWidget> m_composingWidget;
};
