/*
 * Sets up the command field once, at construction: monospaced text in a box of fixed height, so a
 * long command scrolls instead of stretching the form.
 */
#include "ui/editor/CommandTextEdit.h"

#include "ui/editor/EditorLook.h"

#include <QCoreApplication>

using namespace EditorLook;

CommandTextEdit::CommandTextEdit(QWidget *parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("editor.commandEditor"));
    setTabChangesFocus(true);
    setFont(monospaced(12));
    setFixedHeight(82);
    document()->setDocumentMargin(6);
    // A fixed example, the same in every language.
    setPlaceholderText(QCoreApplication::translate("CommandEditor", "npm run dev"));
}
