/*
 * Paints a scroll bar in two passes: first the groove as plain filled rectangles, then the
 * remaining requested parts through the base style. Other controls, and bars whose groove is not
 * requested, go to the base style untouched.
 */
#include "ui/popover/list/ListScrollBarStyle.h"

#include <QPainter>
#include <QStyleOptionSlider>

void ListScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                            QPainter *painter, const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The groove's colour, its edge towards the content and the shade beside the edge, as the style has them.
    const QColor window = bar->palette.color(QPalette::Window);
    const QRect area = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    painter->fillRect(area, bar->palette.color(QPalette::Button).darker(104));
    // Offset 0 is the edge line and 1 the shade beside it; 127 divides the brightness by 1.27, so
    // the edge is the darker one.
    for (const auto &[offset, shade] : {std::pair{0, 127}, std::pair{1, 108}})
        painter->fillRect(vertical ? QRect(area.left() + offset, area.top(), 1, area.height())
                                   : QRect(area.left(), area.top() + offset, area.width(), 1),
                          window.darker(shade));
    // The caller's option is const, so the groove bit is cleared in a copy; left set, the base
    // style would paint its groove over this one.
    QStyleOptionSlider rest(*bar);
    rest.subControls &= ~SC_ScrollBarGroove;
    QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}
