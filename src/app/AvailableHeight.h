#pragma once

#include <QVariant>
#include <QWidget>

#include <optional>

// The room a window lets its content take on the screen it shows on. The window sets it on the content as
// dynamic properties, which the content sees as a QEvent::DynamicPropertyChange, so a content that can give
// up height (a list that scrolls) or width does so rather than reach past the screen. Absent until the
// window knows its screen.
namespace AvailableRoom {

inline void set(QWidget *content, const char *name, int pixels) {
    content->setProperty(name, pixels);
}

inline std::optional<int> of(const QWidget *content, const char *name) {
    const QVariant value = content->property(name);
    return value.isValid() ? std::optional(value.toInt()) : std::nullopt;
}

} // namespace AvailableRoom

namespace AvailableHeight {

inline constexpr char propertyName[] = "availableHeight";

inline void set(QWidget *content, int height) {
    AvailableRoom::set(content, propertyName, height);
}

inline std::optional<int> of(const QWidget *content) {
    return AvailableRoom::of(content, propertyName);
}

} // namespace AvailableHeight

namespace AvailableWidth {

inline constexpr char propertyName[] = "availableWidth";

inline void set(QWidget *content, int width) {
    AvailableRoom::set(content, propertyName, width);
}

inline std::optional<int> of(const QWidget *content) {
    return AvailableRoom::of(content, propertyName);
}

} // namespace AvailableWidth
