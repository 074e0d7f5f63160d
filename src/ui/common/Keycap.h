#pragma once

#include "ui/common/RoundedTile.h"

#include <QWidget>

// A key shown as a small key-shaped label ("Ctrl+1", "Return"). The label is shown as it stands.
class Keycap : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal horizontalPadding = 4;
    static constexpr qreal cornerRadius = 4;

    Keycap(const QString &label, qreal fontSize, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    qreal m_fontSize;
};
