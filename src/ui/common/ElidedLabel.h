#pragma once

#include "ui/common/Theme.h"

#include <QPixmap>
#include <QWidget>

// One line of plain text, cut with an ellipsis where it does not fit. User data (names, commands, paths)
// is shown through it, so markup in them shows as written.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(const ThemeColor &color = ThemeColor::primary(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const ThemeColor &color);
    // What the line shows at its current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    ThemeColor m_color;
    // The shown line, cut, laid out and drawn once and copied as it is until the text, the size, the font or
    // the colour changes: a list redraws its rows on every key, mostly with the same texts.
    QPixmap m_shown;
    QColor m_shownColor;
    qreal m_shownRatio = 0;
    bool m_shownIsCurrent = false;
};
