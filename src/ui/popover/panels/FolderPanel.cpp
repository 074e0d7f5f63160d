/*
 * Places a question about the folder in a holder widget that supplies the outer margins. Both
 * functions call `content` with the final parent already made, then return the holder, not the
 * inner widget.
 */
#include "ui/popover/panels/FolderPanel.h"

#include "ui/popover/panels/PanelFrame.h"
#include "ui/popover/state/PopoverListMetrics.h"

#include <QHBoxLayout>

namespace {

// Returns the layout, from which the callers get the holder back through `parentWidget()`.
QHBoxLayout *holderRow(QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("popover.folderPanel"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 0, 8, 8);
    return layout;
}

} // namespace

namespace FolderPanel {

QWidget *confirmation(const Content &content, QWidget *parent) {
    QHBoxLayout *placed = holderRow(parent);
    auto *frame = new PanelFrame(placed->parentWidget());
    frame->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(12);
    // The stretch lets the content fill the width, while the alignment keeps its own height,
    // centred in the fixed frame.
    row->addWidget(content(frame), 1, Qt::AlignVCenter);
    placed->addWidget(frame);
    return placed->parentWidget();
}

QWidget *variablePrompt(const Content &content, QWidget *parent) {
    QHBoxLayout *placed = holderRow(parent);
    placed->addWidget(content(placed->parentWidget()));
    return placed->parentWidget();
}

} // namespace FolderPanel
