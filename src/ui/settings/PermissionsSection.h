#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;

// What the desktop lets Zorvane do with terminals, and the buttons that open its privacy settings.
class PermissionsSection : public SettingsSection {
    Q_OBJECT

public:
    explicit PermissionsSection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override;

protected:
    void retranslate() override;
    void refresh() override;
    void showEvent(QShowEvent *event) override;

private:
    ToneLabel *m_description;
    QLabel *m_accessibilityLabel;
    ToneLabel *m_accessibility;
    QPushButton *m_automationButton;
    QPushButton *m_accessibilityButton;
};
