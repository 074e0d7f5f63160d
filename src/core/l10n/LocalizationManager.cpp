/*
 * Turns the stored language choice into an active language for the application's strings and for
 * Qt's own texts. The constructor and setSelectedLanguage() follow one path: activate() resolves
 * the choice to a language code, and installQtTranslations() then sets the default locale and Qt's
 * translator from that code. Choice, code and translator are kept as members, so a switch can tell
 * what really changed.
 */
#include "core/l10n/LocalizationManager.h"

#include "core/l10n/L10n.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

LocalizationManager::LocalizationManager(UserDefaults &userDefaults, QString hostRoot,
                                         std::optional<QStringList> preferredLanguagesOverride,
                                         QObject *parent)
    : QObject(parent), m_userDefaults(userDefaults), m_hostRoot(std::move(hostRoot)),
      m_preferredLanguagesOverride(std::move(preferredLanguagesOverride)) {
    // A stored text that matches no language is read as system, and the setting itself is left as
    // it is.
    if (const auto stored = m_userDefaults.string(QString::fromLatin1(settingsKey)))
        m_selectedLanguage = appLanguageFromRaw(*stored).value_or(AppLanguage::system);
    m_effectiveLanguageCode = activate(m_selectedLanguage);
    installQtTranslations(m_effectiveLanguageCode);
}

LocalizationManager::~LocalizationManager() {
    if (m_qtTranslator)
        QCoreApplication::removeTranslator(m_qtTranslator.get());
}

QString LocalizationManager::qtTranslationName(const QString &languageCode) {
    // Qt names its files by locale; Simplified Chinese is the one written in mainland China.
    const QString locale = languageCode == QLatin1String("zh-Hans") ? QStringLiteral("zh_CN")
                                                                    : QString(languageCode).replace('-', '_');
    return QStringLiteral("qtbase_") + locale;
}

void LocalizationManager::installQtTranslations(const QString &languageCode) {
    // The old translator goes first, because both early returns below must leave none of the
    // previous language behind.
    if (m_qtTranslator) {
        QCoreApplication::removeTranslator(m_qtTranslator.get());
        m_qtTranslator.reset();
    }
    // Sizes, dates and type names in Qt's dialogs follow the default locale, not the translator.
    QLocale::setDefault(QLocale(languageCode));
    // English is what Qt is written in.
    if (languageCode == QLatin1String("en") || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(qtTranslationName(languageCode),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_qtTranslator = std::move(translator);
}

void LocalizationManager::setSelectedLanguage(AppLanguage language) {
    m_userDefaults.setValue(QString::fromLatin1(settingsKey), rawValue(language));
    // Choice and code change independently: picking outright the language that system already
    // resolved to changes the choice but not the code.
    const bool languageChanged = language != m_selectedLanguage;
    m_selectedLanguage = language;
    const QString code = activate(language);
    const bool codeChanged = code != m_effectiveLanguageCode;
    m_effectiveLanguageCode = code;
    if (codeChanged)
        installQtTranslations(code);
    // Signals come last, so a slot that reads either property already sees the new state.
    if (languageChanged)
        Q_EMIT selectedLanguageChanged();
    if (codeChanged)
        Q_EMIT effectiveLanguageCodeChanged();
}

QStringList LocalizationManager::preferredLanguages() const {
    // An override holding an empty list still counts as given. The system list is fetched in
    // either case, since value_or() takes a ready argument.
    return m_preferredLanguagesOverride.value_or(L10n::systemPreferredLanguages());
}

QString LocalizationManager::string(const QString &key) const {
    return L10n::string(key);
}

QString LocalizationManager::activate(AppLanguage language) const {
    return L10n::BundleBox::activate(language, m_hostRoot, preferredLanguages());
}
