#include "ui/popover/state/SearchIndex.h"

#include <algorithm>

namespace {

// Enough to step back through a long query with Backspace and find every answer again.
constexpr size_t rememberedAnswers = 24;

// Outside the Turkic languages, Unicode case folding is what every locale does; only there does a dotted or
// dotless i fold differently, so only there is the slower locale lowering worth its cost.
bool foldsLikeTurkic(const QLocale &locale) {
    return locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani;
}

bool containsIgnoringCase(const QString &text, const QString &query, const QLocale &locale, bool turkic) {
    if (!turkic)
        return text.contains(query, Qt::CaseInsensitive);
    return locale.toLower(text).contains(locale.toLower(query));
}

} // namespace

bool SearchIndex::matches(const CommandItem &item, const QString &trimmedQuery) {
    const QLocale locale;
    const bool turkic = foldsLikeTurkic(locale);
    if (containsIgnoringCase(item.name, trimmedQuery, locale, turkic) ||
        containsIgnoringCase(item.command, trimmedQuery, locale, turkic))
        return true;
    const std::optional<QString> directory = item.trimmedWorkingDirectory();
    return directory && containsIgnoringCase(*directory, trimmedQuery, locale, turkic);
}

QList<CommandItem> SearchIndex::search(const QList<CommandItem> &level, const QString &trimmedQuery) {
    Q_ASSERT(!trimmedQuery.isEmpty());
    const QLocale locale;
    if (!level.isSharedWith(m_level) || locale != m_locale)
        startOver(level, locale);
    const QString foldedQuery = fold(trimmedQuery);
    // The list, the selection, the footer and the key handler each ask once per key.
    if (!m_answers.empty() && m_answers.back().foldedQuery == foldedQuery)
        return m_lastItems;

    if (m_texts.empty() && !m_level.isEmpty()) {
        m_texts.reserve(size_t(m_level.size()));
        for (const CommandItem &item : std::as_const(m_level)) {
            const std::optional<QString> directory = item.trimmedWorkingDirectory();
            m_texts.push_back(
                {fold(item.name), fold(item.command), directory ? fold(*directory) : QString()});
        }
    }

    Answer answer{foldedQuery, {}};
    const auto earlier = std::find_if(m_answers.begin(), m_answers.end(),
                                      [&](const Answer &a) { return a.foldedQuery == foldedQuery; });
    if (earlier != m_answers.end()) {
        answer.rows = std::move(earlier->rows);
        m_answers.erase(earlier);
    } else if (const std::vector<qsizetype> *within = narrowestAnswerWithin(foldedQuery)) {
        for (const qsizetype row : *within)
            if (foldedTextsContain(m_texts[size_t(row)], foldedQuery))
                answer.rows.push_back(row);
    } else {
        for (size_t row = 0; row < m_texts.size(); ++row)
            if (foldedTextsContain(m_texts[row], foldedQuery))
                answer.rows.push_back(qsizetype(row));
    }

    // A new list rather than a cleared one: the callers may still hold the last one.
    m_lastItems = QList<CommandItem>();
    m_lastItems.reserve(qsizetype(answer.rows.size()));
    for (const qsizetype row : answer.rows)
        m_lastItems.append(m_level.at(row));
    remember(std::move(answer));
    return m_lastItems;
}

QString SearchIndex::fold(const QString &text) const {
    // Qt's case-insensitive comparison folds each code point as toCaseFolded() does, so a folded text holds
    // a folded query exactly when the text holds the query ignoring case. A text with nothing to fold comes
    // back shared, not copied.
    return m_turkic ? m_locale.toLower(text) : text.toCaseFolded();
}

bool SearchIndex::foldedTextsContain(const Texts &texts, QStringView foldedQuery) const {
    return texts.name.contains(foldedQuery) || texts.command.contains(foldedQuery) ||
           texts.directory.contains(foldedQuery);
}

void SearchIndex::startOver(const QList<CommandItem> &level, const QLocale &locale) {
    m_level = level;
    m_locale = locale;
    m_turkic = foldsLikeTurkic(locale);
    m_texts.clear();
    m_answers.clear();
    m_lastItems = QList<CommandItem>();
}

const std::vector<qsizetype> *SearchIndex::narrowestAnswerWithin(const QString &foldedQuery) const {
    // A command whose texts hold the query also holds every part of it, so the hits of a query the new one
    // contains are all the commands that can match.
    const std::vector<qsizetype> *narrowest = nullptr;
    for (const Answer &answer : m_answers)
        if (foldedQuery.contains(answer.foldedQuery) &&
            (!narrowest || answer.rows.size() < narrowest->size()))
            narrowest = &answer.rows;
    return narrowest;
}

void SearchIndex::remember(Answer answer) {
    m_answers.push_back(std::move(answer));
    if (m_answers.size() > rememberedAnswers)
        m_answers.erase(m_answers.begin());
}
