#include "ui/popover/list/RowDrop.h"

namespace RowDrop {

namespace {

// Exactly the 36-character form, in either letter case; braces and other spellings QUuid also reads are not
// a payload this application writes.
std::optional<QUuid> parseId(const QString &text) {
    if (text.size() != 36)
        return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    if (id.isNull())
        return std::nullopt;
    return id;
}

} // namespace

QString payload(const CommandItem &item) {
    return uuidText(item.id);
}

Decision decide(const QStringList &droppedTexts, const QUuid &targetID, bool searchEmpty) {
    if (!searchEmpty || droppedTexts.isEmpty())
        return {};
    const std::optional<QUuid> dragged = parseId(droppedTexts.first());
    if (!dragged)
        return {};
    if (*dragged == targetID)
        return {Decision::Kind::acceptUnchanged, *dragged};
    return {Decision::Kind::move, *dragged};
}

std::optional<QUuid> dropTargetAfter(bool isTargeted, const QUuid &rowID, const std::optional<QUuid> &current,
                                     bool searchEmpty) {
    if (searchEmpty && isTargeted)
        return rowID;
    if (current == rowID)
        return std::nullopt;
    return current;
}

} // namespace RowDrop
