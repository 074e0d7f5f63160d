/*
 * Turns the pointer's enter, leave and hide events on one control into a delayed request to the
 * window's HintOverlay. Enter schedules show(); Leave and Hide cancel it and withdraw the hint.
 * The overlay is looked up at each event, so a control may be given its hint before it is put into
 * a window.
 */
#include "ui/common/HintModifier.h"

#include "ui/common/HintOverlay.h"

#include <QEvent>

HintModifier::HintModifier(QWidget *control, const QString &text)
    : QObject(control), m_control(control), m_text(text) {
    setObjectName(QStringLiteral("hint"));
    control->setAccessibleName(text);
    control->setAttribute(Qt::WA_Hover);
    control->installEventFilter(this);
}

HintModifier::~HintModifier() {
    cancelPending();
}

void HintModifier::setText(const QString &text) {
    if (m_text == text)
        return;
    m_text = text;
    m_control->setAccessibleName(text);
    if (HintOverlay *overlay = HintOverlay::find(m_control))
        overlay->update();
}

void HintModifier::cancelPending() {
    // A handle means something only to the scheduler that issued it, so that overlay is remembered
    // with it; the QPointer turns null if the overlay goes first.
    if (m_pending && m_pendingOverlay)
        m_pendingOverlay->scheduler().cancel(*m_pending);
    m_pending.reset();
}

void HintModifier::show() {
    m_pending.reset();
    m_isShown = true;
    if (HintOverlay *overlay = HintOverlay::find(m_control))
        overlay->setShown(this, true);
}

bool HintModifier::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::Enter: {
        // Only one handle is kept: a second Enter without a Leave would otherwise leave the
        // earlier callback beyond cancelling.
        cancelPending();
        HintOverlay *overlay = HintOverlay::find(m_control);
        if (!overlay)
            break;
        m_pendingOverlay = overlay;
        m_pending = overlay->scheduler().schedule(HintOverlay::delay, [this] { show(); });
        break;
    }
    case QEvent::Leave:
        cancelPending();
        m_isShown = false;
        if (HintOverlay *overlay = HintOverlay::find(m_control))
            overlay->setShown(this, false);
        break;
    case QEvent::Hide:
        // A hidden control gets no Leave: without this, shown again under a pointer that has moved away, it
        // would bring its bubble back at once.
        cancelPending();
        m_isShown = false;
        if (HintOverlay *overlay = HintOverlay::find(m_control))
            overlay->setShown(this, false);
        break;
    default:
        break;
    }
    // The control still handles the event itself.
    return false;
}
