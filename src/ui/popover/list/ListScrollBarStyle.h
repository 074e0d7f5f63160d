#pragma once

#include <QProxyStyle>

// The list's scroll bar as the application style draws it, but for a groove in flat opaque colours. The style
// draws the groove as a gradient with outlines the whole height of the list, a blend so tall that the raster
// engine hands it to worker threads, and waking them costs more than the groove itself on every key that
// changes how long the list is. An opaque rectangle is filled directly.
class ListScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
