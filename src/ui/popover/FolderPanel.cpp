/*
 * Wraps a question's content for display as a folder's panel. A confirmation gets a rounded frame
 * of fixed height, a variable prompt gets none here, and both go through placed(), which adds the
 * outer margins in a holder widget. The caller receives that holder, and its parent owns it.
 */
#include "ui/popover/FolderPanel.h"

#include "ui/common/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

constexpr int confirmationHeight = 44;

class PanelFrame : public QWidget {
public:
    explicit PanelFrame(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-pixel stroke, which is centred on the path, inside the
        // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, Theme::subtleFillColor(palette()));
        painter.strokePath(shape, QPen(Theme::hairlineStrokeColor(palette()), 1));
    }
};

QWidget *placed(QWidget *inner, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("popover.folderPanel"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(inner);
    return holder;
}

} // namespace

namespace FolderPanel {

QWidget *confirmation(QWidget *content, QWidget *parent) {
    auto *frame = new PanelFrame(parent);
    frame->setFixedHeight(confirmationHeight);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);
    content->setParent(frame);
    row->addWidget(content, 1, Qt::AlignVCenter);
    return placed(frame, parent);
}

QWidget *variablePrompt(QWidget *content, QWidget *parent) {
    return placed(content, parent);
}

} // namespace FolderPanel
