#include "core/l10n/LocalizationManager.h"

#include "core/l10n/L10n.h"
#include "platform/UserDefaults.h"

LocalizationManager::LocalizationManager(UserDefaults &userDefaults, QString hostRoot,
                                         std::optional<QStringList> preferredLanguagesOverride,
                                         QObject *parent)
    : QObject(parent), m_userDefaults(userDefaults), m_hostRoot(std::move(hostRoot)),
      m_preferredLanguagesOverride(std::move(preferredLanguagesOverride)) {
    if (const auto stored = m_userDefaults.string(QString::fromLatin1(settingsKey)))
        m_selectedLanguage = appLanguageFromRaw(*stored).value_or(AppLanguage::system);
    m_effectiveLanguageCode = activate(m_selectedLanguage);
}

void LocalizationManager::setSelectedLanguage(AppLanguage language) {
    m_userDefaults.setValue(QString::fromLatin1(settingsKey), rawValue(language));
    const bool languageChanged = language != m_selectedLanguage;
    m_selectedLanguage = language;
    const QString code = activate(language);
    const bool codeChanged = code != m_effectiveLanguageCode;
    m_effectiveLanguageCode = code;
    if (languageChanged)
        Q_EMIT selectedLanguageChanged();
    if (codeChanged)
        Q_EMIT effectiveLanguageCodeChanged();
}

QStringList LocalizationManager::preferredLanguages() const {
    return m_preferredLanguagesOverride.value_or(L10n::systemPreferredLanguages());
}

QString LocalizationManager::string(const QString &key) const {
    return L10n::string(key);
}

QString LocalizationManager::activate(AppLanguage language) const {
    return L10n::BundleBox::activate(language, m_hostRoot, preferredLanguages());
}
