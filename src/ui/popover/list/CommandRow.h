#pragma once

#include "core/model/CommandItem.h"
#include "ui/common/RoundedTile.h"
#include "ui/popover/list/PointerTracker.h"
#include "ui/popover/list/RowContent.h"

#include <QLoggingCategory>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class ElidedLabel;
class QMimeData;

// Where rows and their buttons are drawn on the screen, and what is selected and hovered, at debug level,
// so that tests from outside can point at a row. Command names only: never a command text or a value.
Q_DECLARE_LOGGING_CATEGORY(rowLog)

class RowAccessories;
class RowActions;
class RowStatusView;
class SymbolView;

// One command of the popover's list: status, name, badges or hover buttons, command text and directory.
// It keeps no state: it draws what the list's row content says and forwards the pointer to its row actions.
class CommandRow : public QWidget {
    Q_OBJECT

public:
    struct Context {
        const RowContent *content = nullptr;
        RowActions *actions = nullptr;
        PointerTracker *pointer = nullptr;
        // How many rows the list shows at the moment.
        std::function<qsizetype()> visibleCount;
        // A secondary click at a global position; may be empty.
        std::function<void(const CommandItem &, const QPoint &)> contextMenu;
        // What a drag of the row carries; null or empty: the row cannot be dragged.
        std::function<QMimeData *(const CommandItem &)> dragData;
        // A drag carrying text entered (true) or left (false) the row; may be empty.
        std::function<void(const CommandItem &, bool)> dropTargetChanged;
        // Dropped data released over the row; true when taken. May be empty: nothing is taken.
        std::function<bool(const QMimeData *, const CommandItem &)> drop;
    };

    static constexpr qreal cornerRadius = 8;
    static constexpr int horizontalPadding = 8;

    CommandRow(const Context &context, QWidget *parent = nullptr);

    const CommandItem &item() const { return m_item; }
    qsizetype index() const { return m_index; }
    // Shows another command or position; rows are reused as the list scrolls.
    void setItem(const CommandItem &item, qsizetype index);
    // Reads the state and the store again.
    void refresh();
    void setScale(UIScale scale);
    void retranslate();
    // Logs where the row is on the screen, at debug level, when that changed since the last time.
    void logGeometry();

    const RowContent::Flags &flags() const { return m_flags; }
    RowStatusView *statusView() const { return m_status; }
    RowAccessories *accessories() const { return m_accessories; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void startDrag();
    // The pointer is over the row at a place on the screen: a new place is a real move onto it.
    void pointerAt(const QPointF &globalPosition);
    // Where the hover buttons are on the screen, while they show.
    void logButtons();

    Context m_context;
    CommandItem m_item;
    qsizetype m_index = -1;
    RowContent::Flags m_flags;
    bool m_pressed = false;
    // A real pointer move reached this row since it last showed another command or the pointer left.
    bool m_entered = false;
    QPoint m_pressPosition;
    QRect m_loggedGeometry;
    QString m_loggedName;
    RowStatusView *m_status;
    ElidedLabel *m_name;
    RowAccessories *m_accessories;
    ElidedLabel *m_command;
    SymbolView *m_folder;
    ElidedLabel *m_directory;
};
