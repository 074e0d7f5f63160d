/*
 * Lets the user choose terminal, execution mode, icon and colour. A pick travels from the widget's
 * signal to a setter of the model, and the model's state comes back through refresh, which also
 * sets the texts again in the current language. Mode segments are remade when the offered modes
 * change and the icon menu when its entries no longer fit, while the terminal entries and swatches
 * are made once. Setting a value in refresh emits neither activated nor clicked, so nothing loops
 * back into the model.
 */
#include "ui/editor/EditorPickers.h"

#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "ui/common/AccessibleRole.h"
#include "ui/common/Symbols.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// What a screen reader says for a swatch, which shows no text.
QString colorName(const std::optional<CommandColorTag> &tag) {
    if (!tag)
        return L10n::string(QStringLiteral("editor.color.none"));
    switch (*tag) {
    case CommandColorTag::blue:
        return L10n::string(QStringLiteral("editor.color.blue"));
    case CommandColorTag::green:
        return L10n::string(QStringLiteral("editor.color.green"));
    case CommandColorTag::orange:
        return L10n::string(QStringLiteral("editor.color.orange"));
    case CommandColorTag::red:
        return L10n::string(QStringLiteral("editor.color.red"));
    case CommandColorTag::purple:
        return L10n::string(QStringLiteral("editor.color.purple"));
    case CommandColorTag::teal:
        return L10n::string(QStringLiteral("editor.color.teal"));
    case CommandColorTag::pink:
        return L10n::string(QStringLiteral("editor.color.pink"));
    case CommandColorTag::gray:
        return L10n::string(QStringLiteral("editor.color.gray"));
    }
    // Reached only by a value outside the enum. Without a default case the compiler can warn when
    // a new colour has no name here.
    return {};
}

// One segment of the mode picker: a radio button, so that the keyboard (arrows move the choice) and screen
// readers (one choice of the group) treat the segments as one choice, drawn as a button that stays down
// while it is the chosen one.
class ModeSegment : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

    // Measured as a push button because it is painted as one; the radio button's own hint would
    // allow for its round mark and not for the button's frame.
    QSize sizeHint() const override {
        QStyleOptionButton option = buttonOption();
        const QSize content = fontMetrics().size(Qt::TextShowMnemonic, text());
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_PushButton, buttonOption());
    }
    // The whole segment takes the click, not only a radio button's mark and text.
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

private:
    // Used for both measuring and painting, so the two agree. initFrom covers the general widget
    // state such as enabled and focus, but not the text, the check or the press, which are added
    // here.
    QStyleOptionButton buttonOption() const {
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        return option;
    }
};

} // namespace

EditorTerminalModeRow::EditorTerminalModeRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_terminal(new QComboBox(this)), m_modeColumn(new QWidget(this)),
      m_segments(new QWidget(m_modeColumn)), m_segmentLayout(new QHBoxLayout(m_segments)),
      m_modeGroup(new QButtonGroup(this)) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *terminalColumn = new QWidget(this);
    auto *terminalLayout = fieldGroupLayout(terminalColumn);
    m_terminalLabel = fieldLabel(terminalColumn, m_terminal);
    m_terminal->setObjectName(QStringLiteral("editor.terminalPicker"));
    m_terminal->setFixedWidth(155);
    // Entries follow the order of allCases, because refresh uses a position in that list as the
    // index in the menu. Their texts stay empty until refresh.
    for (TargetTerminal terminal : TargetTerminals::allCases())
        m_terminal->addItem(QString(), QVariant::fromValue(terminal));
    terminalLayout->addWidget(m_terminalLabel);
    terminalLayout->addWidget(m_terminal);
    terminalLayout->addStretch(1);
    row->addWidget(terminalColumn, 0, Qt::AlignTop);

    auto *modeLayout = fieldGroupLayout(m_modeColumn);
    m_modeLabel = fieldLabel(m_modeColumn, m_segments);
    m_segmentLayout->setContentsMargins(0, 0, 0, 0);
    m_segmentLayout->setSpacing(0);
    m_segments->setObjectName(QStringLiteral("editor.modePicker"));
    // Read as the group the segments choose in, named by the label.
    AccessibleRole::set(m_segments, QAccessible::Grouping);
    modeLayout->addWidget(m_modeLabel);
    modeLayout->addWidget(m_segments, 0, Qt::AlignLeft);
    modeLayout->addStretch(1);
    row->addWidget(m_modeColumn, 1, Qt::AlignTop);

    connect(m_terminal, &QComboBox::activated, &model, [this, &model](int index) {
        model.terminalDidChange(m_terminal->itemData(index).value<TargetTerminal>());
    });
    // The id is the mode's position among all modes, not among the offered ones. If only the
    // second and third modes are on offer, their buttons carry ids 1 and 2, and at(1) gives the
    // second mode back.
    connect(m_modeGroup, &QButtonGroup::idClicked, &model,
            [&model](int id) { model.setExecutionMode(ExecutionModes::allCases().at(id)); });
}

// Looks the buttons up by id in the order of the offered modes, so m_shownModes must match the
// buttons in the group when this is called.
QList<QAbstractButton *> EditorTerminalModeRow::modeButtons() const {
    QList<QAbstractButton *> buttons;
    for (ExecutionMode mode : m_shownModes)
        buttons.append(m_modeGroup->button(int(ExecutionModes::allCases().indexOf(mode))));
    return buttons;
}

void EditorTerminalModeRow::refresh(const CommandEditorModel &model) {
    const QString terminalText = L10n::string(QStringLiteral("editor.field.terminal"));
    m_terminalLabel->setText(terminalText);
    m_terminal->setAccessibleName(terminalText);
    for (int i = 0; i < m_terminal->count(); ++i)
        m_terminal->setItemText(i, displayName(m_terminal->itemData(i).value<TargetTerminal>()));
    m_terminal->setCurrentIndex(int(TargetTerminals::allCases().indexOf(model.targetTerminal())));

    m_modeColumn->setVisible(model.showsModePicker());
    const QString modeText = L10n::string(QStringLiteral("editor.field.execution_mode"));
    m_modeLabel->setText(modeText);
    m_segments->setAccessibleName(modeText);
    rebuildModes(model);
}

void EditorTerminalModeRow::rebuildModes(const CommandEditorModel &model) {
    // A hidden picker counts as offering nothing, so its old segments are removed and not merely
    // hidden.
    const QList<ExecutionMode> offered =
        model.showsModePicker() ? model.offeredModes() : QList<ExecutionMode>{};
    // With an unchanged list the buttons stay, and with them the keyboard focus on a segment.
    if (offered != m_shownModes) {
        // buttons() returns a list of its own, so taking buttons out of the group does not disturb
        // the loop.
        for (QAbstractButton *button : m_modeGroup->buttons()) {
            m_modeGroup->removeButton(button);
            delete button;
        }
        for (ExecutionMode mode : offered) {
            auto *button = new ModeSegment(m_segments);
            button->setObjectName(QStringLiteral("editor.mode.") + rawValue(mode));
            button->setFont(textFont(Text::caption));
            m_segmentLayout->addWidget(button);
            m_modeGroup->addButton(button, int(ExecutionModes::allCases().indexOf(mode)));
        }
        m_shownModes = offered;
        // New widgets join the end of the window's tab order, so they are chained in by hand. With
        // two segments this gives picker, first, second, successor. It runs after m_shownModes is
        // set, which modeButtons reads.
        QWidget *previous = m_terminal;
        for (QAbstractButton *button : modeButtons()) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
        if (m_tabSuccessor)
            QWidget::setTabOrder(previous, m_tabSuccessor);
    }
    // A stored mode the terminal does not offer leaves every segment unchecked.
    m_modeGroup->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, so exclusivity is off during this
    // loop. Otherwise a segment checked earlier would stay down when the model moves to a mode
    // that is not offered.
    for (ExecutionMode mode : m_shownModes) {
        QAbstractButton *button = m_modeGroup->button(int(ExecutionModes::allCases().indexOf(mode)));
        button->setText(model.modeLabel(mode));
        button->setAccessibleName(button->text());
        button->setChecked(mode == model.executionMode());
    }
    m_modeGroup->setExclusive(true);
}

ColorSwatch::ColorSwatch(std::optional<CommandColorTag> tag, QWidget *parent)
    : QRadioButton(parent), m_tag(tag) {
    setFixedSize(16, 16);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("editor.colorSwatch.") + (tag ? rawValue(*tag) : QStringLiteral("none")));
}

// Passing false to the checked swatch does nothing, since radio buttons under one parent are
// auto-exclusive. It goes off when another is checked.
void ColorSwatch::setSelected(bool selected) {
    setChecked(selected);
}

// Left empty so that a click does not check the swatch by itself. clicked is still emitted, and
// that signal carries the wish to the model.
void ColorSwatch::nextCheckState() {
    // The model decides which swatch is selected; a click only asks for it.
}

void ColorSwatch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on all sides: 16 by 16 becomes a circle 15 across, so a border 1 wide fits
    // inside the widget.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_tag) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::tagColor(*m_tag, palette()));
        painter.drawEllipse(circle);
    } else {
        painter.setBrush(Theme::subtleFillColor(palette()));
        QColor border = Theme::foreground(palette(), Level::secondary);
        border.setAlphaF(border.alphaF() * 0.45f);
        painter.setPen(QPen(border, 1));
        painter.drawEllipse(circle);
    }
    if (hasFocus()) {
        // Without this the ring would be filled with the swatch's last brush.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawEllipse(circle.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (isChecked()) {
        // A drawn check mark, 8 points wide, white on a colour and in the text colour on "no colour".
        const QColor mark = m_tag ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        painter.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The centre is (8, 8), so the stroke runs from (4.8, 8.2) through (7, 10.4) to (11.2,
        // 5.8). That is 6.4 across, and the round caps of the 1.6 pen make it 8.
        const QPointF c = circle.center();
        const QPointF points[] = {c + QPointF(-3.2, 0.2), c + QPointF(-1.0, 2.4), c + QPointF(3.2, -2.2)};
        painter.drawPolyline(points, 3);
    }
}

EditorAppearanceRow::EditorAppearanceRow(CommandEditorModel &model, QWidget *parent)
    : QWidget(parent), m_icon(new QComboBox(this)) {
    auto *layout = fieldGroupLayout(this);
    m_label = fieldLabel(this, m_icon);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_icon->setObjectName(QStringLiteral("editor.iconPicker"));
    m_icon->setFixedWidth(160);
    row->addWidget(m_icon);

    auto *swatchRow = new QHBoxLayout;
    swatchRow->setSpacing(8);
    QList<std::optional<CommandColorTag>> tags{std::nullopt};
    for (CommandColorTag tag : CommandColorTags::allCases())
        tags.append(tag);
    // The lambda below captures a copy of the tag, not the reference, because this list is gone by
    // the time a click comes.
    for (const std::optional<CommandColorTag> &tag : tags) {
        auto *swatch = new ColorSwatch(tag, this);
        swatchRow->addWidget(swatch);
        m_swatches.append(swatch);
        // Clicking the selected colour again keeps it: only "no colour" clears.
        connect(swatch, &ColorSwatch::clicked, &model, [&model, tag] { model.setSelectedColorTag(tag); });
    }
    row->addLayout(swatchRow);
    row->addStretch(1);
    layout->addLayout(row);

    connect(m_icon, &QComboBox::activated, &model, [this, &model](int index) {
        // The automatic entry carries no data, which becomes "no icon name" in the model.
        const QVariant value = m_icon->itemData(index);
        model.setSelectedIconName(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
}

void EditorAppearanceRow::fillIconPicker(const CommandEditorModel &model) {
    const std::optional<QString> &selected = model.selectedIconName();
    // A stored name outside the twelve is shown as it is, so that nothing replaces it unless the user picks.
    const bool unknown = selected && !CommandEditorModel::iconChoices().contains(*selected);
    const int wanted = 1 + int(CommandEditorModel::iconChoices().size()) + (unknown ? 1 : 0);
    // With twelve choices the menu holds 13 entries, or 14 with an unknown name. The count catches
    // a change between those two; comparing the last entry catches one unknown name replacing
    // another, where both menus hold 14.
    if (m_icon->count() != wanted || (unknown && m_icon->itemData(wanted - 1).toString() != *selected)) {
        m_icon->clear();
        m_icon->addItem(QString());
        const QColor tint = Theme::foreground(palette(), Level::primary);
        for (const QString &name : CommandEditorModel::iconChoices())
            m_icon->addItem(Symbols::icon(name, tint), name, name);
        if (unknown)
            m_icon->addItem(Symbols::icon(*selected, tint), *selected, *selected);
    }
    m_icon->setItemText(0, L10n::string(QStringLiteral("editor.field.icon.auto")));
    // The selected name is found in any case: it is one of the choices or was added as the last
    // entry above.
    m_icon->setCurrentIndex(selected ? m_icon->findData(*selected) : 0);
}

void EditorAppearanceRow::refresh(const CommandEditorModel &model) {
    const QString text = L10n::string(QStringLiteral("editor.field.appearance"));
    m_label->setText(text);
    m_icon->setAccessibleName(text);
    fillIconPicker(model);
    for (ColorSwatch *swatch : std::as_const(m_swatches)) {
        // When the choice moves from blue to red, the false for blue is ignored and the true for
        // red then unchecks it. This works because the swatches include "no colour", so a cleared
        // tag has a match too.
        swatch->setSelected(swatch->tag() == model.selectedColorTag());
        swatch->setAccessibleName(colorName(swatch->tag()));
    }
}
