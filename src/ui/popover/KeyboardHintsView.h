#pragma once

#include "ui/popover/PopoverKeyboardHints.h"

#include <QList>
#include <QWidget>

// The key hints for the selected row, each a key cap and its action. Where all of them do not fit, only the
// first is shown; where not even that fits, none, and the buttons beside keep their size.
class KeyboardHintsView : public QWidget {
    Q_OBJECT

public:
    static constexpr int hintSpacing = 12;
    static constexpr int capSpacing = 4;

    explicit KeyboardHintsView(QWidget *parent = nullptr);

    void setHints(const QList<PopoverKeyboardHints::Hint> &hints, qreal fontSize);
    const QList<PopoverKeyboardHints::Hint> &hints() const { return m_hints; }
    // How many hints fit at the present width.
    int shownCount() const { return m_shown; }
    // Takes the labels' colour from the palette now in force.
    void retint();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fit();

    QList<PopoverKeyboardHints::Hint> m_hints;
    qreal m_fontSize = 11;
    QList<QWidget *> m_hintWidgets;
    int m_shown = 0;
};
