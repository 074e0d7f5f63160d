/*
 * Shows whether accessibility access is granted, beside two buttons that open the desktop's
 * settings. The constructor builds the rows and hands over to the base class, which fills them
 * through retranslate() and refresh(). No signal reports a change of the permission, so the state
 * is read again when the section is shown, after the accessibility button is pressed and on a
 * change of language.
 */
#include "ui/settings/PermissionsSection.h"

#include "ui/settings/SettingsController.h"

#include <QFormLayout>
#include <QPushButton>

PermissionsSection::PermissionsSection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.permissions", QStringLiteral("settings.permissions"),
                      parent),
      m_accessibilityLabel(makeRowLabel(QStringLiteral("settings.accessibilityLabel"))),
      m_automationButton(
          makeSymbolButton(QStringLiteral("settings.automationButton"), QStringLiteral("lock.shield"), this)),
      m_accessibilityButton(makeSymbolButton(QStringLiteral("settings.accessibilityButton"),
                                             QStringLiteral("accessibility"), this)) {
    // Each add call appends a row to the form, so the order of these calls is the order on the
    // card.
    m_description = addCaption(QStringLiteral("settings.permissionsDescription"), ThemeColor::secondary());
    // Green is only the starting tone; refresh() sets the real one before the constructor ends.
    m_accessibility = addValueRow(m_accessibilityLabel, QStringLiteral("settings.accessibilityStatus"),
                                  ThemeColor::named(Theme::NamedColor::green));
    addButtonRow({m_automationButton, m_accessibilityButton});

    connect(m_automationButton, &QPushButton::clicked, &controller,
            &SettingsController::openAutomationSettings);
    connect(m_accessibilityButton, &QPushButton::clicked, this, [this] {
        this->controller().requestAccessibility();
        refresh();
    });
    // Has to stay last: it runs retranslate() and refresh(), which use every widget created above.
    finishSetup();
}

QList<QWidget *> PermissionsSection::focusChain() const {
    return {m_automationButton, m_accessibilityButton};
}

void PermissionsSection::retranslate() {
    m_description->setText(controller().string("settings.permissions.description.v2"));
    m_accessibilityLabel->setText(controller().string("settings.permissions.accessibility_label"));
    const QString automation = controller().string("settings.permissions.open_button");
    m_automationButton->setText(automation);
    m_automationButton->setAccessibleName(automation);
    const QString accessibility = controller().string("settings.permissions.accessibility_button");
    m_accessibilityButton->setText(accessibility);
    m_accessibilityButton->setAccessibleName(accessibility);
}

void PermissionsSection::refresh() {
    const bool trusted = controller().accessibilityTrusted();
    m_accessibility->setText(controller().string(trusted ? "settings.permissions.accessibility_granted"
                                                         : "settings.permissions.accessibility_missing"));
    m_accessibility->setTone(
        ThemeColor::named(trusted ? Theme::NamedColor::green : Theme::NamedColor::orange));
}

void PermissionsSection::showEvent(QShowEvent *event) {
    SettingsSection::showEvent(event);
    // The permission can be changed outside the application while the section is hidden, so the
    // text from the last showing may be out of date.
    refresh();
}
