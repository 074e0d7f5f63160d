#pragma once

#include "core/model/CommandItem.h"
#include "core/model/CommandRunKind.h"
#include "ui/popover/state/PopoverState.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

class PopoverState;

// The widget-free rules of the questions shown under a row: their texts, when a prompt may run, and what a
// confirmed deletion does to the selection.
namespace InlinePanelRules {

// Every named input holds more than white space; a prompt without names counts as filled.
bool allFilled(const PendingVariablePrompt &prompt, const QHash<QString, QString> &inputs);

QString deleteMessage(const CommandItem &item);
QString confirmRunTitle(const CommandItem &item, CommandRunKind kind);

// Deletes the command and moves the selection off it: to the visible row after it, else before it. A
// selection of another row that is still visible stays.
void confirmDelete(PopoverState &state, const CommandItem &item, const QList<QUuid> &parentPath);

} // namespace InlinePanelRules
