// The "Localizable.strings" reader and the printf-style formatter behind L10n::format.
#include "core/l10n/L10n.h"

#include <algorithm>

namespace L10n {

namespace {

// Scans entries of the form "key" = "value"; from left to right with a single position, m_pos.
// expect() and quoted() skip the blanks and comments before their token themselves, so read()
// lists only the tokens an entry needs.
class StringsReader {
public:
    explicit StringsReader(const QString &text) : m_text(text) {}

    QHash<QString, QString> read() {
        QHash<QString, QString> table;
        // A malformed entry ends the table where it stands: what came before stays usable.
        while (skipBlankAndComments()) {
            const auto key = quoted();
            if (!key || !expect(QLatin1Char('=')))
                return table;
            const auto value = quoted();
            if (!value || !expect(QLatin1Char(';')))
                return table;
            // A key that occurs twice keeps its later value, because insert() replaces.
            table.insert(*key, *value);
        }
        return table;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }

    bool skipBlankAndComments() {
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos);
            if (c.isSpace()) {
                ++m_pos;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("/*")) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                m_pos = end < 0 ? m_text.size() : end + 2;
            } else if (m_text.mid(m_pos, 2) == QLatin1String("//")) {
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
                m_pos = end < 0 ? m_text.size() : end + 1;
            } else {
                return true;
            }
        }
        return false;
    }

    bool expect(QChar wanted) {
        skipBlankAndComments();
        if (atEnd() || m_text.at(m_pos) != wanted)
            return false;
        ++m_pos;
        return true;
    }

    std::optional<QString> quoted() {
        skipBlankAndComments();
        if (atEnd() || m_text.at(m_pos) != QLatin1Char('"'))
            return std::nullopt;
        ++m_pos;
        QString out;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return out;
            // A backslash as the very last character is kept as text, which spares the read below
            // from running past the end; the string then fails for want of a closing quote.
            if (c != QLatin1Char('\\') || atEnd()) {
                out.append(c);
                continue;
            }
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case 'U':
            case 'u': {
                bool ok = false;
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                if (ok) {
                    out.append(QChar(static_cast<char16_t>(code)));
                    m_pos += 4;
                } else {
                    out.append(e);
                }
                break;
            }
            default:
                out.append(e);
                break;
            }
        }
        return std::nullopt;
    }

    // A reference, not a copy: the caller's text must outlive the reader, as it does in
    // parseStrings(), where the reader lives for one expression.
    const QString &m_text;
    qsizetype m_pos = 0;
};

// One parsed placeholder. Position 0 takes the next argument in sequence; -1 means that no width
// or precision was written.
struct Spec {
    int position = 0; // 1-based when given as "%2$@"
    QString flags;
    int width = -1;
    int precision = -1;
    QChar conversion;
};

QString padded(QString text, const Spec &spec) {
    if (spec.width <= text.size())
        return text;
    if (spec.flags.contains(QLatin1Char('-')))
        return text.leftJustified(spec.width, QLatin1Char(' '));
    const bool zeros =
        spec.flags.contains(QLatin1Char('0')) && QStringLiteral("diufFeEgGxX").contains(spec.conversion);
    if (!zeros)
        return text.rightJustified(spec.width, QLatin1Char(' '));
    // The zeros go between sign and digits: -42 with "%06d" splits into "-" and "42", the latter
    // is filled to five places, and the result is "-00042".
    const bool sign = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'));
    const QString head = sign ? text.left(1) : QString();
    return head + text.mid(head.size()).rightJustified(spec.width - head.size(), QLatin1Char('0'));
}

QString converted(const QVariant &arg, const Spec &spec, const QLocale &locale) {
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    const bool grouped = spec.flags.contains(QLatin1Char('\''));
    // Empty options bring the locale's group separators back, so only the ' flag shows them.
    if (grouped)
        numbers.setNumberOptions({});
    QString text;
    switch (spec.conversion.unicode()) {
    case '@':
    case 's':
        text = arg.toString();
        break;
    case 'c':
        text = arg.typeId() == QMetaType::QString ? arg.toString().left(1) : QString(QChar(arg.toInt()));
        break;
    case 'd':
    case 'i':
        text = numbers.toString(arg.toLongLong());
        break;
    case 'u':
        text = numbers.toString(arg.toULongLong());
        break;
    case 'x':
        text = QString::number(arg.toULongLong(), 16);
        break;
    case 'X':
        text = QString::number(arg.toULongLong(), 16).toUpper();
        break;
    case 'o':
        text = QString::number(arg.toULongLong(), 8);
        break;
    case 'f':
    case 'F':
        text = numbers.toString(arg.toDouble(), 'f', spec.precision < 0 ? 6 : spec.precision);
        break;
    case 'e':
    case 'E':
        text = numbers.toString(arg.toDouble(), spec.conversion.toLatin1(),
                                spec.precision < 0 ? 6 : spec.precision);
        break;
    case 'g':
    case 'G':
        text = numbers.toString(arg.toDouble(), spec.conversion.toLatin1(),
                                spec.precision < 0 ? 6 : spec.precision);
        break;
    default:
        break;
    }
    // Added before padding, so that padded() finds the sign: 42 with "%+05d" becomes "+42" and
    // then "+0042".
    if (spec.flags.contains(QLatin1Char('+')) && QStringLiteral("difFeEgG").contains(spec.conversion) &&
        !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char('+'));
    // Cut first, filled after: "%5.3s" turns "window" into "win" and then into two spaces and
    // "win".
    if ((spec.conversion == QLatin1Char('@') || spec.conversion == QLatin1Char('s')) && spec.precision >= 0)
        text.truncate(spec.precision);
    return padded(text, spec);
}

// Widths, precisions and argument numbers beyond this are taken as this: a table's text can neither
// overflow the count nor make the formatter allocate gigabytes.
constexpr int largestNumber = 1000;

// Answers -1 and leaves pos alone when no digit stands there. Digits past the cap are still
// consumed: "99999" gives 1000 with pos behind all five, so none is left over as text.
int readNumber(const QString &s, qsizetype &pos) {
    int value = 0;
    bool any = false;
    while (pos < s.size() && s.at(pos).isDigit()) {
        value = std::min(value * 10 + s.at(pos).digitValue(), largestNumber);
        ++pos;
        any = true;
    }
    return any ? value : -1;
}

} // namespace

QHash<QString, QString> parseStrings(const QString &text) {
    return StringsReader(text).read();
}

// Copies plain text through and parses each placeholder in the order position, flags, width,
// precision, length, conversion.
QString formatString(const QString &format, const QVariantList &args, const QLocale &locale) {
    static const QString conversions = QStringLiteral("@sdiuxXofFeEgGc");
    static const QString lengthModifiers = QStringLiteral("hlqLzjt");
    static const QString flagChars = QStringLiteral("-+ 0#'");
    QString out;
    out.reserve(format.size());
    int nextSequential = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            i += 2;
            continue;
        }
        qsizetype pos = i + 1;
        Spec spec;
        const qsizetype numberStart = pos;
        const int number = readNumber(format, pos);
        if (number > 0 && pos < format.size() && format.at(pos) == QLatin1Char('$')) {
            spec.position = number;
            ++pos;
        } else {
            // Digits without a "$" were not a position. In "%05d" they hold a flag and a width, so
            // the scan rewinds and reads "0" and then 5.
            pos = numberStart;
        }
        while (pos < format.size() && flagChars.contains(format.at(pos)))
            spec.flags.append(format.at(pos++));
        spec.width = readNumber(format, pos);
        if (pos < format.size() && format.at(pos) == QLatin1Char('.')) {
            ++pos;
            // A dot without digits means precision 0, so the -1 of readNumber() is raised.
            spec.precision = std::max(0, readNumber(format, pos));
        }
        while (pos < format.size() && lengthModifiers.contains(format.at(pos)))
            ++pos;
        if (pos >= format.size() || !conversions.contains(format.at(pos))) {
            // Not a placeholder we know: keep the text as written.
            out.append(format.mid(i, pos - i));
            // The character that stopped the scan is not consumed but looked at afresh: "%5%d"
            // keeps "%5" and still formats "%d".
            i = pos;
            continue;
        }
        spec.conversion = format.at(pos);
        // Positions do not advance the sequence: in "%2$@ %@" the second placeholder takes the
        // first argument.
        const int index = spec.position > 0 ? spec.position - 1 : nextSequential++;
        // A placeholder without an argument vanishes from the output.
        if (index < args.size())
            out.append(converted(args.at(index), spec, locale));
        i = pos + 1;
    }
    return out;
}

} // namespace L10n
