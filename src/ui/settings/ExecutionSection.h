#pragma once

#include "ui/settings/SettingsSection.h"

class QCheckBox;
class QComboBox;

// The directory rule, shell-profile loading, direct link runs and the terminals found on this desktop.
class ExecutionSection : public SettingsSection {
    Q_OBJECT

public:
    explicit ExecutionSection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override;

protected:
    void retranslate() override;
    void refresh() override;
    // The terminals are looked for again each time the window is shown.
    void showEvent(QShowEvent *event) override;

private:
    void refreshTerminals();

    QLabel *m_emptyDirectoryLabel;
    QComboBox *m_emptyDirectory;
    QCheckBox *m_shellProfile;
    ToneLabel *m_shellProfileHelp;
    QCheckBox *m_directLinks;
    ToneLabel *m_linksHelp;
    ToneLabel *m_desktopTerminal;
    QList<std::pair<QLabel *, ToneLabel *>> m_terminals;
};
