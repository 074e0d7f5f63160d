#pragma once

#include <QObject>

#include <functional>

class LocalizationManager;
class QAction;
class QKeyEvent;

// The application's settings command, Ctrl+, in every window of the application. Its title follows the
// language. The shortcut is caught by an application-wide event filter, because a Qt shortcut only works
// in the windows its action was added to, and the auxiliary windows are made elsewhere.
class SettingsCommand : public QObject {
    Q_OBJECT

public:
    SettingsCommand(LocalizationManager &localization, std::function<void()> openSettings,
                    QObject *parent = nullptr);
    ~SettingsCommand() override;

    // Carries the title and the shortcut; triggering it opens the settings.
    QAction *action() const { return m_action; }

    // Ctrl and the comma key, with no other modifier.
    static bool matches(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_action;
};
