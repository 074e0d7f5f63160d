/*
 * Builds a complete popover in a shown window, so that tests can work on the real widgets. open()
 * writes the tree to the file, makes the store from it, then the view and its window; the lookups
 * afterwards search the view's children by object name or by visibility. Text copied from a banner
 * lands in a string, and a job stop goes to the fixture's own registry.
 */
#pragma once

#include "PopoverFixture.h"
#include "app/PopoverWindow.h"
#include "core/runner/BackgroundJobs.h"
#include "support/ManualDelayScheduler.h"
#include "ui/popover/MenuBarPopoverView.h"

#include <QLabel>
#include <QtTest>

#include <memory>

// A popover view over a store on a private file, with a scheduler for the hints that the test drives and the
// outside world of the banners recorded.
struct ViewFixture {
    StoreFixture::StoreOnFile storage;
    BackgroundJobRegistry registry;
    PopoverKeyboardBridge bridge;
    std::shared_ptr<ManualDelayScheduler> clock = std::make_shared<ManualDelayScheduler>();
    QString clipboard;
    // Declared after the store, the registry and the bridge, so it is destroyed before them.
    std::unique_ptr<PopoverWindow> window;
    MenuBarPopoverView *view = nullptr;

    bool open(const QList<CommandItem> &tree) {
        if (!StoreFixture::writeTree(storage.file(), tree))
            return false;
        storage.store = std::make_unique<CommandStore>(std::make_unique<StorageService>(storage.file()),
                                                       nullptr, storage.defaults, registry);
        WindowEnvironment environment;
        environment.store = storage.store.get();
        environment.keyboardBridge = &bridge;
        MenuBarPopoverView::Options options;
        options.hintScheduler = clock;
        // Both callbacks hold this fixture's address, so it must stay in place for as long as the
        // view can call them.
        options.bannerServices.copyToClipboard = [this](const QString &text) { clipboard = text; };
        options.bannerServices.stopBackgroundJob = [this](const QUuid &id) { registry.cancel(id); };
        view = new MenuBarPopoverView(environment, std::move(options));
        window = std::make_unique<PopoverWindow>(view);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    CommandStore &store() const { return *storage.store; }

    template <typename T = QWidget> T *find(const QString &name) const { return view->findChild<T *>(name); }
    // Visibility is judged relative to the view, so a widget can count even while the window
    // itself is hidden; an unknown name gives false.
    bool shows(const QString &name) const {
        const QWidget *widget = find(name);
        return widget && widget->isVisibleTo(view);
    }
    QStringList labelTexts() const {
        QStringList texts;
        for (const QLabel *label : view->findChildren<QLabel *>())
            if (label->isVisibleTo(view))
                texts.append(label->text());
        return texts;
    }
};
