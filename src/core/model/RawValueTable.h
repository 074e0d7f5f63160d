#pragma once

#include <QAnyStringView>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

// One table per enumeration, in case order, so that raw values and the picker order cannot drift apart.
// A table is an array of rows with at least a `value` and its `raw` text; rows may carry more (a language's
// native name). Conversion from a raw text is an exact, case-sensitive match.
namespace RawValues {

template <typename Enum> struct Row {
    Enum value;
    const char *raw;
};

template <typename Enum, std::size_t N> using Table = std::array<Row<Enum>, N>;

template <typename Rows> using EnumOf = std::remove_cvref_t<decltype(std::declval<Rows>()[0].value)>;

template <typename Rows> QList<EnumOf<Rows>> cases(const Rows &rows) {
    QList<EnumOf<Rows>> result;
    for (const auto &row : rows)
        result.append(row.value);
    return result;
}

template <typename Rows> QString raw(const Rows &rows, EnumOf<Rows> value) {
    for (const auto &row : rows) {
        if (row.value == value)
            return QString::fromLatin1(row.raw);
    }
    return {};
}

template <typename Rows> std::optional<EnumOf<Rows>> fromRaw(const Rows &rows, QAnyStringView text) {
    for (const auto &row : rows) {
        if (text == QLatin1StringView(row.raw))
            return row.value;
    }
    return std::nullopt;
}

} // namespace RawValues
