#pragma once

#include "core/l10n/L10n.h"
#include "core/store/StoreFixture.h"
#include "ui/editor/CommandEditorModel.h"

#include <QSet>

#include <memory>

// A store on a private file and an editor model on it whose surroundings a test sets: which terminals are
// installed, whether the process is trusted, what the folder dialog answers, and a record of closings.
struct EditorFixture {
    StoreFixture::StoreOnFile storage;
    std::unique_ptr<CommandEditorModel> model;
    // Every terminal but the ones listed here is installed.
    QSet<TargetTerminal> missingTerminals;
    bool trusted = true;
    std::optional<QString> folderAnswer;
    QString folderAskedFrom;
    // One entry per closing: whether the popover was to reopen.
    QList<bool> closings;
    int accessibilityRequests = 0;

    CommandStore &store() const { return *storage.store; }

    CommandEditorServices services() {
        CommandEditorServices services;
        services.isInstalled = [this](TargetTerminal terminal) {
            return !missingTerminals.contains(terminal);
        };
        services.preferredDefault = [] { return TargetTerminal::terminalApp; };
        services.isAccessibilityTrusted = [this] { return trusted; };
        services.requestAccessibility = [this] { ++accessibilityRequests; };
        services.chooseFolder = [this](const QString &start) {
            folderAskedFrom = start;
            return folderAnswer;
        };
        services.closeWindow = [this](bool reopen) { closings.append(reopen); };
        return services;
    }

    // Opens the store on `tree`; with `withModel`, a model on it as well (a window makes its own).
    bool open(const QList<CommandItem> &tree, bool withModel = true) {
        L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
        if (!storage.open(tree))
            return false;
        if (withModel)
            model = std::make_unique<CommandEditorModel>(*storage.store, services());
        return true;
    }

    // The item at a path of ids, as the tree holds it now.
    CommandItem at(const QList<QUuid> &path) const { return store().item(path).value_or(CommandItem{}); }
};

// A command with the given terminal and mode, for trees that need one.
inline CommandItem commandIn(const QString &name, TargetTerminal terminal,
                             ExecutionMode mode = ExecutionMode::newTab,
                             const QList<CommandItem> &children = {}) {
    CommandItem item = StoreFixture::item(name, {}, children);
    item.targetTerminal = terminal;
    item.executionMode = mode;
    return item;
}
