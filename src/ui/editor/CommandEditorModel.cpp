/*
 * Keeps the form's fields and works out from them what the editor shows. loadState() copies the
 * store's session in, the user's edits pass through assign() or assignText(), and both ways end in
 * changed(), after which a listener asks the getters again. Titles, parent label, placeholder and
 * sub-command count are computed at each call from the fields and the store, so they follow a tree
 * that changes while the form is open.
 */
#include "ui/editor/CommandEditorModel.h"

#include "core/l10n/L10n.h"
#include "core/model/ServiceDefault.h"
#include "core/model/TerminalCatalogue.h"
#include "core/runner/RunnerPermissions.h"
#include "core/runner/TerminalRunner.h"
#include "core/store/CommandStore.h"
#include "ui/common/PathText.h"

namespace {

// Whitespace alone counts as blank here, unlike the isEmpty() tests further down.
bool isBlank(const QString &text) {
    return text.trimmed().isEmpty();
}

} // namespace

// Built on the first call and shared from then on, so the returned reference stays valid.
const QStringList &CommandEditorModel::iconChoices() {
    static const QStringList choices{
        QStringLiteral("terminal"),
        QStringLiteral("hammer"),
        QStringLiteral("shippingbox"),
        QStringLiteral("network"),
        QStringLiteral("server.rack"),
        QStringLiteral("bolt.fill"),
        QStringLiteral("play.fill"),
        QStringLiteral("doc.text"),
        QStringLiteral("wrench.and.screwdriver"),
        QStringLiteral("flame"),
        QStringLiteral("arrow.triangle.branch"),
        QStringLiteral("sparkles"),
    };
    return choices;
}

CommandEditorModel::CommandEditorModel(CommandStore &store, CommandEditorServices services, QObject *parent)
    : QObject(parent), m_store(store) {
    // Has to come first: the next line calls a service, and calling an empty std::function throws.
    setServices(std::move(services));
    m_targetTerminal = m_services.preferredDefault();

    // A new session reloads the form even while the window is open: that is how adding a sub-command turns
    // the form into the child's. The rest only changes what the form shows around the fields.
    connect(&m_store, &CommandStore::editorSessionIDChanged, this, &CommandEditorModel::loadState);
    for (auto signal : {&CommandStore::commandsChanged, &CommandStore::emptyDirectoryBehaviorChanged,
                        &CommandStore::editingCommandChanged, &CommandStore::editingParentPathChanged})
        connect(&m_store, signal, this, &CommandEditorModel::changed);
}

// Replaces the whole set, so a member left empty goes back to its default and not to the service
// set before. The fields stay as they are: a terminal taken from an earlier preferredDefault
// remains until the next load, and no changed() is sent.
void CommandEditorModel::setServices(CommandEditorServices services) {
    m_services = std::move(services);
    fillDefault(m_services.isInstalled, [](TargetTerminal terminal) { return ::isInstalled(terminal); });
    fillDefault(m_services.preferredDefault, [] { return TargetTerminals::preferredDefault(); });
    fillDefault(m_services.isAccessibilityTrusted,
                [] { return RunnerPermissions::system().isAccessibilityTrusted(); });
    fillDefault(m_services.requestAccessibility, &TerminalRunner::openAccessibilitySettings);
    fillDefault(m_services.chooseFolder, [](const QString &) { return std::optional<QString>(); });
    fillDefault(m_services.closeWindow, [](bool) {});
}

// Stores and announces real changes only. A widget that writes the same value back while it is
// being refreshed ends here; without the comparison it would set off another changed() and another
// refresh.
template <typename T> void CommandEditorModel::assign(T &field, const T &value) {
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

// Writes the fields directly instead of through the setters, so that changed() goes out once, at
// the end, when all fields belong to the same session.
void CommandEditorModel::loadState() {
    // Reset before the fields are read, because withoutNul() raises it again when the stored text
    // holds a NUL.
    m_removedNulCharacters = false;
    if (const std::optional<CommandItem> &editing = m_store.editingCommand()) {
        // As stored: the mode is fitted only when the user picks a terminal or saves.
        m_name = withoutNul(editing->name);
        m_command = withoutNul(editing->command);
        m_workingDirectory = withoutNul(editing->workingDirectory.value_or(QString()));
        m_targetTerminal = editing->targetTerminal;
        m_executionMode = editing->executionMode;
        m_keepCurrentDirectory = editing->keepCurrentDirectory;
        m_requiresConfirmation = editing->requiresConfirmation;
        m_selectedIconName = editing->iconName;
        m_selectedColorTag = editing->colorTag;
        m_tmuxTarget = withoutNul(editing->tmuxTarget.value_or(QString()));
    } else {
        m_name.clear();
        m_command.clear();
        m_workingDirectory.clear();
        if (!m_store.editingParentPath().isEmpty()) {
            // A sub-command usually continues in its parent's session, whatever the terminal supports.
            const std::optional<CommandItem> parent = parentItem();
            // The parent may have been deleted since the session began; the preferred terminal
            // then stands in for its own.
            m_targetTerminal = parent ? parent->targetTerminal : m_services.preferredDefault();
            // Not fitted to the terminal at this point. helperText() and formItem() run the mode
            // through normalizedExecutionMode() when they use it, so the fitted mode is what gets
            // described and stored.
            m_executionMode = ExecutionMode::activeWindow;
            m_keepCurrentDirectory = true;
        } else {
            m_targetTerminal = m_services.preferredDefault();
            m_executionMode = ExecutionMode::newTab;
            m_keepCurrentDirectory = false;
        }
        m_requiresConfirmation = false;
        m_selectedIconName.reset();
        m_selectedColorTag.reset();
        m_tmuxTarget.clear();
    }
    Q_EMIT changed();
}

// Raises the note but does not lower it. Only loadState() clears it, so a later edit without NUL
// characters leaves the notice standing.
QString CommandEditorModel::withoutNul(const QString &value) {
    if (!value.contains(QChar::Null))
        return value;
    m_removedNulCharacters = true;
    return QString(value).remove(QChar::Null);
}

// With "ab" in the field, a value of "a", NUL, "b" comes out as "ab" again: assign() sees no
// change and stays silent, so the first raising of the note is announced here. When the text does
// differ, this test fails and assign() sends the signal, so one edit gives one changed().
void CommandEditorModel::assignText(QString &field, const QString &value) {
    const bool noted = m_removedNulCharacters;
    const QString text = withoutNul(value);
    // The text may come back unchanged, but the note that something was dropped is new.
    if (text == field && noted != m_removedNulCharacters)
        Q_EMIT changed();
    assign(field, text);
}

void CommandEditorModel::setName(const QString &value) {
    assignText(m_name, value);
}
void CommandEditorModel::setCommand(const QString &value) {
    assignText(m_command, value);
}
void CommandEditorModel::setWorkingDirectory(const QString &value) {
    assignText(m_workingDirectory, value);
}
void CommandEditorModel::setExecutionMode(ExecutionMode value) {
    assign(m_executionMode, value);
}
void CommandEditorModel::setKeepCurrentDirectory(bool value) {
    assign(m_keepCurrentDirectory, value);
}
void CommandEditorModel::setRequiresConfirmation(bool value) {
    assign(m_requiresConfirmation, value);
}
void CommandEditorModel::setSelectedIconName(const std::optional<QString> &value) {
    assign(m_selectedIconName, value);
}
void CommandEditorModel::setSelectedColorTag(const std::optional<CommandColorTag> &value) {
    assign(m_selectedColorTag, value);
}
void CommandEditorModel::setTmuxTarget(const QString &value) {
    assignText(m_tmuxTarget, value);
}

void CommandEditorModel::terminalDidChange(TargetTerminal terminal) {
    // Only the mode follows the terminal; directory, keep flag and tmux target stay as typed.
    const ExecutionMode fitted = normalizedExecutionMode(terminal, m_executionMode);
    // Picking the same terminal again can still change something: loadState() keeps a stored mode
    // unfitted, and in that case the fitted mode differs from it.
    if (terminal == m_targetTerminal && fitted == m_executionMode)
        return;
    // Both fields are set before the signal, so no listener sees the new terminal with the old
    // mode. The replaced mode is not remembered; going back to the former terminal fits the
    // current mode, not the earlier one.
    m_targetTerminal = terminal;
    m_executionMode = fitted;
    Q_EMIT changed();
}

void CommandEditorModel::clearDirectory() {
    setWorkingDirectory(QString());
}

void CommandEditorModel::chooseDirectory() {
    // A typed "~" is a shell notation, so it is expanded before the path goes to the folder
    // chooser. A cancelled or empty answer leaves the field as it was.
    const QString start =
        m_workingDirectory.isEmpty() ? QString() : TerminalRunner::expandTilde(m_workingDirectory);
    if (const std::optional<QString> chosen = m_services.chooseFolder(start); chosen && !chosen->isEmpty())
        setWorkingDirectory(*chosen);
}

void CommandEditorModel::requestAccessibility() {
    m_services.requestAccessibility();
}

bool CommandEditorModel::isEditingExisting() const {
    return m_store.editingCommand().has_value();
}

QString CommandEditorModel::title() const {
    return isEditingExisting() ? L10n::string(QStringLiteral("editor.title.edit"))
                               : L10n::string(QStringLiteral("editor.title.new"));
}

// An empty path means a command at the top level. A path that no longer finds its item also gives
// no value, so callers treat a deleted parent like no parent.
std::optional<CommandItem> CommandEditorModel::parentItem() const {
    if (m_store.editingParentPath().isEmpty())
        return std::nullopt;
    return m_store.item(m_store.editingParentPath());
}

std::optional<QString> CommandEditorModel::parentLabel() const {
    const std::optional<CommandItem> parent = parentItem();
    if (!parent)
        return std::nullopt;
    return L10n::format(QStringLiteral("editor.parent_context"), parent->name);
}

bool CommandEditorModel::showsTmuxTarget() const {
    return m_targetTerminal == TargetTerminal::tmux;
}

// Tests the mode as chosen, not as fitted, which is why storesKeepCurrentDirectory() checks the
// fitted mode as well before the flag is stored.
bool CommandEditorModel::showsKeepDirectory() const {
    return m_targetTerminal != TargetTerminal::background && m_executionMode == ExecutionMode::activeWindow &&
           isBlank(m_workingDirectory);
}

bool CommandEditorModel::showsModePicker() const {
    return supportedExecutionModes(m_targetTerminal).size() >= 2;
}

// Tests for empty, not blank: a field holding two spaces shows the clear button and can show the
// keep-directory switch at the same time.
bool CommandEditorModel::showsClearDirectory() const {
    return !m_workingDirectory.isEmpty();
}

bool CommandEditorModel::showsCommandPlaceholder() const {
    return m_command.isEmpty();
}

QList<ExecutionMode> CommandEditorModel::offeredModes() const {
    return supportedExecutionModes(m_targetTerminal);
}

// For tmux the labels shift by one: newTab is worded as a window and newWindow as a pane. The
// other terminals use the general short names.
QString CommandEditorModel::modeLabel(ExecutionMode mode) const {
    if (m_targetTerminal != TargetTerminal::tmux)
        return shortName(mode);
    switch (mode) {
    case ExecutionMode::newTab:
        return L10n::string(QStringLiteral("execution_mode.tmux.window.short"));
    case ExecutionMode::newWindow:
        return L10n::string(QStringLiteral("execution_mode.tmux.pane.short"));
    case ExecutionMode::activeWindow:
        return L10n::string(QStringLiteral("execution_mode.tmux.active.short"));
    }
    return shortName(mode);
}

QString CommandEditorModel::directoryPlaceholder() const {
    // What the preview runs: the current session's directory only where the run reaches that session.
    if (TerminalRunner::keepsCurrentDirectory(formItem(CommandItem())))
        return L10n::string(QStringLiteral("editor.field.directory.current_session"));
    // The placeholder stands where the form has no directory of its own.
    CommandItem withoutOwn = formItem(CommandItem());
    // Without this reset a typed directory would turn up as its own placeholder. With it gone, the
    // result rests on the inherited directory and the store's setting for an empty one.
    withoutOwn.workingDirectory.reset();
    withoutOwn.keepCurrentDirectory = false;
    const TerminalRunner::RunDirectory directory = TerminalRunner::runDirectory(
        withoutOwn, m_store.inheritedWorkingDirectory(m_store.editingParentPath()),
        m_store.emptyDirectoryBehavior());
    // Only an inherited folder is abbreviated; a path from any other source is shown as
    // runDirectory() gives it.
    const QString shown = directory.source == TerminalRunner::RunDirectory::Source::inherited
                              ? abbreviatedPath(directory.path)
                              : directory.path;
    return L10n::format(QStringLiteral("editor.field.directory.placeholder"), shown);
}

QString CommandEditorModel::helperText() const {
    // The text describes the fitted mode, the one that would be stored, even while the form still
    // holds a mode the terminal lacks. The leading :: below is needed because this method hides
    // the free function of the same name.
    const ExecutionMode fitted = normalizedExecutionMode(m_targetTerminal, m_executionMode);
    switch (m_targetTerminal) {
    case TargetTerminal::terminalApp:
        return ::helperText(fitted);
    case TargetTerminal::iTerm2:
    case TargetTerminal::wezterm:
        return fitted == ExecutionMode::newTab
                   ? L10n::string(QStringLiteral("execution_mode.new_tab.helper_generic"))
                   : ::helperText(fitted);
    case TargetTerminal::ghostty:
    case TargetTerminal::kitty:
        return L10n::format(QStringLiteral("editor.window_only.helper"), displayName(m_targetTerminal));
    case TargetTerminal::tmux:
        return L10n::string(QStringLiteral("editor.tmux.helper"));
    case TargetTerminal::background:
        return L10n::string(QStringLiteral("editor.background.helper"));
    }
    return {};
}

// Gives one warning at a time, and a missing terminal comes first. The permission is looked up
// only for a new tab in terminalApp, since the conditions before it end the test early otherwise.
CommandEditorModel::Warning CommandEditorModel::warning() const {
    if (!m_services.isInstalled(m_targetTerminal))
        return Warning::terminalMissing;
    if (m_targetTerminal == TargetTerminal::terminalApp && m_executionMode == ExecutionMode::newTab &&
        !m_services.isAccessibilityTrusted())
        return Warning::accessibility;
    return Warning::none;
}

QString CommandEditorModel::warningText() const {
    switch (warning()) {
    case Warning::terminalMissing:
        return L10n::format(QStringLiteral("editor.warning.terminal_missing"), displayName(m_targetTerminal));
    case Warning::accessibility:
        return L10n::string(QStringLiteral("editor.warning.accessibility_tab"));
    case Warning::none:
        break;
    }
    return {};
}

QStringList CommandEditorModel::variableNames() const {
    // Read from the command as typed, so the names follow the field before anything is saved.
    return TerminalRunner::templateVariableNames(m_command);
}

std::optional<QString> CommandEditorModel::subcommandCountText() const {
    const std::optional<CommandItem> edited = currentEditedItem();
    if (!edited)
        return std::nullopt;
    return L10n::format(QStringLiteral("editor.subcommands.count"),
                        QString::number(edited->subcommands.size()));
}
