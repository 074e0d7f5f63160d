/*
 * Holds the application's live state in one QObject and announces changes to it through Qt
 * signals. Construction loads the preferences, clears leftovers of interrupted saves, loads the
 * commands and then subscribes to the background job registry. After that, state passes through
 * setters that hand the member, the new value and the matching signal to assignAndNotify. The
 * preference setters also write to the user defaults, under the same keys that readSettings reads
 * at the next start.
 */
#include "core/store/CommandStore.h"

#include "core/model/AssignAndNotify.h"
#include "core/storage/StorageService.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

// A QPointer, so it turns null by itself when the store is destroyed; it doesn't keep the store
// alive.
QPointer<CommandStore> CommandStore::s_shared;

// Delegates with the process-wide job registry; the other constructor does all the work and lets a
// caller supply a registry of its own.
CommandStore::CommandStore(std::unique_ptr<StorageService> storageService,
                           std::shared_ptr<TerminalRunner> terminalRunner, UserDefaults &userDefaults,
                           QObject *parent)
    : CommandStore(std::move(storageService), std::move(terminalRunner), userDefaults,
                   BackgroundJobRegistry::shared(), parent) {}

// The file path is read from `storageService` before the pointer is moved away. Members are
// initialised in the order the class declares them, not the order written here, so
// m_storageFileURL has to stay declared ahead of m_storageService; otherwise the path would be
// read through a null pointer.
CommandStore::CommandStore(std::unique_ptr<StorageService> storageService,
                           std::shared_ptr<TerminalRunner> terminalRunner, UserDefaults &userDefaults,
                           BackgroundJobRegistry &backgroundJobs, QObject *parent)
    : QObject(parent), m_storageFileURL(storageService->fileURL()),
      m_storageService(std::move(storageService)), m_terminalRunner(std::move(terminalRunner)),
      m_userDefaults(userDefaults), m_clock(Timing::systemClock()), m_backgroundJobs(&backgroundJobs),
      m_scheduler(Timing::timerScheduler()) {
    readSettings();
    // Nothing else writes these: a save cut short earlier left them, each a full copy of the tree.
    StorageService::removeStaleTemporaryFiles(m_storageService->fileURL());
    loadCommands();
    // The store as context: announcements after it is gone reach nobody.
    m_backgroundJobsObserver = connect(&backgroundJobs, &BackgroundJobRegistry::backgroundJobsDidChange, this,
                                       &CommandStore::refreshRunningBackgroundJobs);
}

// Defined here, where StorageService is a complete type, as destroying a std::unique_ptr to it
// requires.
CommandStore::~CommandStore() = default;

// Null before setShared has been called and again once the shared store is gone, so callers have
// to check.
CommandStore *CommandStore::shared() {
    return s_shared.data();
}

// Takes no ownership; passing null withdraws the shared store.
void CommandStore::setShared(CommandStore *store) {
    s_shared = store;
}

// The constructor has already loaded the commands by the time this can be called, so a replacement
// clock affects only what happens afterwards.
void CommandStore::setClock(Timing::Clock clock) {
    m_clock = std::move(clock);
}

void CommandStore::setScheduler(Timing::Scheduler scheduler) {
    m_scheduler = std::move(scheduler);
}

// Assigns the members directly rather than through the setters, so loading neither emits change
// signals nor writes the values back to the settings.
void CommandStore::readSettings() {
    const std::optional<QString> behavior =
        m_userDefaults.string(QString::fromLatin1(emptyDirectoryBehaviorKey));
    // An absent setting compares unequal to "root", so it gives home, as does any text other than
    // "root".
    m_emptyDirectoryBehavior =
        behavior == QStringLiteral("root") ? EmptyDirectoryBehavior::root : EmptyDirectoryBehavior::home;

    // Two fallbacks end at comfortable: no stored text, and a text that uiScaleFromRaw does not
    // recognise.
    const std::optional<QString> scale = m_userDefaults.string(QString::fromLatin1(uiScaleKey));
    m_uiScale = scale ? uiScaleFromRaw(*scale).value_or(UIScale::comfortable) : UIScale::comfortable;

    m_allowDirectLinkRuns = m_userDefaults.boolValue(QString::fromLatin1(allowDirectLinkRunsKey));
    m_loadShellProfile = m_userDefaults.boolValue(QString::fromLatin1(loadShellProfileKey));

    // Only a dictionary of texts is trusted; one value of another kind discards the whole of it. The values
    // are kept as the text of a JSON object; a map in Qt's binary form is what earlier versions wrote, and
    // the next remembered value replaces it with text.
    m_lastVariableValues.clear();
    // The stored type picks the way in: text is parsed as JSON, a map is taken directly, and
    // anything else, an absent value included, leaves the remembered values empty.
    const QVariant stored = m_userDefaults.value(QString::fromLatin1(lastVariableValuesKey));
    QVariantMap map;
    if (stored.typeId() == QMetaType::QString) {
        // Text that fails to parse gives a null document, so the isObject test turns away broken
        // JSON and a JSON array alike.
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
        if (!document.isObject())
            return;
        map = document.object().toVariantMap();
    } else if (stored.typeId() == QMetaType::QVariantMap) {
        map = stored.toMap();
    } else {
        return;
    }
    // Collected apart from the member, so that a return halfway leaves the member empty rather
    // than partly filled. With {"host":"a","port":22}, "host" is inserted here, then the number
    // under "port" ends the function and "host" is dropped with it.
    QHash<QString, QString> values;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return;
        values.insert(it.key(), it.value().toString());
    }
    m_lastVariableValues = values;
}

// Replaces the tree in memory; the storage service is not called from here, so saving is a
// separate step.
void CommandStore::setCommands(const QList<CommandItem> &commands) {
    assignAndNotify(this, m_commands, commands, &CommandStore::commandsChanged);
}
void CommandStore::setNavigationPath(const QList<QUuid> &path) {
    assignAndNotify(this, m_navigationPath, path, &CommandStore::navigationPathChanged);
}
void CommandStore::setEnteredViaBrowse(bool value) {
    assignAndNotify(this, m_enteredViaBrowse, value, &CommandStore::enteredViaBrowseChanged);
}
void CommandStore::setRunningCommandID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_runningCommandID, id, &CommandStore::runningCommandIDChanged);
}
void CommandStore::setLastRunSucceededID(const std::optional<QUuid> &id) {
    assignAndNotify(this, m_lastRunSucceededID, id, &CommandStore::lastRunSucceededIDChanged);
}
// An empty optional clears the error; the other optional values here are cleared the same way.
void CommandStore::setLastError(const std::optional<TerminalRunnerError> &error) {
    assignAndNotify(this, m_lastError, error, &CommandStore::lastErrorChanged);
}
void CommandStore::setStorageErrorMessage(const std::optional<QString> &message) {
    assignAndNotify(this, m_storageErrorMessage, message, &CommandStore::storageErrorMessageChanged);
}
void CommandStore::setExternalErrorMessage(const std::optional<QString> &message) {
    assignAndNotify(this, m_externalErrorMessage, message, &CommandStore::externalErrorMessageChanged);
}
void CommandStore::setAccessibilityFallbackNotice(bool value) {
    assignAndNotify(this, m_accessibilityFallbackNotice, value,
                    &CommandStore::accessibilityFallbackNoticeChanged);
}
void CommandStore::setShowWelcomeNotice(bool value) {
    assignAndNotify(this, m_showWelcomeNotice, value, &CommandStore::showWelcomeNoticeChanged);
}
void CommandStore::setShellProfileEnabledNotice(bool value) {
    assignAndNotify(this, m_shellProfileEnabledNotice, value,
                    &CommandStore::shellProfileEnabledNoticeChanged);
}
void CommandStore::setTmuxDetachedSession(const std::optional<QString> &session) {
    assignAndNotify(this, m_tmuxDetachedSession, session, &CommandStore::tmuxDetachedSessionChanged);
}
void CommandStore::setLastBackgroundOutput(const std::optional<QString> &output) {
    assignAndNotify(this, m_lastBackgroundOutput, output, &CommandStore::lastBackgroundOutputChanged);
}
void CommandStore::setRecentBackgroundRuns(const QList<BackgroundRunRecord> &runs) {
    assignAndNotify(this, m_recentBackgroundRuns, runs, &CommandStore::recentBackgroundRunsChanged);
}
void CommandStore::setRunningBackgroundJobs(const QList<RunningBackgroundJob> &jobs) {
    assignAndNotify(this, m_runningBackgroundJobs, jobs, &CommandStore::runningBackgroundJobsChanged);
}
// Changes the announced path alone. m_storageService keeps the path it was built with, so a move
// to another file has to change both.
void CommandStore::setStorageFileURL(const QString &fileURL) {
    assignAndNotify(this, m_storageFileURL, fileURL, &CommandStore::storageFileURLChanged);
}
// The command, its parent path and the session id are announced by separate signals, so a listener
// to one of them may still find the previous values of the others.
void CommandStore::setEditingCommand(const std::optional<CommandItem> &command) {
    assignAndNotify(this, m_editingCommand, command, &CommandStore::editingCommandChanged);
}
void CommandStore::setEditingParentPath(const QList<QUuid> &path) {
    assignAndNotify(this, m_editingParentPath, path, &CommandStore::editingParentPathChanged);
}
void CommandStore::setEditorSessionID(const QUuid &id) {
    assignAndNotify(this, m_editorSessionID, id, &CommandStore::editorSessionIDChanged);
}

// The setting is stored before the signal goes out, so a listener that reads the user defaults
// already finds the new value. The raw text for root has to stay "root", since readSettings takes
// everything else as home.
void CommandStore::setEmptyDirectoryBehavior(EmptyDirectoryBehavior value) {
    m_userDefaults.setValue(QString::fromLatin1(emptyDirectoryBehaviorKey), rawValue(value));
    assignAndNotify(this, m_emptyDirectoryBehavior, value, &CommandStore::emptyDirectoryBehaviorChanged);
}
void CommandStore::setAllowDirectLinkRuns(bool value) {
    m_userDefaults.setValue(QString::fromLatin1(allowDirectLinkRunsKey), value);
    assignAndNotify(this, m_allowDirectLinkRuns, value, &CommandStore::allowDirectLinkRunsChanged);
}
void CommandStore::setLoadShellProfile(bool value) {
    m_userDefaults.setValue(QString::fromLatin1(loadShellProfileKey), value);
    assignAndNotify(this, m_loadShellProfile, value, &CommandStore::loadShellProfileChanged);
}
// Stored as raw text that uiScaleFromRaw must be able to read back; a scale it does not know would
// return as comfortable at the next start.
void CommandStore::setUiScale(UIScale value) {
    m_userDefaults.setValue(QString::fromLatin1(uiScaleKey), rawValue(value));
    assignAndNotify(this, m_uiScale, value, &CommandStore::uiScaleChanged);
}
