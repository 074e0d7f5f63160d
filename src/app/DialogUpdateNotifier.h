#pragma once

#include "app/UpdateNotifier.h"

#include <QPointer>

class QMessageBox;

// Tells the user about updates in a small window that never blocks the application. Only one such window
// is open at a time: a newer message replaces an older one.
class DialogUpdateNotifier final : public UpdateNotifier {
public:
    explicit DialogUpdateNotifier(QString currentVersionText);
    ~DialogUpdateNotifier() override;

    void showUpdateAvailable(const ReleaseInfo &release, bool gentle) override;
    void showUpToDate() override;
    void showCheckFailed(const QString &description) override;

private:
    QMessageBox *replaceBox(const QString &text, bool gentle);

    QString m_currentVersionText;
    QPointer<QMessageBox> m_box;
};
