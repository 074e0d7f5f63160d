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
    const QPalette parent = label->parentWidget()->palette();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::foreground(parent, Theme::Foreground::secondary));
    label->setPalette(palette);
}

} // namespace ListFaceParts
