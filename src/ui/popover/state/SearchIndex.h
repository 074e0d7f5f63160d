#pragma once

#include "core/model/CommandItem.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <vector>

// Finds the commands of one level whose name, command or trimmed working directory contains a query, letter
// case ignored as the user's locale ignores it; the hits keep their stored order. Gives exactly the answers
// of matches(), one command at a time, but folds each command's texts only once, and remembers its last
// answers: a key that adds a letter only looks through the commands the shorter query found, and a key that
// takes one away finds the earlier answer again.
//
// What it folded stays valid while the level is the same list: it keeps a copy of the list, so any edit of
// the tree gives the level a list of its own and the index starts afresh. Main thread only.
class SearchIndex {
public:
    // The items of `level` that match `trimmedQuery`, which must not be empty.
    QList<CommandItem> search(const QList<CommandItem> &level, const QString &trimmedQuery);

    // Whether one command matches, worked out from its texts as they stand.
    static bool matches(const CommandItem &item, const QString &trimmedQuery);

private:
    struct Texts {
        QString name;
        QString command;
        QString directory;
    };
    struct Answer {
        QString foldedQuery;
        std::vector<qsizetype> rows;
    };

    QString fold(const QString &text) const;
    bool foldedTextsContain(const Texts &texts, QStringView foldedQuery) const;
    void startOver(const QList<CommandItem> &level, const QLocale &locale);
    // The rows to look through for `foldedQuery`: the hits of the longest remembered query it contains.
    const std::vector<qsizetype> *narrowestAnswerWithin(const QString &foldedQuery) const;
    void remember(Answer answer);

    QList<CommandItem> m_level;
    QLocale m_locale;
    bool m_turkic = false;
    // One entry per item of the level, folded on the first search.
    std::vector<Texts> m_texts;
    // The most recent last; the last one's items are kept too, for the many asks of one key.
    std::vector<Answer> m_answers;
    QList<CommandItem> m_lastItems;
};
