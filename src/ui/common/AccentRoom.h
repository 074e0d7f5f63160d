#pragma once

class QFont;
class QLabel;

// Accents over capitals (Å, Ö, É, Й) reach above the ascent of some fonts, and a label's top edge cuts them
// off: "Öffnen in" reads "Offnen in".
namespace AccentRoom {

// How far such accents reach above the ascent of `font`, in pixels; 0 when the font has room for them.
int overhang(const QFont &font);

// Keeps that much room above the label's text, for its font now and after every change of it.
void keep(QLabel *label);

} // namespace AccentRoom
