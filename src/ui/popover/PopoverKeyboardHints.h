#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QString>

#include <optional>

// The key hints in the popover's footer: what Return, Ctrl+Return and Right do for the selected row.
namespace PopoverKeyboardHints {

struct Hint {
    // Shown in a key cap, as the platform writes the key.
    QString key;
    // Already translated.
    QString label;

    friend bool operator==(const Hint &, const Hint &) = default;
};

// The key texts, written once so every place that names these keys writes them alike.
QString runChainKey();
QString openSubcommandsKey();
QString runKey();

// At most two hints, the run hint last. None while a question (deletion, confirmation, values) is open, or
// without a selected row among the visible rows (`selectedVisibleRow` absent).
QList<Hint> hints(bool questionOpen, const std::optional<CommandItem> &selectedVisibleRow, bool insideFolder,
                  bool searchEmpty);

} // namespace PopoverKeyboardHints
