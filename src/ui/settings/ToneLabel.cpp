#include "ui/settings/ToneLabel.h"

#include "ui/common/AccentRoom.h"

#include <QEvent>

ToneLabel::ToneLabel(const ThemeColor &tone, QWidget *parent) : QLabel(parent), m_tone(tone) {
    // User data (paths, output, names) must show as written, never as markup.
    setTextFormat(Qt::PlainText);
    AccentRoom::keep(this);
    applyTone();
}

void ToneLabel::setTone(const ThemeColor &tone) {
    if (m_tone == tone)
        return;
    m_tone = tone;
    applyTone();
}

void ToneLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

void ToneLabel::applyTone() {
    // Setting the palette raises a palette change of its own.
    m_applying = true;
    QPalette shaded = palette();
    shaded.setColor(QPalette::WindowText, m_tone.resolve(shaded));
    setPalette(shaded);
    m_applying = false;
}
