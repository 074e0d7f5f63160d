/*
 * Draws the hint bubble of a window on a layer over its root widget. Each HintModifier reports
 * through setShown() when its control's hint comes and goes; current() then picks the one to draw,
 * and painting and the query methods all start from that choice. Nothing about the bubble's
 * position is stored: it is worked out from the control's present geometry at each call. setHint()
 * is the entry point for controls and keeps one modifier on each.
 */
#include "ui/common/HintOverlay.h"

#include "ui/common/HintBubble.h"
#include "ui/common/HintModifier.h"
#include "ui/common/TextBounds.h"
#include "ui/common/Theme.h"
#include "ui/common/TimerDelayScheduler.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

HintOverlay::HintOverlay(QWidget *root, std::shared_ptr<DelayScheduler> scheduler)
    : QWidget(root), m_scheduler(std::move(scheduler)) {
    if (!m_scheduler)
        m_scheduler = std::make_shared<TimerDelayScheduler>();
    setObjectName(QStringLiteral("hintOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(root->rect());
    // The overlay is a child in no layout, so it has to watch the root for its new size.
    root->installEventFilter(this);
    raise();
    // Shown only while it has a bubble to draw: a layer over the whole window, even a transparent one, makes
    // every scroll below it repaint what it could have moved.
    hide();
}

HintOverlay *HintOverlay::find(const QWidget *widget) {
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // Only direct children are searched, so an overlay found here covers this ancestor, not
        // some other widget nested below it.
        if (auto *overlay = at->findChild<HintOverlay *>(QString(), Qt::FindDirectChildrenOnly))
            return overlay;
    }
    return nullptr;
}

void HintOverlay::setFontSize(qreal size) {
    m_fontSize = size;
    update();
}

bool HintOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void HintOverlay::setShown(HintModifier *modifier, bool shown) {
    // Removing before adding keeps a modifier in the list at most once, and clears out entries
    // whose modifier has been destroyed.
    m_shown.removeIf([modifier](const QPointer<HintModifier> &entry) { return !entry || entry == modifier; });
    if (shown) {
        m_shown.append(modifier);
        // Siblings created since the last bubble would be stacked above the overlay, so it is
        // raised again each time.
        raise();
    }
    setVisible(!m_shown.isEmpty());
    update();
}

HintModifier *HintOverlay::current() const {
    // A control that went away, or is hidden, publishes nothing.
    QList<HintModifier *> candidates;
    for (const QPointer<HintModifier> &entry : m_shown)
        if (entry && entry->isShown() && entry->control()->isVisible())
            candidates.append(entry);
    // With no candidate, value(0) is null, which callers take as no bubble. The tree is walked
    // only when there is a choice to make.
    if (candidates.size() <= 1)
        return candidates.value(0);
    // The later one in the widget tree; findChildren walks it depth first, in order.
    const QList<QWidget *> order = parentWidget()->findChildren<QWidget *>();
    // A child comes after its parent in this order: for a hinted button inside a hinted row, at
    // indexes 7 and 4, the button's hint is drawn.
    return *std::max_element(candidates.begin(), candidates.end(),
                             [&order](HintModifier *a, HintModifier *b) {
                                 return order.indexOf(a->control()) < order.indexOf(b->control());
                             });
}

QWidget *HintOverlay::shownControl() const {
    const HintModifier *modifier = current();
    return modifier ? modifier->control() : nullptr;
}

QString HintOverlay::shownText() const {
    const HintModifier *modifier = current();
    return modifier ? modifier->text() : QString();
}

QRectF HintOverlay::bubbleRect() const {
    const HintModifier *modifier = current();
    if (!modifier)
        return {};
    const QWidget *control = modifier->control();
    // mapTo() requires the root to be an ancestor of the control, which find() ensures by climbing
    // the control's parents. The overlay fills the root from its top left corner, so the
    // coordinates serve for both.
    const QRectF bounds(control->mapTo(parentWidget(), QPoint(0, 0)), QSizeF(control->size()));
    const QFont font = Theme::font(m_fontSize);
    return HintBubble::place(HintBubble::size(modifier->text(), font), bounds, QSizeF(size())).frame;
}

void HintOverlay::paintEvent(QPaintEvent *) {
    const HintModifier *modifier = current();
    if (!modifier)
        return;
    const QWidget *control = modifier->control();
    const QRectF bounds(control->mapTo(parentWidget(), QPoint(0, 0)), QSizeF(control->size()));
    const QFont font = Theme::font(m_fontSize);
    // The same calculation as in bubbleRect(), with the same font and surface; the two must change
    // together or the reported rectangle will differ from the drawn one.
    const HintBubble::Placement placement =
        HintBubble::place(HintBubble::size(modifier->text(), font), bounds, QSizeF(size()));
    const QRectF frame = placement.frame;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = HintBubble::cornerRadius;
    // A soft shadow: a few widening, fading copies of the shape, two pixels down.
    for (int step = 3; step >= 1; --step) {
        // The copies grow by 4.5, 3 and 1.5 pixels. Where they overlap their faint fills add up,
        // so the shadow is darkest next to the bubble and fades outwards.
        QPainterPath shadow;
        const qreal grow = step * 1.5;
        shadow.addRoundedRect(frame.translated(0, 2).adjusted(-grow, -grow, grow, grow), radius + grow,
                              radius + grow);
        painter.fillPath(shadow, QColor(0, 0, 0, 18));
    }
    QPainterPath shape;
    // Inset by half a pixel so that the 1-pixel outline, centred on the path, covers whole pixels
    // and stays inside the frame.
    shape.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, Theme::windowBackground(palette()));
    painter.fillPath(shape, Theme::subtleFillColor(palette()));
    painter.strokePath(shape, QPen(Theme::hairlineStrokeColor(palette()), 1));

    painter.setFont(font);
    painter.setPen(Theme::foreground(palette(), Theme::Foreground::primary));
    const QFontMetricsF metrics(font);
    const QRectF textArea = frame.adjusted(HintBubble::horizontalPadding, HintBubble::verticalPadding,
                                           -HintBubble::horizontalPadding, -HintBubble::verticalPadding);
    qreal y = textArea.top();
    // Wrapped again with the font the frame was sized with; another font could give more or wider
    // lines than the frame has room for.
    for (const QString &line : HintBubble::lines(modifier->text(), font)) {
        painter.drawText(QRectF(textArea.left(), y, textArea.width(), metrics.lineSpacing()),
                         (placement.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

void setHint(QWidget *control, const QString &text) {
    // An existing modifier is reused, as a second one would filter the same events and publish a
    // bubble of its own. A new one is owned by the control and goes with it.
    if (auto *existing = control->findChild<HintModifier *>(QString(), Qt::FindDirectChildrenOnly))
        existing->setText(text);
    else
        new HintModifier(control, text);
}

QString hintText(const QWidget *control) {
    const auto *modifier = control->findChild<HintModifier *>(QString(), Qt::FindDirectChildrenOnly);
    return modifier ? modifier->text() : QString();
}
