#pragma once

class QWidget;

// The frame of a question about the browsed folder itself, under the breadcrumbs: 8 from the sides and
// 8 above the next section.
namespace FolderPanel {

// A 44-high row on the panel fill with a hairline outline, around `content`.
QWidget *confirmation(QWidget *content, QWidget *parent);
// The variable prompt brings its own frame; this only places it.
QWidget *variablePrompt(QWidget *content, QWidget *parent);

} // namespace FolderPanel
