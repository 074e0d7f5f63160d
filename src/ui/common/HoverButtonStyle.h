#pragma once

#include "ui/common/Theme.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <variant>

// The three ways a button of the popover and the editor is drawn. Each answers its fill and outline
// opacities for the pressed state and a hover amount between 0 (at rest) and 1 (hovered); the amount fades
// with the hover so the change is never abrupt.

// A square icon button with no fill at rest.
struct HoverIconButtonStyle {
    qreal size;
    ThemeColor hoverColor;
    qreal hoverOpacity;
    qreal cornerRadius;

    // The common form: primary colour, 0.14, corner radius 6.
    static HoverIconButtonStyle standard(qreal size) { return {size, ThemeColor::primary(), 0.14, 6}; }

    qreal fillOpacity(bool pressed, qreal hover) const;
    qreal outlineOpacity(qreal hover) const;
};

// A padded label on a faint tinted capsule.
struct HoverPillButtonStyle {
    ThemeColor tint = ThemeColor::primary();
    qreal baseOpacity = 0.08;
    qreal hoverOpacity = 0.18;
    qreal borderOpacity = 0.16;
    qreal horizontalPadding = 8;
    qreal verticalPadding = 4;
    qreal cornerRadius = 6;

    qreal fillOpacity(bool pressed, qreal hover) const;
    qreal outlineOpacity(qreal hover) const;
};

// White on the accent colour, for the one action a place is about.
struct HoverProminentButtonStyle {
    qreal horizontalPadding;
    qreal verticalPadding;
    qreal cornerRadius;

    static qreal fillOpacity(bool pressed, qreal hover);
    // Label and fill together.
    static qreal contentOpacity(bool enabled) { return enabled ? 1.0 : 0.45; }
};

using HoverButtonStyle = std::variant<HoverIconButtonStyle, HoverPillButtonStyle, HoverProminentButtonStyle>;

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
