#pragma once

#include "ui/common/HoverButtonStyle.h"
#include "ui/common/Theme.h"

#include <QAbstractButton>
#include <QVariantAnimation>

// A button drawn in one of the three styles, with an optional symbol before its text. The text is shown as
// plain text. It takes keyboard focus only by Tab, so a click never moves the focus out of a search field.
class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int hoverFadeMilliseconds = 120;
    // Between the symbol and the text.
    static constexpr qreal labelSpacing = 5;

    explicit HoverButton(const HoverButtonStyle &style, QWidget *parent = nullptr);

    const HoverButtonStyle &buttonStyle() const { return m_style; }
    void setButtonStyle(const HoverButtonStyle &style);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &name);
    // The side of the symbol; 0 takes the font's pixel size.
    void setSymbolSize(qreal size);
    // The colour of text and symbol; the prominent style always draws them white.
    ThemeColor foreground() const { return m_foreground; }
    void setForeground(const ThemeColor &color);

    bool isHovered() const { return m_hovered; }
    // 0 at rest, 1 hovered; moves between the two over the fade.
    qreal hoverProgress() const { return m_hoverProgress; }
    const QVariantAnimation &hoverAnimation() const { return m_hoverAnimation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);
    qreal symbolSide() const;
    QSize labelSize() const;
    void paintLabel(QPainter &painter, const QRectF &area, const QColor &color) const;

    HoverButtonStyle m_style;
    QString m_symbol;
    qreal m_symbolSize = 0;
    ThemeColor m_foreground = ThemeColor::primary();
    bool m_hovered = false;
    qreal m_hoverProgress = 0;
    QVariantAnimation m_hoverAnimation;
};
