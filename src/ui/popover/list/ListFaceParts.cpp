/*
 * Builds and tints the message labels of the list's rowless faces.
 */
#include "ui/popover/list/ListFaceParts.h"

#include "ui/common/Theme.h"

#include <QLabel>

namespace ListFaceParts {

QLabel *centredLabel(const QString &objectName, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void tintSecondary(QLabel *label) {
    // The palette is read from the parent, so the label must have one by now.
    Theme::tintSecondary(label, label->parentWidget()->palette());
}

} // namespace ListFaceParts
