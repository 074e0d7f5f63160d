#pragma once

#include <QWidget>

class CommandStore;
class QListWidget;

// The popover's content until the full popover view exists: the names of the top-level commands, kept
// in step with the store.
class PlainPopoverView : public QWidget {
    Q_OBJECT

public:
    static constexpr int preferredWidth = 420;
    static constexpr int preferredHeight = 480;

    // The store must outlive the view.
    explicit PlainPopoverView(CommandStore &store, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {preferredWidth, preferredHeight}; }

private:
    void reload();

    CommandStore &m_store;
    QListWidget *m_list;
};
