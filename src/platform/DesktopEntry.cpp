/*
 * Parses the main group of desktop-entry text line by line, leaving values escaped, and converts
 * single string values to and from that escaped form.
 */
#include "platform/DesktopEntry.h"

#include <QStringList>

namespace DesktopEntry {

QHash<QString, QString> mainGroupKeys(const QString &text) {
    QHash<QString, QString> keys;
    bool inGroup = false;
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A header must match exactly; a later repeat of it reopens the group, and its new
            // keys are added.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Split at the first sign, so "Exec=env A=b" keeps "env A=b"; an index of 0 would mean an
        // empty key.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

QString escapeStringValue(const QString &value) {
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    // mainGroupKeys trims values, so a bare leading blank would be lost; once the first is \s, the
    // blanks after it are protected.
    if (escaped.startsWith(QLatin1Char(' ')))
        escaped.replace(0, 1, QStringLiteral("\\s"));
    return escaped;
}

QString unescapeStringValue(const QString &value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text += c;
            continue;
        }
        // Taking both characters at once keeps an escaped backslash from starting another escape:
        // \\n gives a backslash and an n, not a line feed.
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            text += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            text += QLatin1Char('\\');
        else
            text += QLatin1Char('\\') + next;
    }
    return text;
}

} // namespace DesktopEntry
