#pragma once

// What the list keeps, so that a key, a scroll or a search costs what changes on screen and no more:
// - Rows handed over by place: the row widgets are known by command id. A row whose command leaves the rows
//   near the viewport shows the command that arrives at its own place in the list, so its place, key label
//   and highlight mostly stay; left-over leaving rows go to the other arriving commands. A row is put aside
//   only when no arriving command takes it.
// - The spare rows: at most four rows put aside, hidden and nameless, taken before a new row is built; a
//   fifth is deleted. They follow scale and language changes while they wait.
// - The overscan: `overscanRows` rows are built beyond each edge of the viewport of a list that scrolls, so
//   a small scroll shows rows that are ready. A row with an open panel stays built wherever it is, so the
//   panel keeps what was typed into it, until its command or its panel goes.
// - The line pictures: each line of a row keeps the picture it shows until its text, size, font, colour or
//   pixel ratio changes, and `TextLines` keeps the lines of the process (a few screens of rows, the least
//   recently shown dropped first), so a line shown a moment ago comes back as it was. The rounded shapes of
//   a row (`RoundedTile`) are drawn once for the process and copied.
// - The model's kept index: `CommandListModel` keeps the longest list it showed lately whose index of rows
//   by id it had built (the level a search narrows) beside the shorter one it shows, and takes both back
//   when the same level comes again (the search cleared); it drops them once a list as long takes their
//   place, and builds the index of a new list only when a row is first looked up.
// A change of the tree, the level or the search replaces what it changes and keeps the rest. A change of
// scale, language or palette keeps all of it: the rows and the spare rows follow it in place, and only the
// open panels are made anew for a new scale or language.

#include "ui/popover/list/CommandRow.h"
#include "ui/popover/state/PopoverListMetrics.h"
#include "ui/popover/state/PopoverState.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantAnimation>

#include <functional>
#include <vector>

class CommandListModel;

// The rows of the current level, in a plain stack for a few and scrolling beyond. Only the rows near the
// viewport exist as widgets; they are known by command id, so hover, panels and scroll position survive
// every change of the model. A keyboard selection is scrolled into view by the least amount; a selection
// made by hovering is not, so the list never moves under the pointer.
class CommandListView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // The inline panel shown under a row; null for none. The view owns what it returns.
    using PanelFactory = std::function<QWidget *(const CommandItem &, InlinePanel, QWidget *parent)>;

    static constexpr int scrollMilliseconds = 120;
    // Rows built beyond each edge of the viewport, so a small scroll shows rows that are ready.
    static constexpr int overscanRows = 1;

    // The state and the model must outlive the view.
    CommandListView(PopoverState &state, CommandListModel &model, const CommandRow::Context &rowContext,
                    QWidget *parent = nullptr);

    void setPanelFactory(PanelFactory factory);
    // Beyond the plain stack's rows, or when a small screen leaves the list less room than its rows take.
    bool scrolls() const;
    UIScale scale() const { return m_scale; }
    void setScale(UIScale scale);

    // The rows that exist now, in list order.
    QList<CommandRow *> rows() const;
    CommandRow *rowFor(const QUuid &id) const;
    QWidget *panelFor(const QUuid &id) const;
    // The height of all entries with the padding around them.
    int contentHeight() const;
    // Where the entry of a row starts and ends in content coordinates.
    std::pair<int, int> entrySpan(qsizetype row) const;
    bool isScrollAnimating() const { return m_scroll.state() == QAbstractAnimation::Running; }

    // Each row reads the state and the store again.
    void refreshRows();
    void retranslate();
    // The questions open under rows take their colours from the palette now in force; rows draw with it.
    void retint();
    void scrollToSelection(const std::optional<QUuid> &selection);
    // The row under the pointer is the hovered one, wherever the rows moved beneath a pointer that rests.
    void followPointer();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        CommandRow *row = nullptr;
        QPointer<QWidget> panel;
        InlinePanel panelKind = InlinePanel::none;
    };

    int rowHeightPixels() const;
    int panelHeight(const QUuid &id, InlinePanel kind) const;
    InlinePanel shownPanel(const QUuid &id) const;
    // Lets the next layout make the open panels anew.
    void dropPanels();
    // The offsets of every entry, after a change of the rows, the panels or the scale.
    void relayout();
    // After the rows changed: when the selection is another row, or stands elsewhere in the list, than at
    // the last layout, the whole selected entry comes into view at once.
    void relayoutRows();
    void revealSelection();
    // After the list's size or scale changed: the selected entry, when it no longer shows whole, comes
    // into view by the least amount, before a key can act on a row the user cannot see.
    void keepSelectionInView();
    // Where the list scrolls from `current` to show the whole entry of `row`, moving the least.
    int scrollTarget(int row, int current) const;
    // Builds, reuses and places the rows that are near the viewport.
    void placeEntries();
    // Gives each wanted command without a row one, the row that left its place first, and puts the rest
    // aside; returns the commands given a row.
    QSet<QUuid> handOverRows(const QHash<QUuid, qsizetype> &wanted);
    void putAside(CommandRow *row);
    // Whether the pointer stands over the rows as the widgets lie now. Qt's own flags change only when the
    // pointer crosses an edge, not when the widgets move beneath it.
    bool pointerOverRows() const;
    // Once a move around the list is done: a banner that comes above it moves its section, a window placed
    // anew moves everything, and the rows under a pointer at rest change without any move of the pointer.
    void followPointerLater();
    void watchAncestors();
    void logRow(const char *what, const std::optional<QUuid> &id) const;
    void logViewport();

    PopoverState &m_state;
    CommandListModel &m_model;
    CommandRow::Context m_rowContext;
    PanelFactory m_panelFactory;
    UIScale m_scale = UIScale::comfortable;
    qsizetype m_entryCount = 0;
    // The top of each entry in content coordinates, and the content's end after the last one.
    std::vector<int> m_offsets;
    QHash<QUuid, int> m_panelHeights;
    // The control that had the keyboard in a panel made anew, by its row and its name, until the panel is.
    std::pair<QUuid, QString> m_panelFocus;
    QHash<QUuid, Entry> m_entries;
    QList<CommandRow *> m_spareRows;
    QVariantAnimation m_scroll;
    // The selection and its place in the list as last laid out or scrolled to.
    std::pair<std::optional<QUuid>, int> m_placedSelection{std::nullopt, -1};
    // The widgets from the list's parent up to its window.
    QList<QPointer<QWidget>> m_watchedAncestors;
    bool m_followPending = false;
    QRect m_loggedViewport;
};
