#pragma once

class QLineEdit;
class QString;
class QWidget;

// What the editor's text fields share. Each field group forwards only the user's own edits to the model
// (textEdited, not textChanged), so a refresh never counts as one.

// Puts `text` into a field only when it differs, so that the cursor and the undo history of the user's
// typing stay where they are.
void setFieldText(QLineEdit *field, const QString &text);

// A one-line field of the editor: it holds whatever the storage file holds, without QLineEdit's own cap of
// 32,767 characters, which would cut a longer stored text at its first edit.
QLineEdit *editorLineEdit(QWidget *parent);
