#pragma once

#include <QPlainTextEdit>

// The multi-line command field: Return starts a new line, Tab moves on, and "npm run dev" shows while it
// is empty.
class CommandTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CommandTextEdit(QWidget *parent = nullptr);
};
