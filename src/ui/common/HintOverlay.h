#pragma once

#include "ui/common/DelayScheduler.h"

#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class HintModifier;

// Where a hint bubble goes beside its control. Pure geometry, so that the rules can be tested as a table.
namespace HintBubble {

inline constexpr qreal maximumWidth = 240;
inline constexpr qreal horizontalPadding = 8;
inline constexpr qreal verticalPadding = 4;
inline constexpr qreal cornerRadius = 6;
inline constexpr qreal gap = 4;
inline constexpr qreal edgeInset = 8;
// The room a bubble needs below its control before it goes above instead.
inline constexpr qreal roomBelow = 40;
inline constexpr int maximumLines = 2;

struct Placement {
    bool rightAligned = false;
    bool below = true;
    QRectF frame;
};

// The text as drawn: at most two lines at the bubble's width, the second cut at its end when more follows.
QStringList lines(const QString &text, const QFont &font);
QSizeF size(const QString &text, const QFont &font);
Placement place(const QSizeF &bubble, const QRectF &control, const QSizeF &surface);

} // namespace HintBubble

// The one layer, at the root of a window, on which hint bubbles are drawn above everything. It takes no
// mouse input. Controls below the root find it by themselves; with several hints shown at once (one control
// inside another), the one later in the widget tree wins.
class HintOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds delay{500};

    // Covers `root` and follows its size. Without a scheduler, Qt timers.
    explicit HintOverlay(QWidget *root, std::shared_ptr<DelayScheduler> scheduler = nullptr);

    // The overlay of the nearest ancestor of `widget` (or of the widget itself) that has one.
    static HintOverlay *find(const QWidget *widget);

    DelayScheduler &scheduler() const { return *m_scheduler; }
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);

    // The control whose bubble is drawn, and its text; null and empty when none is.
    QWidget *shownControl() const;
    QString shownText() const;
    // Where the bubble is drawn, in the overlay's coordinates; empty when none is.
    QRectF bubbleRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class HintModifier;
    void setShown(HintModifier *modifier, bool shown);
    HintModifier *current() const;

    std::shared_ptr<DelayScheduler> m_scheduler;
    qreal m_fontSize = 11.5;
    QList<QPointer<HintModifier>> m_shown;
};

// Gives `control` a delayed hint bubble with `text` (already translated), which is also its accessible
// name; calling it again changes the text.
void setHint(QWidget *control, const QString &text);
// The hint text of `control`; empty when it has none.
QString hintText(const QWidget *control);

// The hover timing of one hinted control: shown 0.5 s after the pointer enters, hidden when it leaves.
class HintModifier : public QObject {
    Q_OBJECT

public:
    HintModifier(QWidget *control, const QString &text);
    ~HintModifier() override;

    QWidget *control() const { return m_control; }
    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isShown() const { return m_isShown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cancelPending();
    void show();

    QWidget *m_control;
    QString m_text;
    bool m_isShown = false;
    std::optional<DelayScheduler::Handle> m_pending;
    QPointer<HintOverlay> m_pendingOverlay;
};
