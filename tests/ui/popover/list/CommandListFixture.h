#pragma once

#include "app/FolderChooser.h"
#include "app/WindowRouter.h"
#include "core/l10n/L10n.h"
#include "core/model/TerminalCatalogue.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/HoverButton.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/PopoverFixture.h"
#include "ui/popover/RecordingRunTarget.h"
#include "ui/popover/list/CommandListEmptyState.h"
#include "ui/popover/list/CommandListSection.h"
#include "ui/popover/list/CommandListView.h"
#include "ui/popover/list/NoSearchResults.h"
#include "ui/popover/list/RowAccessories.h"
#include "ui/popover/list/RowStatusView.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>

namespace CommandListTesting {

using namespace StoreFixture;

inline CommandItem configured(CommandItem item, TargetTerminal terminal,
                              ExecutionMode mode = ExecutionMode::newTab) {
    item.targetTerminal = terminal;
    item.executionMode = mode;
    return item;
}

// Moves the pointer over `widget` as the window system reports it: a move event at a global position.
inline void pointerMove(QWidget *widget, QPoint local, QPoint global) {
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace CommandListTesting

// The list region over a store on a private file, with runs recorded instead of started; the test classes
// of the rows and of the list derive from it.
class CommandListFixture : public QObject {
protected:
    // Opens the store on `tree` and builds the list region over it, shown at the popover's width.
    void open(const QList<CommandItem> &tree, int height = 480);
    CommandRow *row(const QString &name) const {
        return m_section->findChild<CommandRow *>(QStringLiteral("popover.row.") + name);
    }
    PopoverState &state() { return m_popover.state(); }
    CommandStore &store() { return m_popover.store(); }

    // Drops the list, the controller and the state, in that order.
    void cleanupList();

    PopoverFixture m_popover;
    // Owned by the controller.
    RecordingRunTarget *m_target = nullptr;
    std::unique_ptr<PopoverController> m_controller;
    std::unique_ptr<CommandListSection> m_section;
};

inline void CommandListFixture::open(const QList<CommandItem> &tree, int height) {
    cleanupList();
    QVERIFY(m_popover.open(tree));
    auto target = std::make_unique<RecordingRunTarget>(store());
    m_target = target.get();
    m_controller = std::make_unique<PopoverController>(state(), std::move(target));
    m_section = std::make_unique<CommandListSection>(*m_controller);
    m_section->resize(420, height);
    m_section->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_section.get()));
}

inline void CommandListFixture::cleanupList() {
    m_section.reset();
    m_controller.reset();
    m_target = nullptr;
    m_popover.popoverState.reset();
}
