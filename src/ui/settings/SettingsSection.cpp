/*
 * Gives a settings section its header, card and form, and the helpers that add rows to them. A
 * subclass creates its rows in its constructor and then calls finishSetup(), which fills in texts
 * and values and does so again on each change of language. Pickers are filled with their signals
 * blocked, so that only the user's own choice is reported. Symbol names are stored on the buttons
 * themselves, which lets a palette change redraw the icons without help from the subclass.
 */
#include "ui/settings/SettingsSection.h"

#include "accessibility/Announcer.h"

#include "ui/common/AccentRoom.h"
#include "ui/common/Symbols.h"
#include "ui/common/WrappedText.h"
#include "ui/settings/SettingsController.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The grouped form's card: a faint fill with a hairline edge, in the palette's current colours.
class SectionCard : public QWidget {
public:
    explicit SectionCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::hairlineStrokeColor(palette()), 1));
        painter.setBrush(Theme::subtleFillColor(palette()));
        // A pen one unit wide is centred on the outline, so the rectangle is drawn in by half a
        // unit. At a width of 100 the outline runs from 0.5 to 99.5 and its stroke fills 0 to 100,
        // with nothing cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

} // namespace

// Only the pointer `headerKey` is kept, and it is read again on each change of language, so it
// must outlive the section, as a string literal does.
SettingsSection::SettingsSection(SettingsController &controller, const char *headerKey,
                                 const QString &objectName, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_headerKey(headerKey),
      m_header(new ToneLabel(ThemeColor::secondary(), this)), m_form(nullptr) {
    setObjectName(objectName);
    m_header->setObjectName(objectName + QStringLiteral(".header"));
    m_header->setFont(Theme::font(Theme::TextStyle::headline));

    auto *card = new SectionCard(this);
    m_form = new QFormLayout(card);
    m_form->setContentsMargins(14, 10, 14, 12);
    m_form->setHorizontalSpacing(16);
    m_form->setVerticalSpacing(8);
    // The defaults for label alignment, field growth and row wrapping depend on the widget style,
    // so all three are set here to keep the card from varying with it.
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_header);
    layout->addWidget(card);
}

// Cannot be called from this class's own constructor, because retranslate() and refresh() are pure
// virtual and the subclass does not exist yet at that point. Only languageChanged is connected
// here; a section that follows another signal of the controller has to connect refresh() to it
// itself.
void SettingsSection::finishSetup() {
    const auto retranslateAll = [this] {
        m_header->setText(m_controller.string(m_headerKey));
        retranslate();
        refresh();
    };
    connect(&m_controller, &SettingsController::languageChanged, this, retranslateAll);
    retranslateAll();
}

ToneLabel *SettingsSection::addCaption(const QString &objectName, const ThemeColor &tone) {
    auto *caption = new ToneLabel(tone, this);
    caption->setObjectName(objectName);
    caption->setFont(Theme::font(Theme::TextStyle::caption));
    caption->setWordWrap(true);
    // A row added with a single widget spans both columns. The form also moves the widget from the
    // section to the card as its parent.
    m_form->addRow(caption);
    return caption;
}

WrappedText *SettingsSection::addWrappedText(const QString &objectName, const ThemeColor &tone) {
    auto *text = new WrappedText(0, tone, this);
    text->setObjectName(objectName);
    m_form->addRow(text);
    return text;
}

ToneLabel *SettingsSection::addValueRow(QLabel *label, const QString &objectName, const ThemeColor &tone) {
    auto *value = new ToneLabel(tone, this);
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->addRow(label, value);
    label->setBuddy(value);
    return value;
}

QWidget *SettingsSection::addButtonRow(const QList<QWidget *> &buttons) {
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(8);
    layout->addStretch();
    for (QWidget *button : buttons)
        layout->addWidget(button);
    layout->addStretch();
    m_form->addRow(row);
    return row;
}

QLabel *SettingsSection::makeRowLabel(const QString &objectName) {
    auto *label = new QLabel(this);
    label->setObjectName(objectName);
    // Without this, QLabel guesses the format and could take a text that looks like markup for
    // rich text.
    label->setTextFormat(Qt::PlainText);
    AccentRoom::keep(label);
    return label;
}

void SettingsSection::tie(QLabel *label, QWidget *control, const QString &text) {
    label->setText(text);
    label->setBuddy(control);
    control->setAccessibleName(text);
}

void SettingsSection::fillPicker(QComboBox *picker, const QList<std::pair<QString, int>> &rows, int current) {
    // clear() and the first addItem() both move the current index. Unblocked, a handler would take
    // those moves for a choice and store the first row's value in the setting.
    const QSignalBlocker quiet(picker);
    // The rows change with the language; the picker follows their width.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->clear();
    for (const auto &[text, value] : rows)
        picker->addItem(text, value);
    selectValue(picker, current);
}

void SettingsSection::selectValue(QComboBox *picker, int value) {
    const QSignalBlocker quiet(picker);
    // Selects by the stored value and not by row number. A value that no row holds gives -1, which
    // leaves the picker with nothing selected. When fillPicker() calls this, its own blocker keeps
    // the signals off after this one ends.
    picker->setCurrentIndex(picker->findData(value));
}

void SettingsSection::setRowShown(QWidget *field, bool shown) {
    // `field` has to be the widget that was added to the form. A button inside a button row is
    // not, so such a row is hidden through the widget addButtonRow() returned.
    m_form->setRowVisible(field, shown);
}

void SettingsSection::showMessage(QWidget *line, const QString &text, bool heard) {
    setRowShown(line, !text.isEmpty());
    Announcer::follow(line, heard ? text : QString());
    constexpr auto shownProperty = "zorvane.shownMessage";
    // The last text is remembered on the line itself, so a refresh with the same text does not
    // scroll the page again. The sequence "A", "A", empty, "A" emits for the first and the last,
    // since the empty text resets the memory.
    const QString shown = line->property(shownProperty).toString();
    line->setProperty(shownProperty, text);
    if (!text.isEmpty() && text != shown)
        Q_EMIT messageShown(line);
}

QPushButton *SettingsSection::makeSymbolButton(const QString &objectName, const QString &symbol,
                                               QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty(symbolProperty, symbol);
    applySymbol(button);
    return button;
}

void SettingsSection::applySymbol(QPushButton *button) {
    const QString symbol = button->property(symbolProperty).toString();
    // A button without a stored symbol keeps whatever icon it has, which lets changeEvent() pass
    // in every button it finds.
    if (!symbol.isEmpty())
        button->setIcon(
            Symbols::icon(symbol, Theme::foreground(button->palette(), Theme::Foreground::primary)));
}

void SettingsSection::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The symbols are tinted in the text colour, which a light or dark desktop changes.
    if (event->type() == QEvent::PaletteChange) {
        // The search goes through all levels, as it must: the buttons sit in row widgets inside
        // the card and are not direct children of the section.
        for (QPushButton *button : findChildren<QPushButton *>())
            applySymbol(button);
    }
}
