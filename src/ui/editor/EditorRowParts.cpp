#include "ui/editor/EditorRowParts.h"

#include "ui/common/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

namespace EditorRowParts {

QHBoxLayout *rowLayout(QWidget *owner, int spacing) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

SymbolView *captionSymbol(const char *name, QWidget *parent) {
    return new SymbolView(QString::fromLatin1(name), 11, ThemeColor::secondary(), parent);
}

QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace EditorRowParts
