/*
 * Shows update results in a single non-modal message box. Each show method has replaceBox close
 * the previous box and create the next, adds its own buttons, and passes it to present, which
 * shows it without waiting for an answer.
 */
#include "app/DialogUpdateNotifier.h"

#include "core/l10n/L10n.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

namespace {

void present(QMessageBox *box, bool gentle) {
    box->show();
    if (gentle)
        return;
    box->raise();
    box->activateWindow();
}

} // namespace

DialogUpdateNotifier::DialogUpdateNotifier(QString currentVersionText)
    : m_currentVersionText(std::move(currentVersionText)) {}

DialogUpdateNotifier::~DialogUpdateNotifier() {
    // The box has no parent widget to close it, so it would otherwise outlive the notifier; the
    // pointer is null once a closed box has been deleted.
    if (m_box)
        m_box->close();
}

void DialogUpdateNotifier::showUpdateAvailable(const ReleaseInfo &release, bool gentle) {
    const QString releaseText = ReleaseFeed::versionText(release.version, QString::number(release.build));
    QMessageBox *box =
        replaceBox(L10n::format("updates.available.message", releaseText, m_currentVersionText), gentle);
    QPushButton *download =
        box->addButton(L10n::string("updates.available.download"), QMessageBox::AcceptRole);
    box->addButton(L10n::string("updates.later"), QMessageBox::RejectRole);
    box->setDefaultButton(download);
    // Copied because the click comes after this method has returned, when the caller's release may
    // be gone.
    const QUrl page = release.downloadPage;
    QObject::connect(download, &QPushButton::clicked, box, [page] { QDesktopServices::openUrl(page); });
    present(box, gentle);
}

void DialogUpdateNotifier::showUpToDate() {
    QMessageBox *box = replaceBox(L10n::format("updates.up_to_date.message", m_currentVersionText), false);
    box->addButton(QMessageBox::Ok);
    present(box, false);
}

void DialogUpdateNotifier::showCheckFailed(const QString &description) {
    QMessageBox *box = replaceBox(L10n::format("updates.failed.message", description), false);
    box->setIcon(QMessageBox::Warning);
    box->addButton(QMessageBox::Ok);
    present(box, false);
}

QMessageBox *DialogUpdateNotifier::replaceBox(const QString &text, bool gentle) {
    if (m_box)
        m_box->close();
    auto *box = new QMessageBox(QMessageBox::Information, L10n::string("updates.title"), text);
    // Nobody else deletes the box: closing it does, and the QPointer then clears itself.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Set explicitly so that the other windows keep taking input while the message is open.
    box->setWindowModality(Qt::NonModal);
    // A gentle reminder appears without taking the keyboard from the application the user is working in.
    if (gentle)
        box->setAttribute(Qt::WA_ShowWithoutActivating);
    m_box = box;
    return box;
}
