#pragma once

#include "ui/settings/SettingsSection.h"

class QCheckBox;
class QComboBox;

// Launch at login and the global hot key, each with the line that tells why it did not take.
class GeneralSection : public SettingsSection {
    Q_OBJECT

public:
    explicit GeneralSection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override;

protected:
    void retranslate() override;
    void refresh() override;

private:
    QCheckBox *m_launchAtLogin;
    ToneLabel *m_launchAtLoginError;
    QLabel *m_hotKeyLabel;
    QComboBox *m_hotKey;
    ToneLabel *m_hotKeyUnavailable;
};
