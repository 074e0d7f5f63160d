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
