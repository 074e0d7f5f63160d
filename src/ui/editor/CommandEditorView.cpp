/*
 * Builds the editor's widgets around one CommandEditorModel. Input and display run in a loop:
 * controls call the model's setters, the model emits changed(), and refresh() brings the widgets
 * in line with the model's getters. The constructor's order matters: services first, then the form
 * and the button bar, then the tab chain that links their controls, and a first refresh() at the
 * end. When the program shows the window, showEvent() loads the store's session anew.
 */
#include "ui/editor/CommandEditorView.h"

#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "core/store/CommandStore.h"
#include "ui/common/HoverButton.h"
#include "ui/common/PathText.h"
#include "ui/common/WheelGuard.h"
#include "ui/common/WindowKeys.h"
#include "ui/common/WrappedText.h"
#include "ui/editor/EditorAppearanceRow.h"
#include "ui/editor/EditorButtonBar.h"
#include "ui/editor/EditorCommandGroup.h"
#include "ui/editor/EditorDirectoryGroup.h"
#include "ui/editor/EditorHeader.h"
#include "ui/editor/EditorLook.h"
#include "ui/editor/EditorPreviewBlock.h"
#include "ui/editor/EditorSubcommandRow.h"
#include "ui/editor/EditorTerminalModeRow.h"
#include "ui/editor/EditorTextFieldGroup.h"
#include "ui/editor/EditorWarningRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace EditorLook;

namespace {

// The desktop's folder dialog: folders only, one at a time, new folders allowed. It opens in the typed
// directory or, where that does not exist (yet), in its nearest existing parent; else in the home folder.
std::optional<QString> chooseFolderWithDialog(QWidget *parent, const QString &startDirectory) {
    QFileDialog dialog(parent, L10n::string(QStringLiteral("editor.open_panel.message")),
                       nearestExistingFolder(startDirectory));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, L10n::string(QStringLiteral("editor.open_panel.prompt")));
    const QPointer<QWidget> alive(parent);
    if (dialog.exec() != QDialog::Accepted || !alive || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

// Made without a text: refresh() sets it, so that it follows the language.
QCheckBox *formSwitch(const char *objectName, QWidget *parent) {
    auto *box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setFont(textFont(Text::caption));
    return box;
}

} // namespace

CommandEditorView::CommandEditorView(CommandStore &store, LocalizationManager *localization,
                                     CommandEditorServices services, QWidget *parent)
    : QWidget(parent), m_model(store) {
    setObjectName(QStringLiteral("editor"));
    setFixedSize(width, height);
    // Only the two services that need a widget are filled in here, and only where the caller gave
    // none; setServices() supplies the defaults for the rest.
    if (!services.chooseFolder)
        services.chooseFolder = [this](const QString &start) { return chooseFolderWithDialog(this, start); };
    // This default closes the window the view sits in and ignores the reopenPopover flag.
    if (!services.closeWindow)
        services.closeWindow = [this](bool) { window()->close(); };
    m_model.setServices(std::move(services));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);
    m_header = new EditorHeader(this);
    root->addWidget(m_header);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("editor.form"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *form = new QWidget;
    form->setAutoFillBackground(false);
    // Filled before setWidget(), because Qt wants the layout of a scroll area's widget in place by
    // then. The form has no parent until that call, which also takes ownership of it.
    buildForm(form);
    scroll->setWidget(form);
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch gives the form all height left over by the header and the buttons; what does not
    // fit scrolls while those two stay in view.
    root->addWidget(scroll, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    root->addWidget(divider);
    m_buttons = new EditorButtonBar(m_model, this);
    root->addWidget(m_buttons);

    // The command field keeps Return for its line breaks; these work from every field. Return itself is
    // handled where it arrives unused (keyPressEvent).
    auto *saveShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Qt treats Return and the keypad's Enter as two different keys, so each needs a shortcut of
    // its own. Both end in save(), which does nothing while the name or the command is blank.
    auto *saveOnEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(saveShortcut, &QShortcut::activated, &m_model, &CommandEditorModel::save);
    connect(saveOnEnter, &QShortcut::activated, &m_model, &CommandEditorModel::save);
    WindowKeys::onCloseKeys(this, false, [this] { m_model.cancel(); });

    // Comes after both the form and the button bar, since the chain runs through controls of both.
    setTabOrder();
    WheelGuard::protect(this);
    connect(&m_model, &CommandEditorModel::changed, this, &CommandEditorView::refresh);
    // A new session in the open window (a sub-command added) is a new form: the keyboard starts at its
    // first field, not wherever the vanished button left it.
    connect(&store, &CommandStore::editorSessionIDChanged, this, [this] {
        // A hidden window needs nothing here, as showEvent() sets the same focus. The model
        // connected to this signal earlier, in its constructor, and Qt calls slots in the order of
        // connection, so the form already holds the new session.
        if (isVisible())
            m_name->field()->setFocus(Qt::OtherFocusReason);
    });
    // The texts are looked up again in refresh(), so a change of language needs no more than
    // another pass. Without a manager the view simply does not follow such changes.
    if (localization)
        connect(localization, &LocalizationManager::effectiveLanguageCodeChanged, this,
                &CommandEditorView::refresh);
    // The connections above report later changes only; until this call the switches have no text
    // and the rows have not been brought in line with the model.
    refresh();
}

void CommandEditorView::buildForm(QWidget *form) {
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->setSpacing(16);

    // The two functions tie the row to one field of the model, the first reading it and the second
    // writing it. The tmux target below uses the same row type with another pair.
    m_name = new EditorTextFieldGroup(
        m_model,
        {"editor.nameField", "editor.field.name", "editor.field.name.placeholder", false,
         [](const CommandEditorModel &model) { return model.name(); },
         [](CommandEditorModel &model, const QString &text) { model.setName(text); }},
        form);
    m_command = new EditorCommandGroup(m_model, form);
    m_directory = new EditorDirectoryGroup(m_model, form);
    m_terminalMode = new EditorTerminalModeRow(m_model, form);
    m_tmuxTarget = new EditorTextFieldGroup(
        m_model,
        {"editor.tmuxTargetField", "editor.field.tmux_target", "editor.field.tmux_target.placeholder", true,
         [](const CommandEditorModel &model) { return model.tmuxTarget(); },
         [](CommandEditorModel &model, const QString &text) { model.setTmuxTarget(text); }},
        form);
    m_keepDirectory = formSwitch("editor.keepDirectorySwitch", form);
    m_warning = new EditorWarningRow(m_model, form);
    m_helper = new QLabel(form);
    m_helper->setObjectName(QStringLiteral("editor.helperText"));
    m_helper->setTextFormat(Qt::PlainText);
    m_helper->setWordWrap(true);
    m_helper->setFont(textFont(Text::caption2));
    setLevel(m_helper, Level::secondary);
    m_appearance = new EditorAppearanceRow(m_model, form);
    m_confirmation = formSwitch("editor.confirmationSwitch", form);
    m_subcommands = new EditorSubcommandRow(m_model, form);
    m_preview = new EditorPreviewBlock(form);

    // This order is the one on screen, from top to bottom. setTabOrder() lists the controls
    // separately, so a moved or added row has to be changed there too. The list type is spelled
    // out because the rows are pointers to different classes.
    for (QWidget *row : std::initializer_list<QWidget *>{
             m_name, m_command, m_directory, m_terminalMode, m_tmuxTarget, m_keepDirectory, m_warning,
             m_helper, m_appearance, m_confirmation, m_subcommands, m_preview})
        layout->addWidget(row);
    layout->addStretch(1);

    // clicked() and not toggled(): setChecked() in refresh() does not emit clicked(), so showing a
    // value does not write it back to the model as if the user had chosen it.
    connect(m_keepDirectory, &QCheckBox::clicked, &m_model, &CommandEditorModel::setKeepCurrentDirectory);
    connect(m_confirmation, &QCheckBox::clicked, &m_model, &CommandEditorModel::setRequiresConfirmation);
}

void CommandEditorView::setTabOrder() {
    // Controls in hidden rows keep their place in the chain. Qt passes over invisible widgets when
    // Tab is pressed, so nothing has to be relinked when refresh() shows or hides a row.
    QList<QWidget *> chain{m_name->field(),
                           m_command->editor(),
                           m_directory->field(),
                           m_directory->clearButton(),
                           m_directory->chooseButton(),
                           m_terminalMode->terminalPicker()};
    // The mode segments are made and remade with the terminal; they follow the picker in the chain.
    m_terminalMode->setTabSuccessor(m_tmuxTarget->field());
    chain.append(m_tmuxTarget->field());
    chain.append(m_keepDirectory);
    chain.append(m_warning->accessibilityButton());
    chain.append(m_appearance->iconPicker());
    for (ColorSwatch *swatch : m_appearance->swatches())
        chain.append(swatch);
    chain.append({m_confirmation, m_subcommands->addButton(), m_preview->line(), m_buttons->cancelButton(),
                  m_buttons->saveButton()});
    // Links neighbours from front to back: A, B, C gives (A, B), then (B, C). Each call puts its
    // second widget right behind the first, so the pairs must be made in this order. The QWidget::
    // prefix is needed because this class's own setTabOrder() hides the static one.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

// Each showing by the program starts from the store's session, so unsaved text from an earlier
// showing is dropped. Loading comes before the focus is set, so the first field already has its
// new content.
void CommandEditorView::showEvent(QShowEvent *event) {
    // Restoring a minimised window is no new appearance: the typed form stays.
    if (!event->spontaneous())
        m_model.loadState();
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_name->field()->setFocus(Qt::OtherFocusReason);
}

void CommandEditorView::keyPressEvent(QKeyEvent *event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter arrives with the keypad modifier set; left in, it would fail the test for
    // no modifiers below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!isReturn || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Return reaches the window from every control that has no use for it (the command field keeps it).
    // A focused push button is pressed, as in any dialog; everywhere else Return is the window's default
    // action.
    QWidget *focused = focusWidget();
    // Without a focused widget both casts give null and Return saves. click() does nothing on a
    // disabled button, and save() nothing on a form that cannot be saved.
    if (qobject_cast<QPushButton *>(focused) || qobject_cast<HoverButton *>(focused))
        static_cast<QAbstractButton *>(focused)->click();
    else
        m_model.save();
}

void CommandEditorView::changeEvent(QEvent *event) {
    // A light or dark palette redraws the colours that were set from it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

// Runs at every changed(), so also after an edit of a single field, and goes through all rows
// without asking which value differs.
void CommandEditorView::refresh() {
    m_header->refresh(m_model);
    m_name->refresh(m_model);
    m_command->refresh(m_model);
    m_directory->refresh(m_model);
    m_terminalMode->refresh(m_model);
    // Hiding the row leaves the typed target in the model, so it is back when tmux is picked
    // again; formItem() stores it for tmux only.
    m_tmuxTarget->setVisible(m_model.showsTmuxTarget());
    m_tmuxTarget->refresh(m_model);
    // A hidden switch can still be on. The model keeps the flag, and storesKeepCurrentDirectory()
    // leaves it out of what is saved.
    m_keepDirectory->setVisible(m_model.showsKeepDirectory());
    m_keepDirectory->setText(L10n::string(QStringLiteral("editor.field.keep_directory")));
    m_keepDirectory->setAccessibleName(m_keepDirectory->text());
    m_keepDirectory->setChecked(m_model.keepCurrentDirectory());
    m_warning->refresh(m_model);
    m_helper->setText(m_model.helperText());
    m_appearance->refresh(m_model);
    m_confirmation->setText(L10n::string(QStringLiteral("editor.field.requires_confirmation")));
    m_confirmation->setAccessibleName(m_confirmation->text());
    m_confirmation->setChecked(m_model.requiresConfirmation());
    m_subcommands->refresh(m_model);
    m_preview->refresh(m_model);
    m_buttons->refresh(m_model);
    setAccessibleName(m_model.title());
}
