#pragma once

#include <functional>

class QWidget;

// The frame of a question about the browsed folder itself, under the breadcrumbs: 8 from the sides and
// 8 above the next section. The question is made in its final place, never moved there afterwards: moving
// a widget to another parent takes the keyboard from it, and a prompt's field must keep it.
namespace FolderPanel {

using Content = std::function<QWidget *(QWidget *parent)>;

// A 44-high row on the panel fill with a hairline outline, around what `content` makes in it.
QWidget *confirmation(const Content &content, QWidget *parent);
// The variable prompt brings its own frame; this only places it.
QWidget *variablePrompt(const Content &content, QWidget *parent);

} // namespace FolderPanel
