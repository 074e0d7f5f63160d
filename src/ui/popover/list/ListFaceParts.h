#pragma once

#include <QString>

class QLabel;
class QWidget;

// What the list region's faces without rows share: the empty level and a search without hits.
namespace ListFaceParts {

// Above and below the face's content.
inline constexpr int outerPadding = 32;

// A plain text label, centred and wrapped, named `objectName`.
QLabel *centredLabel(const QString &objectName, QWidget *parent);
// The label's text in the secondary colour of its parent's palette, so a light or dark switch follows; called
// again on every change of palette.
void tintSecondary(QLabel *label);

} // namespace ListFaceParts
