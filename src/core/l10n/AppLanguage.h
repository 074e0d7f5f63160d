#pragma once

#include <QList>
#include <QString>

#include <optional>

enum class AppLanguage { system, en, ru, es, de, fr, it, ptBR, zhHans, ja, ko, uk };

namespace AppLanguages {
// Every case in the order of the settings window's language picker.
const QList<AppLanguage> &allCases();
} // namespace AppLanguages

QString rawValue(AppLanguage language);
std::optional<AppLanguage> appLanguageFromRaw(const QString &raw);

// Each language's own name in its own script; `system` is the localised "settings.language.system".
QString nativeName(AppLanguage language);
