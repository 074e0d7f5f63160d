/*
 * Measures how far accented capitals rise above a font's ascent and keeps a label's top margin
 * equal to it. An event filter owned by the label measures again on each font change.
 */
#include "ui/common/AccentRoom.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace AccentRoom {

namespace {

class Keeper : public QObject {
public:
    explicit Keeper(QLabel *label) : QObject(label), m_label(label) {
        apply();
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FontChange)
            apply();
        return false;
    }

private:
    void apply() {
        QMargins margins = m_label->contentsMargins();
        margins.setTop(overhang(m_label->font()));
        if (margins != m_label->contentsMargins())
            m_label->setContentsMargins(margins);
    }

    QLabel *m_label;
};

} // namespace

int overhang(const QFont &font) {
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("ÅÄÖÜÉЙ"));
    // Ink is measured from the baseline with y growing downwards: a top of -15 against an ascent
    // of 13 gives 2.
    return std::max(0, -ink.top() - metrics.ascent());
}

void keep(QLabel *label) {
    new Keeper(label);
}

} // namespace AccentRoom
