#include "ui/popover/panels/FolderPanel.h"

#include "ui/popover/list/PopoverListMetrics.h"
#include "ui/popover/panels/PanelFrame.h"

#include <QHBoxLayout>

namespace {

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
    frame->setFixedHeight(PopoverListMetrics::oneLinePanelHeight);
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
