#pragma once

#include "core/store/BackgroundRunRecord.h"
#include "ui/settings/SettingsSection.h"

class QVBoxLayout;

// The last finished background runs, newest first, each with its exit status and the end of its output.
// Shown only while there is one.
class HistorySection : public SettingsSection {
    Q_OBJECT

public:
    explicit HistorySection(SettingsController &controller, QWidget *parent = nullptr);

    QList<QWidget *> focusChain() const override { return {}; }

protected:
    void retranslate() override {}
    void refresh() override;

private:
    QWidget *makeRow(const BackgroundRunRecord &record);

    QVBoxLayout *m_rows;
};
