#pragma once

#include "core/model/CommandItem.h"

#include <QByteArray>
#include <QList>

// Small storage files and trees that the storage tests share.
namespace StorageFixtures {

// A chain of folders, each the only child of the one before.
inline QList<CommandItem> deepChain(int depth) {
    CommandItem item;
    item.name = QStringLiteral("level %1 / deepest").arg(depth);
    for (int level = depth - 1; level >= 0; --level) {
        CommandItem parent;
        parent.name = QStringLiteral("level %1").arg(level);
        parent.command = QStringLiteral("cd /srv/%1").arg(level);
        parent.subcommands = {item};
        item = parent;
    }
    return {item};
}

inline const QByteArray head =
    R"({"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "a", "command": "b")";

// Room for the quick reader behind the bytes, as a file read from the disk has it.
inline QByteArray withRoomBehind(const QByteArray &text) {
    QByteArray roomy;
    roomy.reserve(text.size() + 256);
    roomy.append(text);
    return roomy;
}

} // namespace StorageFixtures
