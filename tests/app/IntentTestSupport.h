#pragma once

// What the tests of the automation side share: a delegate that only notes the requests it gets, and a
// short way to write a command tree.

#include "app/ExternalRequestSink.h"
#include "core/model/CommandItem.h"

#include <QList>
#include <QString>

namespace IntentTestSupport {

class RecordingSink final : public ExternalRequestSink {
public:
    QList<ExternalRunRequest> requests;
    void handleExternalRequest(const ExternalRunRequest &request) override { requests.append(request); }
};

inline CommandItem command(const QString &name, const QString &text,
                           const QList<CommandItem> &children = {}) {
    CommandItem item;
    item.name = name;
    item.command = text;
    item.subcommands = children;
    return item;
}

} // namespace IntentTestSupport
