/*
 * Offers the pickers for the language and the interface scale, with a caption that names the
 * detected system language while the system entry is chosen. Choices go to the controller, and
 * settingsChanged brings the current values back through refresh(). The language list is filled
 * once in the constructor, where only its first entry is translated later, while the scale list is
 * filled anew by retranslate().
 */
#include "ui/settings/LanguageSection.h"

#include "core/l10n/L10n.h"
#include "ui/settings/SettingsController.h"

#include <QComboBox>
#include <QFormLayout>

LanguageSection::LanguageSection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.language", QStringLiteral("settings.language"), parent),
      m_languageLabel(makeRowLabel(QStringLiteral("settings.languageLabel"))),
      m_language(new QComboBox(this)), m_scaleLabel(makeRowLabel(QStringLiteral("settings.scaleLabel"))),
      m_scale(new QComboBox(this)) {
    m_language->setObjectName(QStringLiteral("settings.languagePicker"));
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form()->addRow(m_languageLabel, m_language);
    m_systemLanguage = addCaption(QStringLiteral("settings.systemLanguage"), ThemeColor::secondary());
    m_scale->setObjectName(QStringLiteral("settings.scalePicker"));
    form()->addRow(m_scaleLabel, m_scale);

    // Each language is named in its own script, so the list needs no translation: it is made once.
    m_language->addItem(QString(), static_cast<int>(AppLanguage::system));
    // The separator takes index 1, so the system entry stays at 0 and the languages start at 2.
    // Positions thus do not equal enum values, which is why each item carries its value as data.
    m_language->insertSeparator(1);
    for (const AppLanguage language : AppLanguages::allCases()) {
        // The system entry already stands above the separator and would otherwise be listed twice.
        if (language != AppLanguage::system)
            m_language->addItem(nativeName(language), static_cast<int>(language));
    }

    connect(m_language, &QComboBox::activated, this, [this](int index) {
        this->controller().setSelectedLanguage(static_cast<AppLanguage>(m_language->itemData(index).toInt()));
    });
    connect(m_scale, &QComboBox::activated, this, [this](int index) {
        this->controller().setUiScale(static_cast<UIScale>(m_scale->itemData(index).toInt()));
    });
    connect(&controller, &SettingsController::settingsChanged, this, &LanguageSection::refresh);
    finishSetup();
}

QList<QWidget *> LanguageSection::focusChain() const {
    return {m_language, m_scale};
}

void LanguageSection::retranslate() {
    tie(m_languageLabel, m_language, controller().string("settings.language.picker"));
    // Index 0 is the system entry, added with an empty text in the constructor; it must stay
    // first, or this would rename a language.
    m_language->setItemText(0, controller().string("settings.language.system"));
    tie(m_scaleLabel, m_scale, controller().string("settings.scale.picker"));
    QList<std::pair<QString, int>> rows;
    for (const UIScale scale : UIScales::allCases())
        rows.append({displayName(scale), static_cast<int>(scale)});
    // The scale names are translated, so the rows are made again, with the current scale passed
    // along.
    fillPicker(m_scale, rows, static_cast<int>(controller().uiScale()));
}

void LanguageSection::refresh() {
    selectValue(m_language, static_cast<int>(controller().selectedLanguage()));
    // The caption is written here and not in retranslate(), because it depends on the chosen
    // setting as well as on the language. With a fixed language its row is hidden and the old text
    // is left as it is.
    const bool system = controller().selectedLanguage() == AppLanguage::system;
    if (system)
        m_systemLanguage->setText(
            L10n::format("settings.language.system_detected", controller().detectedSystemLanguageName()));
    setRowShown(m_systemLanguage, system);
    selectValue(m_scale, static_cast<int>(controller().uiScale()));
}
