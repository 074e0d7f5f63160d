#pragma once

class QHBoxLayout;
class QWidget;

// A row of widgets over the whole of `owner`, without margins: the popover's bars and the editor's small
// rows are all laid out this way.
QHBoxLayout *bareRow(QWidget *owner, int spacing);
