/*
 * Creates a horizontal layout on its owner, with all margins zero.
 */
#include "ui/common/BareRow.h"

#include <QHBoxLayout>

QHBoxLayout *bareRow(QWidget *owner, int spacing) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}
