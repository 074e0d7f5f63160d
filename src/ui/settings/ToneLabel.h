#pragma once

#include "ui/common/Theme.h"

#include <QLabel>

// A plain-text label in one of the interface's colours, resolved again whenever the palette changes.
class ToneLabel : public QLabel {
    Q_OBJECT

public:
    explicit ToneLabel(const ThemeColor &tone = ThemeColor::primary(), QWidget *parent = nullptr);

    ThemeColor tone() const { return m_tone; }
    void setTone(const ThemeColor &tone);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    ThemeColor m_tone;
    bool m_applying = false;
};
