#pragma once

#include "core/model/CommandItem.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The storage file's common case, read in one pass without building a document first: a valid file of
// well-formed items. Anything else (a file that is not JSON, an item that breaks a rule, bytes without the
// reader's padding behind them) gives no answer, and the caller reads the file the thorough way, which
// reaches the same tree for every file this reader accepts and says precisely what is wrong with the others.
namespace StorageQuickReader {

std::optional<QList<CommandItem>> items(const QByteArray &bytes);

} // namespace StorageQuickReader
