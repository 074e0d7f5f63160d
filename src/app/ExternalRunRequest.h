#pragma once

#include "core/model/CommandRunKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>
#include <variant>

class QUrl;

// A request from outside the popover, from a "zorvane" link or from the desktop's automation interface.
// One handler executes both kinds alike; the source only decides whether a link needs confirmation.
struct ExternalRunRequest {
    enum class Source { link = 0, shortcuts = 1 };

    // Command names from the top level down, resolved level by level.
    struct NamePath {
        QStringList names;
        friend bool operator==(const NamePath &, const NamePath &) = default;
    };
    // A command anywhere in the tree.
    struct Id {
        QUuid id;
        friend bool operator==(const Id &, const Id &) = default;
    };
    using Selector = std::variant<NamePath, Id>;

    // Show the popover at the top level, with the search field filled when a text is given.
    struct Open {
        std::optional<QString> search;
        friend bool operator==(const Open &, const Open &) = default;
    };
    struct Run {
        Selector selector;
        CommandRunKind kind = CommandRunKind::single;
        QHash<QString, QString> variables;
        friend bool operator==(const Run &, const Run &) = default;
    };
    using Action = std::variant<Open, Run>;

    Action action;
    Source source = Source::link;

    friend bool operator==(const ExternalRunRequest &, const ExternalRunRequest &) = default;

    // One query item as the link writes it, percent-decoded: an item without "=" has no value, one with
    // "=" and nothing behind it has the empty value.
    using QueryItem = std::pair<QString, std::optional<QString>>;

    // The request a "zorvane" link stands for, with the source `link`; nothing for any link that does not
    // fit the grammar. Never reports why: a bad link is simply ignored.
    static std::optional<ExternalRunRequest> fromUrl(const QUrl &url);

    // The value of the first item whose lower-cased name equals `lowerKey`; absent when there is no such
    // item or that first item has no value.
    static std::optional<QString> queryValue(const QString &lowerKey, const QList<QueryItem> &items);
    // A flag set by "key", "key=", "key=1", "key=true" or "key=yes" (value in any case); only the first
    // item of that name counts.
    static bool queryFlag(const QString &lowerKey, const QList<QueryItem> &items);
    // Query names that never become template variables, compared lower-cased.
    static const QStringList &reservedQueryKeys();
};
