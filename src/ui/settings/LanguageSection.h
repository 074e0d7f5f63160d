#pragma once

#include "ui/settings/SettingsSection.h"

class QComboBox;

// The interface language, with the language the system choice resolves to, and the interface size.
class LanguageSection : public SettingsSection {
    Q_OBJECT

public:
    explicit LanguageSection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override;

protected:
    void retranslate() override;
    void refresh() override;

private:
    QLabel *m_languageLabel;
    QComboBox *m_language;
    ToneLabel *m_systemLanguage;
    QLabel *m_scaleLabel;
    QComboBox *m_scale;
};
