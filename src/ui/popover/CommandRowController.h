#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class CommandStore;
class PopoverController;
class PopoverState;

// What one command row shows and what its hover, click and buttons do, without widgets. The row widget
// asks it on every redraw and forwards its input here.
class CommandRowController {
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

    // The popover's controller must outlive this one; runs go to its run flow.
    explicit CommandRowController(PopoverController &popover);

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

    // Hover counts only for real pointer movement; the row widget decides that before calling.
    void rowHovered(const CommandItem &item, bool isHovering, qsizetype visibleCount);
    void rowTapped(const CommandItem &item);
    // The pointer is over the row of `id` (none: over no row) without having moved onto it, as when content
    // moved beneath it: it hovers the row, which shows its buttons, but selects nothing.
    void pointerOver(const std::optional<QUuid> &id);

    void browse(const CommandItem &item);
    void moveUp(const CommandItem &item);
    void moveDown(const CommandItem &item);
    void edit(const CommandItem &item);
    void toggleDeletion(const CommandItem &item);

private:
    CommandStore &store() const;
    const QList<QUuid> &parentPath() const;

    PopoverController &m_popover;
    PopoverState &m_state;
};
