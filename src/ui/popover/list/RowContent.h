#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class CommandStore;
class PopoverState;

// What a command row of the list shows: its marks, badges, hover buttons, symbols and lines, read from the
// popover's state and store without widgets. One serves every row of a list, which asks it on every redraw.
class RowContent {
public:
    // What the row is in at the moment.
    struct Flags {
        bool hovered = false;
        bool highlighted = false;
        bool dropTarget = false;
        bool running = false;
        bool succeeded = false;
        friend bool operator==(const Flags &, const Flags &) = default;
    };

    // The badges, left to right; each present only when the row shows it.
    struct Badges {
        bool confirmation = false;
        std::optional<qsizetype> variableCount;
        std::optional<qsizetype> subcommandCount;
        QString terminalName;
        // The symbol of the mode the run will really use, and that mode's name as its help text.
        std::optional<QString> modeSymbol;
        QString modeHelp;
        // The shortcut that runs the row at this position.
        std::optional<QString> keycap;
        friend bool operator==(const Badges &, const Badges &) = default;
    };

    // Which hover buttons exist; edit and delete always do.
    struct Buttons {
        bool browse = false;
        bool moveUp = false;
        bool moveDown = false;
        friend bool operator==(const Buttons &, const Buttons &) = default;
    };

    static constexpr qsizetype keycapRowLimit = 9;

    // The state must outlive this.
    explicit RowContent(const PopoverState &state);

    // The symbol a command shows without an icon of its own.
    static QString defaultSymbol(TargetTerminal terminal);
    static QString modeSymbol(ExecutionMode mode);
    // "Ctrl+1" for the first row, as the desktop writes the shortcut.
    static QString keycapText(qsizetype index);

    // The command's icon, else its terminal's symbol.
    static QString statusSymbol(const CommandItem &item);
    // The command text on one line.
    static QString commandLine(const CommandItem &item);

    Flags flags(const CommandItem &item) const;
    Badges badges(const CommandItem &item, qsizetype index) const;
    Buttons buttons(const CommandItem &item) const;
    QString directoryLine(const CommandItem &item) const;

private:
    CommandStore &store() const;
    const QList<QUuid> &parentPath() const;

    const PopoverState &m_state;
};
