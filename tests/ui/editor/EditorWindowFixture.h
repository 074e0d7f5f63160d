#pragma once

#include "EditorFixture.h"
#include "ui/editor/CommandEditorView.h"

#include <QtTest>

#include <memory>
#include <optional>

// The editor window on an EditorFixture whose store holds one command, for tests that drive the window by
// object name. A test class derives from it and calls openWindow() and closeWindow() from init() and
// cleanup().
class EditorWindowFixture {
protected:
    void openWindow() {
        m_fixture = std::make_unique<EditorFixture>();
        QVERIFY(m_fixture->open({StoreFixture::item("First")}, false));
        m_view = std::make_unique<CommandEditorView>(m_fixture->store(), nullptr, m_fixture->services());
    }

    void closeWindow() {
        m_view.reset();
        m_fixture.reset();
    }

    template <typename T> T *find(const QString &name) const {
        T *found = m_view->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }

    // Opens the window on a new session at the top level, or on editing `item` there.
    void show(const std::optional<CommandItem> &item = std::nullopt) {
        if (item)
            m_fixture->store().beginEditing(*item, {});
        else
            m_fixture->store().beginAddingCommand({});
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->activateWindow();
    }

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<CommandEditorView> m_view;
};
