#pragma once

#include <QFont>
#include <QLineEdit>
#include <QStaticText>

// The search field. It shows its hint while empty, as a line edit's placeholder at its leading edge (every
// language the application speaks runs left to right), but laid out once for its text, font and width: the
// field draws itself again at every blink of its caret and at every key that leaves it empty, and the line
// edit's own placeholder is cut and shaped anew each time.
class SearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit SearchField(QWidget *parent = nullptr);

    QString hint() const { return m_hint; }
    void setHint(const QString &hint);

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct ShownHint {
        QStaticText line;
        QFont font;
        int width = -1;
        int height = 0;
        // The text's top in the line.
        qreal top = 0;
    };

    // The part of the field the line edit keeps for its text.
    QRect textArea() const;

    QString m_hint;
    bool m_composing = false;
    ShownHint m_shown;
};
