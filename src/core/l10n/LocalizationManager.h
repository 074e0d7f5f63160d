#pragma once

#include "core/l10n/AppLanguage.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QTranslator;

class UserDefaults;

// The observable language choice that views and windows follow. Lives on the main thread. Qt's own texts
// (the buttons and labels of its file dialogs, the fields' context menus) follow it too: Qt's translations
// of the effective language are installed in the application, and replaced at each switch.
class LocalizationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppLanguage selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY
                   selectedLanguageChanged)
    Q_PROPERTY(QString effectiveLanguageCode READ effectiveLanguageCode NOTIFY effectiveLanguageCodeChanged)

public:
    static constexpr auto settingsKey = "zorvane.settings.appLanguage";

    LocalizationManager(UserDefaults &userDefaults, QString hostRoot,
                        std::optional<QStringList> preferredLanguagesOverride = std::nullopt,
                        QObject *parent = nullptr);
    ~LocalizationManager() override;

    // The name of Qt's translation file for one of the application's language codes ("qtbase_pt_BR").
    static QString qtTranslationName(const QString &languageCode);

    AppLanguage selectedLanguage() const { return m_selectedLanguage; }
    // Stores the choice and switches the active language at once, also when the value is unchanged.
    void setSelectedLanguage(AppLanguage language);

    QString effectiveLanguageCode() const { return m_effectiveLanguageCode; }

    // The preference list that resolves `system`: the override when given, else the system's.
    QStringList preferredLanguages() const;

    QString string(const QString &key) const;

Q_SIGNALS:
    void selectedLanguageChanged();
    void effectiveLanguageCodeChanged();

private:
    QString activate(AppLanguage language) const;
    void installQtTranslations(const QString &languageCode);

    UserDefaults &m_userDefaults;
    QString m_hostRoot;
    std::optional<QStringList> m_preferredLanguagesOverride;
    AppLanguage m_selectedLanguage = AppLanguage::system;
    QString m_effectiveLanguageCode;
    std::unique_ptr<QTranslator> m_qtTranslator;
};
