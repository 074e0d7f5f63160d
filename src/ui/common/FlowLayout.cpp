/*
 * A layout that wraps its items into rows. One routine, arrange(), does both the measuring for
 * heightForWidth() and the placing for setGeometry(), so the height promised for a width is the
 * height used at it. Items reporting themselves empty, such as those of hidden widgets, take
 * neither room nor spacing.
 */
#include "ui/common/FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // The layout owns its items. Each takeAt(0) shortens the list, until it returns null and ends
    // the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const {
    // value() gives null past the end, which is how Qt's walks over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    // The height of 0 does no harm: rows stack down from the top, and only the width decides where
    // they break.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const {
    // Everything on one row, when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize FlowLayout::minimumSize() const {
    // The largest minimum width and height among single items, since in the narrowest case each
    // has a row of its own.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    // The items of the row being filled, with their sizes; placed once the row's height is known, each
    // centred in it.
    QList<std::pair<QLayoutItem *, QSize>> row;
    int rowWidth = 0;
    int rowHeight = 0;
    const auto placeRow = [&] {
        int x = area.x();
        for (const auto &[item, size] : std::as_const(row)) {
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
            x += size.width() + m_horizontalSpacing;
        }
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        size.setWidth(std::min(size.width(), area.width()));
        // In a width of 100 with spacing 6, items of 40 and 50 take 96; a third of 20 would need
        // 122 and wraps. An empty row never wraps, so a full-width item leaves no blank row before
        // it.
        if (!row.isEmpty() && rowWidth + m_horizontalSpacing + size.width() > area.width()) {
            placeRow();
            y += rowHeight + m_verticalSpacing;
            row.clear();
            rowWidth = 0;
            rowHeight = 0;
        }
        rowWidth += (row.isEmpty() ? 0 : m_horizontalSpacing) + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append({item, size});
    }
    // The loop places a row only when the next one starts, so the last is still waiting here.
    placeRow();
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
