#include "core/storage/StorageFormat.h"

#include "core/model/CommandItemDecoding.h"
#include "core/storage/StorageQuickReader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>

#include <simdjson.h>

#include <future>
#include <optional>

namespace {

namespace dom = simdjson::dom;

// The parsed document as the item rules ask it. A cell that the object lacks is an element that is not
// `present`.
struct FastJson {
    struct Value {
        Value() = default;
        Value(dom::element element) : element(element), present(true) {}
        dom::element element;
        bool present = false;
    };
    using Array = dom::array;

    static bool isAbsent(const Value &value) { return !value.present || value.element.is_null(); }
    static bool isString(const Value &value) { return value.present && value.element.is_string(); }
    static std::string_view utf8(const Value &value) { return value.element.get_string().value_unsafe(); }
    static QString text(const Value &value) {
        const std::string_view bytes = utf8(value);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    static QUtf8StringView raw(const Value &value) {
        const std::string_view bytes = utf8(value);
        return QUtf8StringView(bytes.data(), qsizetype(bytes.size()));
    }
    static std::optional<QUuid> uuid(const Value &value) {
        return CommandItemDecoding::uuidFromText(utf8(value));
    }
    static bool isBool(const Value &value) { return value.present && value.element.is_bool(); }
    static bool boolean(const Value &value) { return value.element.get_bool().value_unsafe(); }
    static bool isArray(const Value &value) { return value.present && value.element.is_array(); }
    static dom::array array(const Value &value) { return value.element.get_array().value_unsafe(); }
    static qsizetype size(const dom::array &array) { return qsizetype(array.size()); }
    static bool isObject(const Value &value) { return value.present && value.element.is_object(); }

    // One pass over the members; of a key given twice the last counts, as with Qt's reader.
    static std::array<Value, CommandItemDecoding::keyCount> fields(const Value &value) {
        std::array<Value, CommandItemDecoding::keyCount> cells;
        const dom::object object = value.element.get_object().value_unsafe();
        for (const dom::key_value_pair member : object) {
            if (const auto key = CommandItemDecoding::keyNamed(member.key))
                cells[std::size_t(*key)] = Value(member.value);
        }
        return cells;
    }
};

std::expected<QList<CommandItem>, StorageError>
itemsOrError(std::expected<QList<CommandItem>, QString> items) {
    if (!items)
        return std::unexpected(StorageError{items.error()});
    return std::move(*items);
}

// Qt's reader decides what the fast one refuses. The two agree on every valid file, but Qt's is more
// lenient (raw control characters, a byte-order mark, unpaired surrogate escapes) and its messages are the
// ones the user has always been shown for a file that is not JSON.
std::expected<QList<CommandItem>, StorageError> decodeWithQt(const QByteArray &bytes) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(StorageError{
            QStringLiteral("%1 (offset %2)").arg(parseError.errorString()).arg(parseError.offset)});
    if (!document.isArray())
        return std::unexpected(StorageError{QStringLiteral("Expected a JSON array of commands.")});
    return itemsOrError(commandItemsFromJson(document.array()));
}

} // namespace

namespace StorageFormat {

std::expected<QList<CommandItem>, StorageError> decode(const QByteArray &bytes) {
    if (auto items = StorageQuickReader::items(bytes))
        return std::move(*items);
    std::expected<QList<CommandItem>, StorageError> result;
    {
        // The parser's buffers are as large as the file: they live only for this decoding.
        dom::parser parser;
        dom::element root;
        const std::size_t size = std::size_t(bytes.size());
        const bool padded = std::size_t(bytes.capacity()) >= size + simdjson::SIMDJSON_PADDING;
        if (parser.parse(bytes.constData(), size, !padded).get(root) != simdjson::SUCCESS || !root.is_array())
            return decodeWithQt(bytes);
        auto items = CommandItemDecoding::Decoder<FastJson>::items(root.get_array().value_unsafe());
        if (items)
            result = std::move(*items);
        else
            result = std::unexpected(StorageError{items.error().text()});
    }
    return result;
}

std::expected<QByteArray, StorageError> readBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(StorageError{file.errorString()});
    // Room for the fast reader's padding, so that it can parse the bytes where they are.
    QByteArray bytes;
    bytes.reserve(qsizetype(file.size()) + qsizetype(simdjson::SIMDJSON_PADDING));
    bytes.resize(qsizetype(file.size()));
    const qint64 read = file.read(bytes.data(), bytes.size());
    if (read < 0)
        return std::unexpected(StorageError{file.errorString()});
    bytes.resize(read);
    // A file that grew meanwhile, or one whose size the system does not know in advance.
    const QByteArray rest = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(StorageError{file.errorString()});
    bytes.append(rest);
    return bytes;
}

namespace {

using Items = std::expected<QList<CommandItem>, StorageError>;

struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> stampOf(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified()};
}

struct Prefetch {
    QString path;
    FileStamp stamp;
    std::future<Items> items;
};

std::optional<Prefetch> &pendingPrefetch() {
    static std::optional<Prefetch> pending;
    return pending;
}

Items readFileNow(const QString &path);

std::optional<Items> takePrefetched(const QString &path) {
    std::optional<Prefetch> &pending = pendingPrefetch();
    if (!pending || pending->path != path)
        return std::nullopt;
    Prefetch prefetch = std::move(*pending);
    pending.reset();
    Items items = prefetch.items.get();
    if (stampOf(path) != prefetch.stamp)
        return std::nullopt;
    return items;
}

} // namespace

void prefetchFile(const QString &path) {
    // Qt takes the first thread that uses its objects for the application's main thread. The reading
    // thread opens the file before the application object exists; had it come first, the application
    // would be made on a thread Qt does not take for the main one, and its windows could stay undrawn.
    (void)QThread::currentThread();
    const std::optional<FileStamp> stamp = stampOf(path);
    if (!stamp)
        return;
    pendingPrefetch() = Prefetch{path, *stamp, std::async(std::launch::async, readFileNow, path)};
}

std::expected<QList<CommandItem>, StorageError> readFile(const QString &path) {
    if (auto prefetched = takePrefetched(path))
        return std::move(*prefetched);
    return readFileNow(path);
}

namespace {

Items readFileNow(const QString &path) {
    const auto bytes = readBytes(path);
    if (!bytes)
        return std::unexpected(bytes.error());
    if (bytes->isEmpty())
        return QList<CommandItem>{};
    return decode(*bytes);
}

} // namespace

} // namespace StorageFormat
