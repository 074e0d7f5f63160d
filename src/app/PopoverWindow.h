#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <optional>

// The popover: a frameless window that stays on top and hangs under the status item. It closes only when
// the application closes it (never by itself on a click elsewhere), so it is a tool window, not a Qt
// popup; a window manager that hides it (with the workspace the user left) closes it too. It has no
// taskbar, pager or window switcher entry. Where the window manager would not show it as asked, it is shown
// past the window manager and takes the keyboard while it is shown, leaving the input focus where it was. Its
// size follows the content view: width as the content asks, height for that width, refitted in one step (size
// and place together) whenever the content's layout changes, so it never shows a frame at the old size in the
// new place.
class PopoverWindow : public QWidget {
    Q_OBJECT

public:
    // Space between the anchor and the popover.
    static constexpr int anchorGap = 4;
    // The outline around the content.
    static constexpr int frameWidth = 1;

    // Takes ownership of `content`.
    explicit PopoverWindow(QWidget *content, QWidget *parent = nullptr);

    // Where a window of `size` goes for `anchor`: centred under it, or above it when the screen has no room
    // below, and moved sideways to stay inside `available`. Above the anchor, a window that is open already
    // keeps `keptTop`, its top edge so far, unless that would bring it closer to the anchor than the gap.
    static QRect placement(const QSize &size, const QRect &anchor, const QRect &available,
                           std::optional<int> keptTop = std::nullopt);
    // The most the content may take for `anchor` on a screen whose free area is `available`: the screen's
    // width and the room on the roomier side of the anchor, less the outline.
    static QSize contentRoom(const QRect &available, const QRect &anchor);
    // Moves the window to its place for `anchor` (screen coordinates) on the anchor's screen.
    void placeUnder(const QRect &anchor);

    // The window's size for what the content asks for now, outline included.
    QSize contentSize() const;
    // Resizes to the content, keeping the window in its place for the last anchor.
    void fitToContent();

    // Does ahead of time what would make the first show slower than later ones.
    void prepareFirstShow();

    // Gives the shown window the keys: the input focus from the window manager, or the keyboard grab it
    // takes itself when it is shown past the window manager.
    void activate();

    bool isShown() const { return isVisible(); }
    // Closes a window that counts as shown but that the X server does not show, so that the next toggle
    // shows it instead of closing what nobody sees. True when it closed the window.
    bool closeIfHidden();
    // Hides the window; `didClose` follows.
    void performClose();

    void setVisible(bool visible) override;

Q_SIGNALS:
    // The window was hidden, by the application or by the window system.
    void didClose();
    // The first frame after a show is on the screen.
    void painted();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Shown past the window manager, which hands it no keys.
    bool isUnmanaged() const;
    void takeKeyboard();

    QWidget *m_content;
    std::optional<QRect> m_anchor;
    // The top edge since the window was shown.
    std::optional<int> m_keptTop;
    // The window system showed the window since it was last shown here.
    bool m_exposed = false;
    bool m_framePending = false;
};
