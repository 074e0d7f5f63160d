#pragma once

#include "core/model/CommandItem.h"
#include "core/model/CommandRunKind.h"
#include "core/runner/ShellText.h"
#include "ui/popover/RunFlowStore.h"
#include "ui/popover/state/PopoverState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>

// Every run the popover starts goes through requestRun: it asks for confirmation, asks for template values,
// or hands the run to the store. The first two only record a pending request, which the inline panels and
// the key handler show and complete. Main thread only.
class PopoverRunFlow : public QObject {
    Q_OBJECT

public:
    using Values = QHash<QString, QString>;
    using TemplateVariable = ShellText::TemplateVariable;

    // The store must outlive the flow; the flow works on the state's pending records and inputs. Runs still
    // waiting for their turn of the event loop are dropped with the flow.
    PopoverRunFlow(PopoverState &state, RunFlowStore &store, QObject *parent = nullptr);

    // The commands whose texts the run executes: the command alone, its ancestors and then itself, or its
    // direct sub-commands.
    QList<CommandItem> commandsToRun(const CommandItem &item, const QList<QUuid> &parentPath,
                                     CommandRunKind kind) const;

    void requestRun(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind,
                    bool skipConfirmation);
    // Hands the run to the store on a later turn of the event loop; the store sets the running mark as it
    // starts, so a second request made meanwhile for the same command is ignored by the store.
    void runTask(const CommandItem &item, const QList<QUuid> &parentPath, CommandRunKind kind,
                 const Values &values);
    void confirmPendingRun(const CommandItem &item, const PendingConfirmRun &pending);
    void cancelPendingRun();
    void submitVariablePrompt(const CommandItem &item, const PendingVariablePrompt &prompt);
    void cancelVariablePrompt();

    // Puts the values an outside request (a link, an intent) supplied into the prompt inputs, for the
    // request that follows. They belong to that request only: once it is cancelled or has run they are taken
    // out again, so they never pre-fill an unrelated prompt later.
    void seedRequestValues(const QUuid &commandID, const QList<QUuid> &parentPath, CommandRunKind kind,
                           const Values &values);
    // Both pending records and the inputs go, as on a change of folder.
    void clearPendingRuns();

    // Whether a pending record of `commandID` is in front of the user: its row is among the visible rows,
    // or it is the browsed folder, which the folder panel shows. Return answers only such a record.
    static bool isShown(const QUuid &commandID, const QList<CommandItem> &visibleItems,
                        const QList<QUuid> &navigationPath, bool browsedFolderExists);

private:
    struct SuppliedValues {
        QUuid commandID;
        QList<QUuid> parentPath;
        CommandRunKind kind;
        Values values;
        // Until the request it was seeded for has been made.
        bool awaitingRequest = true;
    };

    bool belongsToSupplied(const QUuid &commandID, const QList<QUuid> &parentPath, CommandRunKind kind) const;
    bool confirmationPendingForSupplied() const;
    // Drops the supplied values once no pending record of their request is left.
    void settleSuppliedValues();
    void dropSuppliedValues();
    // The inputs a request for another command may be seeded from: without the values supplied for the
    // outside request.
    Values inputsFor(const QUuid &commandID, const QList<QUuid> &parentPath, CommandRunKind kind) const;

    PopoverState &m_state;
    RunFlowStore &m_store;
    std::optional<SuppliedValues> m_supplied;
};
