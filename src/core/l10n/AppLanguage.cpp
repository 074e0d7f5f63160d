/*
 * Ties each language to its raw text and its own name through one constant table, which the
 * conversions in both directions and the list of cases read.
 */
#include "core/l10n/AppLanguage.h"

#include "core/l10n/L10n.h"
#include "core/model/RawValueTable.h"

#include <array>

namespace {

// A raw-value table with each language's name as written in that language.
struct LanguageRow {
    AppLanguage value;
    const char *raw;
    const char *nativeName;
};

// Rows must stand in the order of the enum, since row() uses the enum value as index: `de` is 4
// and rows[4] is "de". The raw text also names the ".lproj" folder that L10n opens, so the two
// must agree.
constexpr std::array<LanguageRow, 12> rows{{
    {AppLanguage::system, "system", nullptr},
    {AppLanguage::en, "en", "English"},
    {AppLanguage::ru, "ru", "Русский"},
    {AppLanguage::es, "es", "Español"},
    {AppLanguage::de, "de", "Deutsch"},
    {AppLanguage::fr, "fr", "Français"},
    {AppLanguage::it, "it", "Italiano"},
    {AppLanguage::ptBR, "pt-BR", "Português (Brasil)"},
    {AppLanguage::zhHans, "zh-Hans", "简体中文"},
    {AppLanguage::ja, "ja", "日本語"},
    {AppLanguage::ko, "ko", "한국어"},
    {AppLanguage::uk, "uk", "Українська"},
}};

const LanguageRow &row(AppLanguage language) {
    return rows[static_cast<size_t>(language)];
}

} // namespace

const QList<AppLanguage> &AppLanguages::allCases() {
    static const QList<AppLanguage> cases = RawValues::cases(rows);
    return cases;
}

QString rawValue(AppLanguage language) {
    return RawValues::raw(rows, language);
}

std::optional<AppLanguage> appLanguageFromRaw(const QString &raw) {
    return RawValues::fromRaw(rows, raw);
}

QString nativeName(AppLanguage language) {
    // `system` has a null name in the table; its text is looked up on each call and so follows the
    // active language.
    if (language == AppLanguage::system)
        return L10n::string("settings.language.system");
    return QString::fromUtf8(row(language).nativeName);
}
