#pragma once

#include "core/l10n/AppLanguage.h"

#include <QObject>
#include <QStringList>

#include <optional>

class UserDefaults;

// The observable language choice that views and windows follow. Lives on the main thread.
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

    UserDefaults &m_userDefaults;
    QString m_hostRoot;
    std::optional<QStringList> m_preferredLanguagesOverride;
    AppLanguage m_selectedLanguage = AppLanguage::system;
    QString m_effectiveLanguageCode;
};
