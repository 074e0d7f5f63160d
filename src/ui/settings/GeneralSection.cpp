/*
 * Shows the launch-at-login check box and the hot key picker, each followed by an orange message
 * line. User input goes to the controller's setters, and generalChanged leads back to refresh(),
 * which sets both controls and both messages from the controller's state. The text of the hot key
 * message is written by retranslate() and read back by refresh(), so the texts must be in place
 * first.
 */
#include "ui/settings/GeneralSection.h"

#include "ui/settings/SettingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

GeneralSection::GeneralSection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.general", QStringLiteral("settings.general"), parent),
      m_launchAtLogin(new QCheckBox(this)),
      m_hotKeyLabel(makeRowLabel(QStringLiteral("settings.hotKeyLabel"))), m_hotKey(new QComboBox(this)) {
    m_launchAtLogin->setObjectName(QStringLiteral("settings.launchAtLoginToggle"));
    form()->addRow(m_launchAtLogin);
    m_launchAtLoginError = addCaption(QStringLiteral("settings.launchAtLoginError"),
                                      ThemeColor::named(Theme::NamedColor::orange));
    m_hotKey->setObjectName(QStringLiteral("settings.hotKeyPicker"));
    form()->addRow(m_hotKeyLabel, m_hotKey);
    m_hotKeyUnavailable = addCaption(QStringLiteral("settings.hotKeyUnavailable"),
                                     ThemeColor::named(Theme::NamedColor::orange));

    connect(m_launchAtLogin, &QCheckBox::clicked, &controller, &SettingsController::setLaunchAtLogin);
    // Sent only when the user picks an entry, so the selection made in refresh() does not come
    // back here as a new choice.
    connect(m_hotKey, &QComboBox::activated, this, [this](int index) {
        this->controller().setHotKeyPreset(
            static_cast<GlobalHotKeyPreset>(m_hotKey->itemData(index).toInt()));
    });
    connect(&controller, &SettingsController::generalChanged, this, &GeneralSection::refresh);
    finishSetup();
}

QList<QWidget *> GeneralSection::focusChain() const {
    return {m_launchAtLogin, m_hotKey};
}

void GeneralSection::retranslate() {
    const QString toggle = controller().string("settings.launch_at_login.toggle");
    m_launchAtLogin->setText(toggle);
    m_launchAtLogin->setAccessibleName(toggle);
    tie(m_hotKeyLabel, m_hotKey, controller().string("settings.hotkey.picker"));
    m_hotKeyUnavailable->setText(controller().string("settings.hotkey.unavailable"));
    // The rows carry the language: they are made again in it.
    QList<std::pair<QString, int>> rows;
    for (const GlobalHotKeyPreset preset : GlobalHotKeyPresets::allCases())
        rows.append({displayName(preset), static_cast<int>(preset)});
    fillPicker(m_hotKey, rows, static_cast<int>(controller().hotKeyPreset()));
}

void GeneralSection::refresh() {
    // A click has already flipped the box by itself; setting it from the controller makes it show
    // the state that really holds, even where that differs from the click.
    m_launchAtLogin->setChecked(controller().launchAtLoginIsOn());
    const std::optional<QString> error = controller().launchAtLoginError();
    // Without an error both calls get an empty string, so no earlier message stays in the label.
    m_launchAtLoginError->setText(error.value_or(QString()));
    showMessage(m_launchAtLoginError, error.value_or(QString()), true);
    selectValue(m_hotKey, static_cast<int>(controller().hotKeyPreset()));
    const bool unavailable = controller().hotKeyUnavailable();
    // The label itself stores the translated message, so its own text is passed on when the hot
    // key is unavailable, and an empty string when it is not.
    showMessage(m_hotKeyUnavailable, unavailable ? m_hotKeyUnavailable->text() : QString(), true);
}
