#pragma once

#include "ui/common/Appearance.h"
#include "ui/popover/list/CommandListModel.h"
#include "ui/popover/list/CommandRow.h"
#include "ui/popover/list/RowActions.h"
#include "ui/popover/list/RowContent.h"
#include "ui/popover/state/PopoverState.h"

#include <functional>

#include <QWidget>

class CommandListEmptyState;
class CommandListView;
class NoSearchResults;
class PopoverOperations;
class PopoverState;
class QStackedLayout;

// The popover's central region: the rows of the current level, or the empty state of a level without
// commands, or the face of a search without hits. It follows the store and the popover state by itself, and
// the appearance its owner pushes.
class CommandListSection : public QWidget, public AppearanceFollower {
    Q_OBJECT

public:
    using Face = ListFace;

    // The popover's operations must outlive the section; runs go through them.
    explicit CommandListSection(PopoverOperations &popover, QWidget *parent = nullptr);
    ~CommandListSection() override;

    Face face() const { return m_face; }
    CommandListModel &model() { return m_model; }
    CommandListView *listView() const { return m_list; }
    CommandListEmptyState *emptyState() const { return m_emptyState; }
    NoSearchResults *noSearchResults() const { return m_noResults; }

    // The seams of the row's context menu, its drop outline and the panels under rows; each may be left
    // empty. Drops themselves go through the model's handler.
    void setContextMenuHandler(std::function<void(const CommandItem &, const QPoint &)> handler);
    void setDropTargetHandler(std::function<void(const CommandItem &, bool)> handler);
    void setPanelFactory(std::function<QWidget *(const CommandItem &, InlinePanel, QWidget *)> factory);

    // Reads the level and the search again.
    void reload();
    // The rows keep their commands and the list its scroll position; questions under rows are made again
    // for a new scale or language, with what was typed into them.
    void applyAppearance(const Appearance &appearance) override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The region wants another height: the face or the number of rows changed.
    void contentChanged();

private:
    void setScale(UIScale scale);

    PopoverState &m_state;
    RowContent m_rowContent;
    RowActions m_rowActions;
    std::function<void(const CommandItem &, const QPoint &)> m_contextMenuHandler;
    std::function<void(const CommandItem &, bool)> m_dropTargetHandler;
    PointerTracker m_pointer;
    CommandListModel m_model;
    Face m_face = Face::emptyLevel;
    QStackedLayout *m_faces;
    CommandListEmptyState *m_emptyState;
    NoSearchResults *m_noResults;
    CommandListView *m_list;
};
