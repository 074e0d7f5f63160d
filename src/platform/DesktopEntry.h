#pragma once

#include <QHash>
#include <QString>

// The parts of the desktop-entry format that Zorvane reads and writes itself.
namespace DesktopEntry {

// The keys of the "[Desktop Entry]" group with their values as written (trimmed, escapes kept). The first
// of a repeated key counts; comments, other groups (actions) and lines without a key do not. A localised
// variant such as "Name[de]" is a key of its own.
QHash<QString, QString> mainGroupKeys(const QString &text);

// A string value with its escapes: a backslash, line feed, tab and carriage return become \\, \n, \t and \r,
// and a leading blank \s.
QString escapeStringValue(const QString &value);
// Undoes the escapes \s, \n, \t, \r and \\; any other backslash stays as written.
QString unescapeStringValue(const QString &value);

} // namespace DesktopEntry
