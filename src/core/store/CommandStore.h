#pragma once

#include "core/model/CommandItem.h"
#include "core/model/Timing.h"
#include "core/runner/BackgroundJobs.h"
#include "core/runner/TerminalRunResult.h"
#include "core/runner/TerminalRunnerError.h"
#include "core/storage/FileStamp.h"
#include "core/storage/StorageError.h"
#include "core/store/BackgroundRunRecord.h"
#include "core/store/CommandLocation.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class StorageService;
class TerminalRunner;
class UserDefaults;

// The central state: the command tree, the popover's navigation, the editor session, the state of runs,
// the settings the store persists and the storage file behind the tree. Main thread only.
//
// Every change of the tree is saved at once, so nothing is left to save when the application quits.
class CommandStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<CommandItem> commands READ commands WRITE setCommands NOTIFY commandsChanged)
    Q_PROPERTY(
        QList<QUuid> navigationPath READ navigationPath WRITE setNavigationPath NOTIFY navigationPathChanged)
    Q_PROPERTY(
        bool enteredViaBrowse READ enteredViaBrowse WRITE setEnteredViaBrowse NOTIFY enteredViaBrowseChanged)
    Q_PROPERTY(std::optional<QUuid> runningCommandID READ runningCommandID WRITE setRunningCommandID NOTIFY
                   runningCommandIDChanged)
    Q_PROPERTY(std::optional<QUuid> lastRunSucceededID READ lastRunSucceededID WRITE setLastRunSucceededID
                   NOTIFY lastRunSucceededIDChanged)
    Q_PROPERTY(std::optional<TerminalRunnerError> lastError READ lastError WRITE setLastError NOTIFY
                   lastErrorChanged)
    Q_PROPERTY(std::optional<QString> storageErrorMessage READ storageErrorMessage WRITE
                   setStorageErrorMessage NOTIFY storageErrorMessageChanged)
    Q_PROPERTY(std::optional<QString> externalErrorMessage READ externalErrorMessage WRITE
                   setExternalErrorMessage NOTIFY externalErrorMessageChanged)
    Q_PROPERTY(bool accessibilityFallbackNotice READ accessibilityFallbackNotice WRITE
                   setAccessibilityFallbackNotice NOTIFY accessibilityFallbackNoticeChanged)
    Q_PROPERTY(bool showWelcomeNotice READ showWelcomeNotice WRITE setShowWelcomeNotice NOTIFY
                   showWelcomeNoticeChanged)
    Q_PROPERTY(bool shellProfileEnabledNotice READ shellProfileEnabledNotice WRITE
                   setShellProfileEnabledNotice NOTIFY shellProfileEnabledNoticeChanged)
    Q_PROPERTY(std::optional<QString> tmuxDetachedSession READ tmuxDetachedSession WRITE
                   setTmuxDetachedSession NOTIFY tmuxDetachedSessionChanged)
    Q_PROPERTY(std::optional<QString> lastBackgroundOutput READ lastBackgroundOutput WRITE
                   setLastBackgroundOutput NOTIFY lastBackgroundOutputChanged)
    Q_PROPERTY(QList<BackgroundRunRecord> recentBackgroundRuns READ recentBackgroundRuns WRITE
                   setRecentBackgroundRuns NOTIFY recentBackgroundRunsChanged)
    Q_PROPERTY(QList<RunningBackgroundJob> runningBackgroundJobs READ runningBackgroundJobs WRITE
                   setRunningBackgroundJobs NOTIFY runningBackgroundJobsChanged)
    Q_PROPERTY(QString storageFileURL READ storageFileURL NOTIFY storageFileURLChanged)
    Q_PROPERTY(EmptyDirectoryBehavior emptyDirectoryBehavior READ emptyDirectoryBehavior WRITE
                   setEmptyDirectoryBehavior NOTIFY emptyDirectoryBehaviorChanged)
    Q_PROPERTY(bool allowDirectLinkRuns READ allowDirectLinkRuns WRITE setAllowDirectLinkRuns NOTIFY
                   allowDirectLinkRunsChanged)
    Q_PROPERTY(
        bool loadShellProfile READ loadShellProfile WRITE setLoadShellProfile NOTIFY loadShellProfileChanged)
    Q_PROPERTY(UIScale uiScale READ uiScale WRITE setUiScale NOTIFY uiScaleChanged)
    Q_PROPERTY(std::optional<CommandItem> editingCommand READ editingCommand WRITE setEditingCommand NOTIFY
                   editingCommandChanged)
    Q_PROPERTY(QList<QUuid> editingParentPath READ editingParentPath WRITE setEditingParentPath NOTIFY
                   editingParentPathChanged)
    Q_PROPERTY(
        QUuid editorSessionID READ editorSessionID WRITE setEditorSessionID NOTIFY editorSessionIDChanged)

public:
    static constexpr auto emptyDirectoryBehaviorKey = "zorvane.settings.emptyDirectoryBehavior";
    static constexpr auto uiScaleKey = "zorvane.settings.uiScale";
    static constexpr auto allowDirectLinkRunsKey = "zorvane.settings.allowDirectLinkRuns";
    static constexpr auto loadShellProfileKey = "zorvane.settings.loadShellProfile";
    static constexpr auto lastVariableValuesKey = "zorvane.settings.lastVariableValues";
    static constexpr auto accessibilityNoticeDismissedKey = "zorvane.state.accessibilityNoticeDismissed";
    // How long the check mark of a successful run stays.
    static constexpr std::chrono::milliseconds successMarkDuration{1500};
    static constexpr qsizetype recentBackgroundRunLimit = 5;
    // The exit code a stopped background job is recorded with: that of SIGTERM.
    static constexpr std::int32_t stoppedJobExitCode = 15;
    // A tree may be at most this deep: a command can be added under a parent path of fewer ids.
    static constexpr qsizetype maximumDepth = 5;

    // Changes the sibling array it is given, in place.
    using ChildrenEdit = std::function<void(QList<CommandItem> &)>;
    using VariableValues = QHash<QString, QString>;

    // Reads the settings and loads the storage file at once. The store owns the storage service (it replaces
    // it when the storage moves) and shares the runner; the user defaults must outlive the store.
    CommandStore(std::unique_ptr<StorageService> storageService,
                 std::shared_ptr<TerminalRunner> terminalRunner, UserDefaults &userDefaults,
                 QObject *parent = nullptr);
    // The same, following the running jobs of `backgroundJobs` instead of the shared registry; the registry
    // must outlive the store.
    CommandStore(std::unique_ptr<StorageService> storageService,
                 std::shared_ptr<TerminalRunner> terminalRunner, UserDefaults &userDefaults,
                 BackgroundJobRegistry &backgroundJobs, QObject *parent = nullptr);
    ~CommandStore() override;

    // The live store for code that cannot be handed one (the desktop actions); absent until the application
    // sets it, and never keeps the store alive.
    static CommandStore *shared();
    static void setShared(CommandStore *store);

    // The time used to name backups and to date background records; the system clock unless a test sets
    // another.
    void setClock(Timing::Clock clock);
    // The timer behind the success mark's clearing; QTimer::singleShot unless a test sets another.
    void setScheduler(Timing::Scheduler scheduler);
    // Runs in every save when the new file is written, right before the store's last look at the old one
    // (tests write from outside there).
    void setBeforeStorageReplace(std::function<void()> hook) { m_beforeStorageReplace = std::move(hook); }

    // --- Published state ---
    const QList<CommandItem> &commands() const { return m_commands; }
    void setCommands(const QList<CommandItem> &commands);
    const QList<QUuid> &navigationPath() const { return m_navigationPath; }
    void setNavigationPath(const QList<QUuid> &path);
    bool enteredViaBrowse() const { return m_enteredViaBrowse; }
    void setEnteredViaBrowse(bool value);
    const std::optional<QUuid> &runningCommandID() const { return m_runningCommandID; }
    void setRunningCommandID(const std::optional<QUuid> &id);
    const std::optional<QUuid> &lastRunSucceededID() const { return m_lastRunSucceededID; }
    void setLastRunSucceededID(const std::optional<QUuid> &id);
    const std::optional<TerminalRunnerError> &lastError() const { return m_lastError; }
    void setLastError(const std::optional<TerminalRunnerError> &error);
    const std::optional<QString> &storageErrorMessage() const { return m_storageErrorMessage; }
    void setStorageErrorMessage(const std::optional<QString> &message);
    const std::optional<QString> &externalErrorMessage() const { return m_externalErrorMessage; }
    void setExternalErrorMessage(const std::optional<QString> &message);
    bool accessibilityFallbackNotice() const { return m_accessibilityFallbackNotice; }
    void setAccessibilityFallbackNotice(bool value);
    bool showWelcomeNotice() const { return m_showWelcomeNotice; }
    void setShowWelcomeNotice(bool value);
    bool shellProfileEnabledNotice() const { return m_shellProfileEnabledNotice; }
    void setShellProfileEnabledNotice(bool value);
    const std::optional<QString> &tmuxDetachedSession() const { return m_tmuxDetachedSession; }
    void setTmuxDetachedSession(const std::optional<QString> &session);
    const std::optional<QString> &lastBackgroundOutput() const { return m_lastBackgroundOutput; }
    void setLastBackgroundOutput(const std::optional<QString> &output);
    const QList<BackgroundRunRecord> &recentBackgroundRuns() const { return m_recentBackgroundRuns; }
    void setRecentBackgroundRuns(const QList<BackgroundRunRecord> &runs);
    const QList<RunningBackgroundJob> &runningBackgroundJobs() const { return m_runningBackgroundJobs; }
    void setRunningBackgroundJobs(const QList<RunningBackgroundJob> &jobs);
    const QString &storageFileURL() const { return m_storageFileURL; }
    const std::optional<CommandItem> &editingCommand() const { return m_editingCommand; }
    void setEditingCommand(const std::optional<CommandItem> &command);
    const QList<QUuid> &editingParentPath() const { return m_editingParentPath; }
    void setEditingParentPath(const QList<QUuid> &path);
    const QUuid &editorSessionID() const { return m_editorSessionID; }
    void setEditorSessionID(const QUuid &id);

    // --- Settings: every assignment is written to the user defaults, also of an unchanged value ---
    EmptyDirectoryBehavior emptyDirectoryBehavior() const { return m_emptyDirectoryBehavior; }
    void setEmptyDirectoryBehavior(EmptyDirectoryBehavior value);
    bool allowDirectLinkRuns() const { return m_allowDirectLinkRuns; }
    void setAllowDirectLinkRuns(bool value);
    bool loadShellProfile() const { return m_loadShellProfile; }
    void setLoadShellProfile(bool value);
    UIScale uiScale() const { return m_uiScale; }
    void setUiScale(UIScale value);

    // --- Unpublished state ---
    const StorageService &storageService() const { return *m_storageService; }
    TerminalRunner *terminalRunner() const { return m_terminalRunner.get(); }
    UserDefaults &userDefaults() const { return m_userDefaults; }
    const QHash<QString, QString> &lastVariableValues() const { return m_lastVariableValues; }
    void setLastVariableValues(const QHash<QString, QString> &values) { m_lastVariableValues = values; }
    bool storageFileUnreadable() const { return m_storageFileUnreadable; }
    const std::optional<QDateTime> &lastKnownStorageModificationDate() const {
        return m_lastKnownStorageModificationDate;
    }
    const QMetaObject::Connection &backgroundJobsObserver() const { return m_backgroundJobsObserver; }

    // --- Persistence ---
    void loadCommands();
    void saveCommands();
    // The latest save left the tree only in memory; storageErrorMessage() tells why. Callers that report
    // success of their own (an import) check it, since their change is lost at quit otherwise.
    bool lastSaveFailed() const { return m_lastSaveFailed; }
    bool hasCustomStoragePath() const;
    // Moves the storage to this file: an existing file is adopted as the tree, a missing one receives the
    // current tree. On failure nothing in the store changes.
    std::expected<void, StorageError> setCustomStorageLocation(const QString &fileURL);
    std::expected<void, StorageError> resetStorageLocation();
    void reloadIfStorageChanged();

    // --- Tree lookup ---
    // The level's own list, shared rather than copied: while the tree stays as it is, every call hands out
    // the same data, by which the popover's list knows the same level again.
    QList<CommandItem> items(const QList<QUuid> &parentPath) const;
    std::optional<CommandItem> item(const QList<QUuid> &path) const;
    // The resolvable prefix of the path, one item per level.
    QList<CommandItem> itemsAlong(const QList<QUuid> &path) const;
    // The deepest non-blank directory along the path, trimmed.
    std::optional<QString> inheritedWorkingDirectory(const QList<QUuid> &parentPath) const;
    static std::optional<LocatedCommand> findItem(const QUuid &id, const QList<CommandItem> &items,
                                                  const QList<QUuid> &parentPath);
    static void flattenCommands(const QList<CommandItem> &items, const QStringList &namePath,
                                const QList<QUuid> &parentPath, QList<FlattenedCommand> &into);
    // The two selectors of outside requests: an id anywhere in the tree, or names from the top level down,
    // each matched regardless of case and diacritics.
    std::optional<LocatedCommand> resolveCommand(const QUuid &id) const;
    std::optional<LocatedCommand> resolveCommand(const QStringList &namePath) const;
    static bool canAddCommand(const QList<QUuid> &parentPath);
    bool canMoveUp(const QUuid &id, const QList<QUuid> &parentPath) const;
    bool canMoveDown(const QUuid &id, const QList<QUuid> &parentPath) const;

    // --- Tree editing: each returns whether its parent path resolved, and saves exactly then ---
    bool addCommand(const CommandItem &item, const QList<QUuid> &parentPath);
    bool updateCommand(const CommandItem &item, const QList<QUuid> &parentPath);
    bool deleteCommand(const QUuid &id, const QList<QUuid> &parentPath);
    bool moveCommandUp(const QUuid &id, const QList<QUuid> &parentPath);
    bool moveCommandDown(const QUuid &id, const QList<QUuid> &parentPath);
    // Drag and drop within one folder: the dragged item takes the target's position.
    bool moveCommand(const QUuid &draggedID, const QUuid &targetID, const QList<QUuid> &parentPath);
    // The one way the tree is edited: applies `edit` to the sibling array at `path`; false, with nothing
    // applied, when the path does not resolve.
    static bool mutateChildren(const QList<QUuid> &path, QList<CommandItem> &items, const ChildrenEdit &edit);

    // --- Navigation and editor session ---
    void enter(const QUuid &commandID, bool viaBrowse);
    void goBack();
    // Leaves every folder for the top level.
    void goToTopLevel();
    void navigate(const QList<QUuid> &path);
    void navigateToBreadcrumb(qsizetype index);
    void beginAddingCommand(const QList<QUuid> &parentPath);
    void beginEditing(const CommandItem &item, const QList<QUuid> &parentPath);
    void clearErrors();

    // --- Runs: each returns at once and never fails; the outcome becomes run state on the main thread.
    // The future finishes when that has happened (at once for a run that is ignored). `onStart`, when
    // given, is told once, on the main thread, whether the command began: with nothing as soon as it runs
    // (a background shell long before its end; for "all", the first sub-command), or with the reason why it
    // never will (a refusal, a terminal that cannot be reached, a run of the same command going on). ---
    using RunStartReport = std::function<void(const std::optional<QString> &failure)>;
    // The command alone, in the directory it or its nearest ancestor names.
    QFuture<void> run(const CommandItem &item, const QList<QUuid> &parentPath,
                      const VariableValues &variables, RunStartReport onStart = {});
    // The ancestors along `parentPath` and then the command, as one line in the top-most ancestor's terminal.
    QFuture<void> runChain(const CommandItem &item, const QList<QUuid> &parentPath,
                           const VariableValues &variables, RunStartReport onStart = {});
    // The direct sub-commands one after another, stopping at the first failure.
    QFuture<void> runAllSubcommands(const CommandItem &item, const QList<QUuid> &parentPath,
                                    const VariableValues &variables, RunStartReport onStart = {});
    // A value for every template variable of `items`: the provided one, else the remembered one, else the
    // default, each only when it is not blank. Absent as soon as one variable has none.
    std::optional<VariableValues> resolveVariableValues(const QList<CommandItem> &items,
                                                        const VariableValues &provided) const;
    std::optional<QString> lastValue(const QString &variable) const;
    // Keeps every non-blank value that differs from the remembered one, and saves them all when one did.
    void rememberVariableValues(const VariableValues &values);

    // --- Import ---
    // Appends the file's top-level commands with fresh ids; returns how many were added. A missing or empty
    // file adds nothing; a file that does not decode is rejected whole.
    std::expected<int, StorageError> importCommands(const QString &fileURL);
    // Adds the example tree, only to an empty tree.
    void loadExamples();
    // Appends one folder command made of the folder's scripts, targets and recipes; absent when none. The
    // folder is read on the general pool, so a large file never stalls the interface; the command is
    // appended on the main thread, and the future finishes after that. Canceled if the store goes first.
    using ProjectImport = std::expected<std::optional<CommandItem>, StorageError>;
    QFuture<ProjectImport> importProject(const QString &folderURL);

Q_SIGNALS:
    void commandsChanged();
    void navigationPathChanged();
    void enteredViaBrowseChanged();
    void runningCommandIDChanged();
    void lastRunSucceededIDChanged();
    void lastErrorChanged();
    void storageErrorMessageChanged();
    void externalErrorMessageChanged();
    void accessibilityFallbackNoticeChanged();
    void showWelcomeNoticeChanged();
    void shellProfileEnabledNoticeChanged();
    void tmuxDetachedSessionChanged();
    void lastBackgroundOutputChanged();
    void recentBackgroundRunsChanged();
    void runningBackgroundJobsChanged();
    void storageFileURLChanged();
    void emptyDirectoryBehaviorChanged();
    void allowDirectLinkRunsChanged();
    void loadShellProfileChanged();
    void uiScaleChanged();
    void editingCommandChanged();
    void editingParentPathChanged();
    void editorSessionIDChanged();

private:
    void readSettings();
    void setStorageFileURL(const QString &fileURL);
    // Before a save: when another program wrote the file since the store last read or wrote it (or
    // `evenIfUnchanged`), and the file now holds another tree, that version is written beside it; answers
    // the copy's path.
    std::expected<std::optional<QString>, StorageError> keepOutsideVersion(bool evenIfUnchanged);
    // The same once the new file is written, right before it takes the old one's place.
    std::expected<void, StorageError> lookBeforeReplace();
    bool storageFileReadsNow() const;
    QString saveFailureMessage(const StorageError &error) const;
    // The file as the store last read or wrote it.
    void rememberStoredFile(const QList<CommandItem> &tree);
    // Applies `edit` at the parent path and saves when it resolved.
    bool editChildren(const QList<QUuid> &parentPath, const ChildrenEdit &edit);
    std::expected<void, StorageError> moveStorage(const QString &fileURL, bool custom);
    void appendTopLevel(const QList<CommandItem> &items);

    struct AllSubcommandsRun;
    class RunStart;
    // The preamble shared by the runs; false, with `start` told why, when the run is to be ignored.
    bool beginRun(const CommandItem &item, RunStart &start);
    // `start` learns of a background shell that runs as soon as it does.
    QFuture<TerminalRunOutcome> launch(std::function<QString()> buildLine, TargetTerminal terminal,
                                       ExecutionMode mode, const std::optional<QString> &tmuxTarget,
                                       const QString &jobName, const std::shared_ptr<RunStart> &start);
    void watchStart(const QFuture<TerminalRunOutcome> &outcome, const std::shared_ptr<RunStart> &start);
    void concludeRun(const TerminalRunOutcome &outcome, const CommandItem &item,
                     const QList<QUuid> &parentPath, const VariableValues &variables, RunStart &start);
    void runNextSubcommand(const std::shared_ptr<AllSubcommandsRun> &run);
    void handleRunSuccess(const TerminalRunResult &result, const CommandItem &item,
                          const QList<QUuid> &parentPath);
    void handleRunFailure(const TerminalRunFailure &failure, const CommandItem &item);
    void recordRunFailure(const TerminalRunnerError &error, const CommandItem &item);
    void markRunSucceeded(const QUuid &itemID);
    void finishRun(const QUuid &itemID);
    void appendBackgroundRun(const QString &name, const QString &output, std::int32_t exitCode);
    void refreshRunningBackgroundJobs();
    bool accessibilityNoticeDismissed() const;

    QList<CommandItem> m_commands;
    QList<QUuid> m_navigationPath;
    bool m_enteredViaBrowse = false;
    std::optional<QUuid> m_runningCommandID;
    std::optional<QUuid> m_lastRunSucceededID;
    std::optional<TerminalRunnerError> m_lastError;
    std::optional<QString> m_storageErrorMessage;
    std::optional<QString> m_externalErrorMessage;
    bool m_accessibilityFallbackNotice = false;
    bool m_showWelcomeNotice = false;
    bool m_shellProfileEnabledNotice = false;
    std::optional<QString> m_tmuxDetachedSession;
    std::optional<QString> m_lastBackgroundOutput;
    QList<BackgroundRunRecord> m_recentBackgroundRuns;
    QList<RunningBackgroundJob> m_runningBackgroundJobs;
    QMetaObject::Connection m_backgroundJobsObserver;
    QString m_storageFileURL;
    EmptyDirectoryBehavior m_emptyDirectoryBehavior = EmptyDirectoryBehavior::home;
    bool m_allowDirectLinkRuns = false;
    bool m_loadShellProfile = false;
    UIScale m_uiScale = UIScale::comfortable;
    std::optional<CommandItem> m_editingCommand;
    QList<QUuid> m_editingParentPath;
    QUuid m_editorSessionID = QUuid::createUuid();
    std::unique_ptr<StorageService> m_storageService;
    std::shared_ptr<TerminalRunner> m_terminalRunner;
    UserDefaults &m_userDefaults;
    QHash<QString, QString> m_lastVariableValues;
    bool m_storageFileUnreadable = false;
    bool m_lastSaveFailed = false;
    std::optional<QDateTime> m_lastKnownStorageModificationDate;
    // What the file was, and the tree it held, when the store last read or wrote it.
    std::optional<FileStamp> m_storedFileStamp;
    QList<CommandItem> m_storedCommands;
    // Another program's version kept by a save that has not succeeded since: the next one names it.
    std::optional<QString> m_keptOutsideVersion;
    std::function<void()> m_beforeStorageReplace;
    Timing::Clock m_clock;
    BackgroundJobRegistry *m_backgroundJobs = nullptr;
    Timing::Scheduler m_scheduler;
    // Names the success mark's latest setting, so that only the clearing step of that run removes it.
    quint64 m_successMarkGeneration = 0;

    static QPointer<CommandStore> s_shared;
};
