/*
 * Declares a settings section whose translated texts are set in retranslate() and whose version
 * value is set apart from them, in refresh().
 */
#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;

// The running version and the update check.
class UpdatesSection : public SettingsSection {
    Q_OBJECT

public:
    explicit UpdatesSection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override;

protected:
    void retranslate() override;
    void refresh() override;

private:
    QLabel *m_versionLabel;
    ToneLabel *m_version;
    QPushButton *m_checkButton;
};
