/*
 * Supplies the editor's widgets with fonts, text colours, field labels and group layouts. A text
 * colour is held by a small keeper object parented to the widget: the first call creates it, and
 * later calls hand it the new colour. The keeper writes the resolved colour into the widget's
 * palette and repeats that when the application palette changes.
 */
#include "ui/editor/EditorLook.h"

#include "ui/common/AccentRoom.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace EditorLook {

namespace {

// Keeps a widget's text colour resolved from the application palette, also after the desktop switches
// between light and dark.
class ColorKeeper : public QObject {
public:
    static constexpr auto name = "editorColorKeeper";

    ColorKeeper(QWidget *widget, const ThemeColor &color)
        : QObject(widget), m_widget(widget), m_color(color) {
        setObjectName(QString::fromLatin1(name));
        apply();
        // The filter needs no removal: the keeper dies with its widget, and Qt drops a destroyed
        // filter object by itself.
        QApplication::instance()->installEventFilter(this);
    }

    void setColor(const ThemeColor &color) {
        if (color == m_color)
            return;
        m_color = color;
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == QApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            apply();
        return false;
    }

private:
    void apply() {
        QPalette palette = m_widget->palette();
        // Resolved against the application palette, because the widget's own already holds the
        // colour written last time and a faded grey would fade again.
        const QColor color = m_color.resolve(QApplication::palette());
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        m_widget->setPalette(palette);
    }

    QWidget *m_widget;
    ThemeColor m_color;
};

} // namespace

QFont textFont(Text style, QFont::Weight weight) {
    QFont font = Theme::font(style);
    font.setWeight(weight);
    return font;
}

QFont monospaced(qreal pixelSize) {
    return Theme::font(pixelSize, QFont::Normal, true);
}

void setTextColor(QWidget *widget, const ThemeColor &color) {
    // Looks at direct children only, or a container would find the keeper of a widget inside it.
    // The cast rests on the object name alone, so no other direct child may carry that name.
    if (auto *keeper =
            widget->findChild<QObject *>(QString::fromLatin1(ColorKeeper::name), Qt::FindDirectChildrenOnly))
        static_cast<ColorKeeper *>(keeper)->setColor(color);
    else
        new ColorKeeper(widget, color);
}

void setLevel(QWidget *widget, Level level) {
    setTextColor(widget, ThemeColor(level));
}

QLabel *fieldLabel(QWidget *parent, QWidget *buddy) {
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textFont(Text::caption, QFont::Medium));
    setLevel(label, Level::secondary);
    label->setBuddy(buddy);
    AccentRoom::keep(label);
    return label;
}

QVBoxLayout *fieldGroupLayout(QWidget *owner) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

} // namespace EditorLook
