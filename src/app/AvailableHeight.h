#pragma once

#include <QVariant>
#include <QWidget>

#include <optional>

// The height a window lets its content take on the screen it shows on. The window sets it on the content
// as a dynamic property, which the content sees as a QEvent::DynamicPropertyChange, so a content that can
// give up height (a list that scrolls) does so rather than reach past the screen. Absent until the window
// knows its screen.
namespace AvailableHeight {

inline constexpr char propertyName[] = "availableHeight";

inline void set(QWidget *content, int height) {
    content->setProperty(propertyName, height);
}

inline std::optional<int> of(const QWidget *content) {
    const QVariant value = content->property(propertyName);
    return value.isValid() ? std::optional(value.toInt()) : std::nullopt;
}

} // namespace AvailableHeight
