#pragma once

#include "core/model/CommandRunKind.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The one hand-over point between the application shell and the popover view. The shell writes into it
// and calls its action callback; the popover observes it and installs the callback, so neither side calls
// the other directly. Main thread only.
class PopoverKeyboardBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)
    Q_PROPERTY(std::optional<ExternalRun> externalRun READ externalRun WRITE setExternalRun NOTIFY
                   externalRunChanged)
    Q_PROPERTY(std::optional<QString> externalSearch READ externalSearch WRITE setExternalSearch NOTIFY
                   externalSearchChanged)

public:
    // A keyboard action of the popover, derived by the shell's key monitor from one key press.
    class Action {
    public:
        enum class Kind {
            runAtIndex,
            moveUp,
            moveDown,
            confirm,
            confirmChain,
            drillIn,
            navigateBack,
            escape
        };

        // Run the visible row at `index` (0 to 8, from the first to the ninth digit key).
        static Action runAtIndex(int index) { return Action(Kind::runAtIndex, index); }
        static Action moveUp() { return Action(Kind::moveUp); }
        static Action moveDown() { return Action(Kind::moveDown); }
        static Action confirm() { return Action(Kind::confirm); }
        static Action confirmChain() { return Action(Kind::confirmChain); }
        static Action drillIn() { return Action(Kind::drillIn); }
        static Action navigateBack() { return Action(Kind::navigateBack); }
        static Action escape() { return Action(Kind::escape); }

        Kind kind() const { return m_kind; }
        // The row index of `runAtIndex`; 0 for every other kind.
        int index() const { return m_index; }

        friend bool operator==(const Action &, const Action &) = default;

    private:
        explicit Action(Kind kind, int index = 0) : m_kind(kind), m_index(index) {}
        Kind m_kind;
        int m_index;
    };

    // A run that an outside request hands to the popover.
    struct ExternalRun {
        // Fresh for every hand-over, so that the same run handed over twice is still seen twice.
        QUuid token = QUuid::createUuid();
        QUuid itemID;
        QList<QUuid> parentPath;
        CommandRunKind kind = CommandRunKind::single;
        // Only the values the request itself gave, not yet completed from remembered values or defaults.
        QHash<QString, QString> variables;
        // A link while direct link runs are off: the popover asks even when no command of the run does.
        bool requireConfirmation = false;

        friend bool operator==(const ExternalRun &, const ExternalRun &) = default;
    };

    // True when the popover handled the action and the key press is consumed.
    using ActionHandler = std::function<bool(const Action &)>;

    explicit PopoverKeyboardBridge(QObject *parent = nullptr);

    // Every change means the popover was opened, or asked to open again while shown; it only ever grows.
    int openCount() const { return m_openCount; }
    void incrementOpenCount();

    const std::optional<ExternalRun> &externalRun() const { return m_externalRun; }
    void setExternalRun(const std::optional<ExternalRun> &run);

    const std::optional<QString> &externalSearch() const { return m_externalSearch; }
    void setExternalSearch(const std::optional<QString> &search);

    // The waiting request, leaving none behind, so each hand-over is taken once. The reset is itself a change
    // that observers see; a reader that reacts to it finds nothing waiting.
    std::optional<ExternalRun> takeExternalRun();
    std::optional<QString> takeExternalSearch();

    const ActionHandler &onAction() const { return m_onAction; }
    // Replaces any earlier handler; the popover installs it when it comes on screen.
    void setOnAction(ActionHandler handler) { m_onAction = std::move(handler); }
    // Passes the action to the handler; without a handler the action counts as not handled.
    bool sendAction(const Action &action) const { return m_onAction ? m_onAction(action) : false; }

Q_SIGNALS:
    void openCountChanged();
    void externalRunChanged();
    void externalSearchChanged();

private:
    int m_openCount = 0;
    std::optional<ExternalRun> m_externalRun;
    std::optional<QString> m_externalSearch;
    ActionHandler m_onAction;
};
