#pragma once

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class CommandStore;
class ExternalRequestSink;

// The desktop's automation side of Zorvane (the session-bus interface and the command-line flags that call
// it): commands offered as entities, and two actions that end in the same request handler as links, with
// the source `shortcuts`. Main thread only.

// One command of the tree as automation sees and keeps it.
struct ZorvaneCommandEntity {
    QUuid id;
    // The names from the top level down to the command itself, joined with " / ".
    QString pathName;
    QString command;

    friend bool operator==(const ZorvaneCommandEntity &, const ZorvaneCommandEntity &) = default;
};
using ZorvaneCommandEntities = QList<ZorvaneCommandEntity>;

// Where the intents reach the application. Either may answer null: no store means no entities, no
// delegate means an action does nothing.
struct IntentEnvironment {
    std::function<CommandStore *()> store;
    std::function<ExternalRequestSink *()> delegate;

    // The live store and application delegate, through their process-wide weak references.
    static IntentEnvironment live();
};

// The commands of the tree, folders included; keeps no state of its own.
class ZorvaneCommandQuery {
public:
    explicit ZorvaneCommandQuery(IntentEnvironment environment = IntentEnvironment::live());

    // Every command in tree order, a folder before its sub-commands.
    ZorvaneCommandEntities allEntities() const;
    // The commands whose id is among `ids`, in tree order, each once.
    ZorvaneCommandEntities entities(const QList<QUuid> &ids) const;
    // The commands whose path name or command contains `text`, ignoring case, in tree order.
    ZorvaneCommandEntities entities(const QString &matching) const;
    ZorvaneCommandEntities suggestedEntities() const { return allEntities(); }

private:
    IntentEnvironment m_environment;
};

// Runs one command, alone or with its chain. Does not wait for the run.
struct RunZorvaneCommandIntent {
    ZorvaneCommandEntity command;
    bool runFullChain = false;

    void perform(const IntentEnvironment &environment = IntentEnvironment::live()) const;
};

// Shows the popover, with the search field filled when a text is given (passed on untrimmed).
struct OpenZorvaneIntent {
    std::optional<QString> search;

    void perform(const IntentEnvironment &environment = IntentEnvironment::live()) const;
};
