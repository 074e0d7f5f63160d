#pragma once

#include "ui/settings/SettingsSection.h"

class QPushButton;
class WrappedText;

// Where the commands are kept, moving that file, export and import, and the one line that reports the
// outcome of the last of these actions.
class StorageSection : public SettingsSection {
    Q_OBJECT

public:
    explicit StorageSection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override;

protected:
    void retranslate() override;
    void refresh() override;

private:
    void refreshTransferLine();

    WrappedText *m_path;
    QPushButton *m_reveal;
    QPushButton *m_changeLocation;
    QPushButton *m_resetLocation;
    QWidget *m_resetRow;
    QPushButton *m_export;
    QPushButton *m_import;
    QPushButton *m_importProject;
    WrappedText *m_transferLine;
};
