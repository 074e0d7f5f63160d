/*
 * Makes small symbols and labels for the editor's rows, owned by the parent passed in.
 */
#include "ui/editor/EditorRowParts.h"

#include "ui/common/AccentRoom.h"
#include "ui/common/Symbols.h"

#include <QLabel>

namespace EditorRowParts {

SymbolView *captionSymbol(const char *name, QWidget *parent) {
    return new SymbolView(QString::fromLatin1(name), 11, ThemeColor::secondary(), parent);
}

QLabel *plainLabel(QWidget *parent) {
    auto *label = new QLabel(parent);
    // Keeps a name such as "<b>" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    AccentRoom::keep(label);
    return label;
}

} // namespace EditorRowParts
