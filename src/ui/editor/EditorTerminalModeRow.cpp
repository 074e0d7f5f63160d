#include "ui/editor/EditorTerminalModeRow.h"

#include "accessibility/AccessibleRole.h"
#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "ui/editor/CommandEditorModel.h"
#include "ui/editor/EditorLook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// One segment of the mode picker: a radio button, so that the keyboard (arrows move the choice) and screen
// readers (one choice of the group) treat the segments as one choice, drawn as a button that stays down
// while it is the chosen one.
class ModeSegment : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

    QSize sizeHint() const override { return sizeFor(text()); }
    // Where the row is narrower than the three labels (Japanese beside the form's scroll bar), a segment
    // gives up width and cuts its label with an ellipsis rather than push the form past the window's edge.
    QSize minimumSizeHint() const override {
        return sizeFor(text().left(2) + QStringLiteral("\u2026")).boundedTo(sizeHint());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QStylePainter painter(this);
        QStyleOptionButton option = buttonOption();
        const int padding = sizeHint().width() - fontMetrics().size(Qt::TextShowMnemonic, text()).width();
        option.text = fontMetrics().elidedText(text(), Qt::ElideRight, width() - padding);
        painter.drawControl(QStyle::CE_PushButton, option);
    }
    // The whole segment takes the click, not only a radio button's mark and text.
    bool hitButton(const QPoint &position) const override { return rect().contains(position); }

private:
    QSize sizeFor(const QString &label) const {
        QStyleOptionButton option = buttonOption();
        const QSize content = fontMetrics().size(Qt::TextShowMnemonic, label);
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
    }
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
    connect(m_modeGroup, &QButtonGroup::idClicked, &model,
            [&model](int id) { model.setExecutionMode(ExecutionModes::allCases().at(id)); });
}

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
    const QList<ExecutionMode> offered =
        model.showsModePicker() ? model.offeredModes() : QList<ExecutionMode>{};
    if (offered != m_shownModes) {
        for (QAbstractButton *button : m_modeGroup->buttons()) {
            m_modeGroup->removeButton(button);
            delete button;
        }
        for (ExecutionMode mode : offered) {
            auto *button = new ModeSegment(m_segments);
            // A radio button does not shrink below its text; a segment does.
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            button->setObjectName(QStringLiteral("editor.mode.") + rawValue(mode));
            button->setFont(textFont(Text::caption));
            m_segmentLayout->addWidget(button);
            m_modeGroup->addButton(button, int(ExecutionModes::allCases().indexOf(mode)));
        }
        m_shownModes = offered;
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
    for (ExecutionMode mode : m_shownModes) {
        QAbstractButton *button = m_modeGroup->button(int(ExecutionModes::allCases().indexOf(mode)));
        button->setText(model.modeLabel(mode));
        button->setAccessibleName(button->text());
        button->setChecked(mode == model.executionMode());
    }
    m_modeGroup->setExclusive(true);
}
