#pragma once

#include "core/l10n/AppLanguage.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <type_traits>

// One language folder's "Localizable" table.
class LocalizedBundle {
public:
    LocalizedBundle(QString path, QHash<QString, QString> table);

    // The folder the table was read from; the host root itself when no language folder could be opened.
    const QString &path() const { return m_path; }
    std::optional<QString> text(const QString &key) const;
    QList<QString> keys() const { return m_table.keys(); }

private:
    QString m_path;
    QHash<QString, QString> m_table;
};

namespace L10n {

// Resource root that holds the "<code>.lproj" folders shipped with the application.
QString defaultHostRoot();

// The supported language codes, in the order of the language picker.
const QStringList &supportedLanguageCodes();

// Text of `key` in the active language's table; a key the table lacks is returned as it is.
QString string(const QString &key);

// Looks `key` up as string() and fills it with `args` in the active language's number conventions.
QString format(const QString &key, const QVariantList &args);

// A list handed over whole goes to the overload above, never in as one argument.
template <typename T>
concept FormatArgument = !std::is_same_v<std::remove_cvref_t<T>, QVariantList>;

template <FormatArgument... Args> QString format(const QString &key, Args &&...args) {
    return format(key, QVariantList{QVariant::fromValue(std::forward<Args>(args))...});
}

// The part of outside input (a link, a file, a program's output) that a message quotes: the first `limit`
// characters, and an ellipsis when more followed, so that a message never grows with what it quotes.
inline constexpr qsizetype excerptLimit = 200;
QString excerpt(const QString &outside, qsizetype limit = excerptLimit);

// The text of the system's error `errorNumber` in the active language, for the errors a user meets with
// files and folders; `raw` (the system's own text where it is empty) for the rest.
QString systemError(int errorNumber, const QString &raw = {});
// What failed and why: "<path>: <reason>", the reason as systemError() gives it.
QString systemErrorAt(const QString &path, int errorNumber);

// Marks a literal as a text key that is looked up later (kept in a table, passed along), so that the
// key-coverage test finds it. Keys looked up directly are written as the first argument of string()/format().
constexpr const char *key(const char *textKey) {
    return textKey;
}

// Fills a printf-style format in one pass: %@, %d/%i/%u (with l/ll/q), %f/%.Nf, %%, and positional forms
// such as %1$@. An argument that itself holds placeholders is inserted as it is.
QString formatString(const QString &format, const QVariantList &args, const QLocale &locale);

QString preferredSupportedLanguage(const QStringList &preferredLanguages);

// The table of `code` under `hostRoot`, else the "en" table, else an empty table for the root itself.
std::shared_ptr<const LocalizedBundle> bundle(const QString &code, const QString &hostRoot);

// The system's preferred languages, most preferred first.
QStringList systemPreferredLanguages();

QString activeLanguageCode();

namespace BundleBox {
// Resolves `language`, opens its table under `hostRoot` and installs both at once; returns the code.
QString activate(AppLanguage language, const QString &hostRoot, const QStringList &preferredLanguages);
} // namespace BundleBox

// Reads a "Localizable.strings" text ("key" = "value"; pairs with C comments) into a table.
QHash<QString, QString> parseStrings(const QString &text);

} // namespace L10n
