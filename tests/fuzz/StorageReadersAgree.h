#pragma once

#include "core/l10n/L10n.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageQuickReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <optional>

// The storage file's two readers on the same bytes: the quick reader may give no answer, but an answer it
// gives is the thorough reader's tree, and the file's reading as a whole is always the thorough reader's.
namespace StorageReadersAgree {

// Qt's reader with the item rules, written out here rather than taken from the reading under test.
inline std::expected<QList<CommandItem>, QString> thoroughReading(const QByteArray &bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(L10n::format("error.json.at_offset", parseError.errorString(),
                                            QString::number(parseError.offset)));
    if (!document.isArray())
        return std::unexpected(QStringLiteral("Expected a JSON array of commands."));
    return commandItemsFromJson(document.array());
}

// What differs, or nothing when the readers agree.
inline std::optional<QString> disagreement(const QByteArray &bytes) {
    const auto thorough = thoroughReading(bytes);
    const auto quick = StorageQuickReader::items(StorageQuickReader::PaddedBytes(bytes));
    if (quick && !thorough)
        return QStringLiteral("the quick reader answered where the thorough one says: ") + thorough.error();
    if (quick && *quick != *thorough)
        return QStringLiteral("the quick reader's tree differs from the thorough reader's");
    const auto read = StorageFormat::decode(bytes);
    if (read.has_value() != thorough.has_value())
        return QStringLiteral(
            "the file's reading answers where the thorough reader does not, or the reverse");
    if (read && *read != *thorough)
        return QStringLiteral("the file's reading gives another tree than the thorough reader");
    if (!read && read.error().description != thorough.error())
        return QStringLiteral("the file's reading says \"%1\" where the thorough reader says \"%2\"")
            .arg(read.error().description, thorough.error());
    return std::nullopt;
}

} // namespace StorageReadersAgree
