#pragma once

#include "ui/common/TextBounds.h"
#include "ui/common/Theme.h"

#include <QPlainTextEdit>

// Plain text shown as a label that wraps to its width: between words where it can and anywhere where it
// must, so one long word (a command, a path, a name) breaks instead of widening the window. It shows at
// most `maxLines` lines (0: as many as its screen can show) and is as high as the lines it shows; only
// those lines are laid out, and only as much of the text as they hold is ever looked at. Selectable text
// copies exactly what was set, without the breaks. A screen reader reads the text itself as the name.
class WrappedText : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit WrappedText(int maxLines, const ThemeColor &color = ThemeColor::primary(),
                         QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The text's colour, resolved again whenever the palette changes.
    ThemeColor color() const { return m_color; }
    void setColor(const ThemeColor &color);
    // Selectable by mouse and keyboard (taking the focus on a click), or a plain label.
    void setSelectable(bool selectable);
    // The lines shown at `width`: at most `maxLines`, the last one cut with an ellipsis when more follows.
    TextBounds::Wrapping wrapping(int width) const;
    QStringList shownLines(int width) const;
    int shownLineCount(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The wheel scrolls the page the text is on, never lines hidden inside the text.
    void wheelEvent(QWheelEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    // Lines enough for a text without a limit when no screen tells how many can show.
    static constexpr int fallbackLines = 100;

    int screenfulLines() const;
    void fitHeight();
    void applyColor();

    QString m_text;
    // What the document holds now.
    QString m_shown;
    int m_maxLines;
    ThemeColor m_color;
    bool m_applyingColor = false;
};
