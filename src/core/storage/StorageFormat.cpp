#include "core/storage/StorageFormat.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace StorageFormat {

QByteArray encode(const QList<CommandItem> &items) {
    // QJsonObject keeps its keys sorted, so only the slash escape is left to add. A "/" can only occur
    // inside a string in the serialised text, which makes a plain replacement exact.
    QByteArray text = QJsonDocument(commandItemsToJson(items)).toJson(QJsonDocument::Indented);
    text.replace("/", "\\/");
    return text;
}

std::expected<QList<CommandItem>, StorageError> decode(const QByteArray &bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(StorageError{
            QStringLiteral("%1 (offset %2)").arg(parseError.errorString()).arg(parseError.offset)});
    if (!document.isArray())
        return std::unexpected(StorageError{QStringLiteral("Expected a JSON array of commands.")});
    auto items = commandItemsFromJson(document.array());
    if (!items)
        return std::unexpected(StorageError{items.error()});
    return *items;
}

std::expected<QByteArray, StorageError> readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(StorageError{file.errorString()});
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(StorageError{file.errorString()});
    return bytes;
}

std::expected<QList<CommandItem>, StorageError> readFile(const QString &path) {
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (bytes->isEmpty())
        return QList<CommandItem>{};
    return decode(*bytes);
}

} // namespace StorageFormat
