#pragma once

#include "PopoverFixture.h"
#include "RecordingRunTarget.h"
#include "ui/popover/PopoverController.h"

#include <QCoreApplication>

#include <memory>

// The popover's controller over the popover fixture's state, with a run target that only records the runs:
// what the key, selection and hand-over rules are tested on.
struct PopoverControllerFixture : PopoverFixture {
    RecordingRunTarget *target = nullptr;
    std::unique_ptr<PopoverController> controller;

    PopoverRunFlow &flow() const { return controller->runFlow(); }

    // Opens the store on `tree` and makes the controller over it, which then "appears" as the popover view
    // does; false when the tree could not be written.
    bool open(const QList<CommandItem> &tree) {
        controller.reset();
        if (!PopoverFixture::open(tree))
            return false;
        auto recording = std::make_unique<RecordingRunTarget>(store());
        target = recording.get();
        controller = std::make_unique<PopoverController>(state(), std::move(recording));
        controller->reactions().handleAppear();
        return true;
    }

    // The name of the command with `id` anywhere in the tree; "?" for an id the tree does not hold.
    QString nameOf(const std::optional<QUuid> &id) const {
        if (!id)
            return {};
        const std::optional<LocatedCommand> found = store().resolveCommand(*id);
        return found ? found->item.name : QStringLiteral("?");
    }

    // "single Build", "chain Serve {env=prod}": the runs handed to the store once the event loop has run.
    QStringList runs() const {
        QCoreApplication::processEvents();
        QStringList list;
        for (const RecordingRunTarget::Call &call : target->calls) {
            QString text = rawValue(call.kind) + QLatin1Char(' ') + call.name;
            QStringList values;
            for (auto it = call.values.cbegin(); it != call.values.cend(); ++it)
                values.append(it.key() + QLatin1Char('=') + it.value());
            values.sort();
            if (!values.isEmpty())
                text += QStringLiteral(" {") + values.join(QLatin1Char(',')) + QLatin1Char('}');
            list.append(text);
        }
        return list;
    }

    // The open questions, in the order of their panels: "delete Build, confirm Deploy, prompt Greet,
    // chain Serve"; a kind other than single is named after the command.
    QString pending() const {
        QStringList parts;
        if (const auto id = state().pendingDeleteID())
            parts.append(QStringLiteral("delete ") + nameOf(id));
        if (const auto confirm = state().pendingConfirmRun())
            parts.append(QStringLiteral("confirm ") + nameOf(confirm->commandID) + kindSuffix(confirm->kind));
        if (const auto prompt = state().pendingVariablePrompt())
            parts.append(QStringLiteral("prompt ") + nameOf(prompt->commandID) + kindSuffix(prompt->kind));
        if (const auto id = state().pendingChainChoiceID())
            parts.append(QStringLiteral("chain ") + nameOf(id));
        return parts.join(QStringLiteral(", "));
    }

    // The names along the navigation path, "" at the top level.
    QString where() const { return namesAlong(store().navigationPath()); }

    // The names along `path`, "/"-separated.
    QString namesAlong(const QList<QUuid> &path) const {
        return StoreFixture::names(store().itemsAlong(path)).join(QLatin1Char('/'));
    }

private:
    static QString kindSuffix(CommandRunKind kind) {
        return kind == CommandRunKind::single ? QString() : QLatin1Char(' ') + rawValue(kind);
    }
};
