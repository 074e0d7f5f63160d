#pragma once

class QLabel;
class QWidget;
class SymbolView;

// What the small pieces of the editor share. Those pieces only show the model and forward one action each;
// every piece is refreshed from the model as a whole, and texts are looked up anew at each refresh, so a
// change of language shows at once.
namespace EditorRowParts {

// A small symbol in front of a line of caption text.
SymbolView *captionSymbol(const char *name, QWidget *parent);
// A plain-text label: user data never turns into markup.
QLabel *plainLabel(QWidget *parent);

} // namespace EditorRowParts
