/*
 * Lays out a right-aligned row of key hints by hand, with no layout on the view itself, because a
 * hint must be shown whole or not at all. setHints() remakes the hint widgets when something
 * changed, and fit() then decides how many to show and where they stand. A resize runs fit()
 * alone, on the widgets already made.
 */
#include "ui/popover/KeyboardHintsView.h"

#include "ui/common/BareRow.h"
#include "ui/common/Keycap.h"
#include "ui/common/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

KeyboardHintsView::KeyboardHintsView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("popover.keyboardHints"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void KeyboardHintsView::setHints(const QList<PopoverKeyboardHints::Hint> &hints, qreal fontSize) {
    // Remaking widgets is skipped when neither the hints nor the font size differ, so callers may
    // pass the same values repeatedly.
    if (hints == m_hints && fontSize == m_fontSize)
        return;
    m_hints = hints;
    m_fontSize = fontSize;
    rebuild();
}

void KeyboardHintsView::rebuild() {
    qDeleteAll(m_hintWidgets);
    m_hintWidgets.clear();
    for (const PopoverKeyboardHints::Hint &hint : std::as_const(m_hints)) {
        auto *widget = new QWidget(this);
        QHBoxLayout *row = bareRow(widget, capSpacing);
        row->addWidget(new Keycap(hint.key, m_fontSize, widget), 0, Qt::AlignVCenter);
        auto *label = new QLabel(hint.label, widget);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::font(m_fontSize));
        Theme::tintSecondary(label, palette());
        row->addWidget(label, 0, Qt::AlignVCenter);
        widget->adjustSize();
        m_hintWidgets.append(widget);
    }
    // The parent's layout is told of the new size hint, but it may leave the width as it is and
    // then send no resize, so fit() is also called directly.
    updateGeometry();
    fit();
}

QSize KeyboardHintsView::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QWidget *widget : m_hintWidgets) {
        // Spacing goes between hints, not before the first: widths of 80 and 90 add up to 182.
        width += widget->sizeHint().width() + (width > 0 ? hintSpacing : 0);
        height = std::max(height, widget->sizeHint().height());
    }
    return {width, height};
}

void KeyboardHintsView::retint() {
    for (QLabel *label : findChildren<QLabel *>())
        Theme::tintSecondary(label, palette());
}

void KeyboardHintsView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fit();
}

void KeyboardHintsView::fit() {
    // All of them, else the first alone, else none: never a hint cut in half.
    const int all = sizeHint().width();
    const int first = m_hintWidgets.isEmpty() ? 0 : m_hintWidgets.first()->sizeHint().width();
    // With widths of 80 and 90, a view 182 wide shows both, one 150 wide shows the first at x =
    // 70, and one 60 wide shows none.
    m_shown = all <= width() ? int(m_hintWidgets.size()) : (first <= width() && first > 0 ? 1 : 0);
    // Right-aligned, so the hints stand beside the quit button.
    int used = 0;
    for (int i = 0; i < m_shown; ++i)
        used += m_hintWidgets.at(i)->sizeHint().width() + (i > 0 ? hintSpacing : 0);
    int x = width() - used;
    for (int i = 0; i < m_hintWidgets.size(); ++i) {
        QWidget *widget = m_hintWidgets.at(i);
        // Hints that do not fit are hidden, not deleted, so a wider view can bring them back.
        widget->setVisible(i < m_shown);
        if (i < m_shown) {
            const QSize size = widget->sizeHint();
            widget->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            x += size.width() + hintSpacing;
        }
    }
}
