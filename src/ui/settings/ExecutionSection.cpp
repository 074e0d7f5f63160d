/*
 * Builds the form rows for the empty-directory rule, the two run options and the terminals, and
 * keeps them in step with the controller. A user's choice goes straight to a setter of the
 * controller, and its settingsChanged signal brings the stored values back through refresh(). The
 * terminal labels are made once, in the constructor; their status texts are written again by
 * position on each change of language and each show.
 */
#include "ui/settings/ExecutionSection.h"

#include "ui/settings/SettingsController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

ExecutionSection::ExecutionSection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.execution", QStringLiteral("settings.execution"), parent),
      m_emptyDirectoryLabel(makeRowLabel(QStringLiteral("settings.emptyDirectoryLabel"))),
      m_emptyDirectory(new QComboBox(this)), m_shellProfile(new QCheckBox(this)),
      m_directLinks(new QCheckBox(this)) {
    m_emptyDirectory->setObjectName(QStringLiteral("settings.emptyDirectoryPicker"));
    form()->addRow(m_emptyDirectoryLabel, m_emptyDirectory);
    m_shellProfile->setObjectName(QStringLiteral("settings.shellProfileToggle"));
    form()->addRow(m_shellProfile);
    // The help labels and m_desktopTerminal get their first value in this body, not in the
    // initializer list, so nothing may call retranslate() before they are all set.
    m_shellProfileHelp = addCaption(QStringLiteral("settings.shellProfileHelp"), ThemeColor::secondary());
    m_directLinks->setObjectName(QStringLiteral("settings.directLinksToggle"));
    form()->addRow(m_directLinks);
    m_linksHelp = addCaption(QStringLiteral("settings.linksHelp"), ThemeColor::secondary());
    m_linksHelp->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The desktop's own terminal is always there.
    auto *desktopLabel = makeRowLabel(QStringLiteral("settings.terminalLabel.terminalApp"));
    desktopLabel->setText(QStringLiteral("Terminal.app"));
    // Kept out of m_terminals, so refreshTerminals() never touches it; retranslate() gives it its
    // fixed status text.
    m_desktopTerminal =
        addValueRow(desktopLabel, QStringLiteral("settings.terminal.terminalApp"), ThemeColor::secondary());
    for (const auto &row : controller.terminalRows()) {
        const QString raw = rawValue(row.terminal);
        auto *label = makeRowLabel(QStringLiteral("settings.terminalLabel.") + raw);
        label->setText(row.name);
        // The order of these pairs is the order of the controller's rows, and refreshTerminals()
        // relies on it to find the label of each terminal.
        m_terminals.append(
            {label, addValueRow(label, QStringLiteral("settings.terminal.") + raw, ThemeColor::secondary())});
    }

    // activated is sent for a choice by the user, not for a change made in code, so refresh() can
    // select a value without writing it back. The index is only a position; the setting is the
    // number stored as the item's data. The lambda says this->controller() because the plain name
    // would mean the constructor's parameter, which it does not capture.
    connect(m_emptyDirectory, &QComboBox::activated, this, [this](int index) {
        this->controller().setEmptyDirectoryBehavior(
            static_cast<EmptyDirectoryBehavior>(m_emptyDirectory->itemData(index).toInt()));
    });
    connect(m_shellProfile, &QCheckBox::clicked, &controller, &SettingsController::setLoadShellProfile);
    connect(m_directLinks, &QCheckBox::clicked, &controller, &SettingsController::setAllowDirectLinkRuns);
    connect(&controller, &SettingsController::settingsChanged, this, &ExecutionSection::refresh);
    // Comes last, when every widget that retranslate() and refresh() use exists and the signals
    // are connected.
    finishSetup();
}

QList<QWidget *> ExecutionSection::focusChain() const {
    return {m_emptyDirectory, m_shellProfile, m_directLinks};
}

void ExecutionSection::retranslate() {
    tie(m_emptyDirectoryLabel, m_emptyDirectory, controller().string("settings.empty_dir.picker"));
    QList<std::pair<QString, int>> rows;
    for (const EmptyDirectoryBehavior behavior : EmptyDirectoryBehaviors::allCases())
        rows.append({displayName(behavior), static_cast<int>(behavior)});
    // Each row pairs a translated name with the enum's number, the same number that the activated
    // handler casts back.
    fillPicker(m_emptyDirectory, rows, static_cast<int>(controller().emptyDirectoryBehavior()));

    const QString shellProfile = controller().string("settings.shell_profile.toggle");
    m_shellProfile->setText(shellProfile);
    m_shellProfile->setAccessibleName(shellProfile);
    m_shellProfileHelp->setText(controller().string("settings.shell_profile.help"));
    const QString directLinks = controller().string("settings.links.direct_toggle");
    m_directLinks->setText(directLinks);
    m_directLinks->setAccessibleName(directLinks);
    m_linksHelp->setText(controller().string("settings.links.help"));
    m_desktopTerminal->setText(controller().string("settings.terminal.installed"));
    // The detected and not-found texts are translated too, so they have to be written again with
    // the rest.
    refreshTerminals();
}

void ExecutionSection::refresh() {
    selectValue(m_emptyDirectory, static_cast<int>(controller().emptyDirectoryBehavior()));
    // setChecked() does not send clicked, so showing the stored value does not call the setter
    // again.
    m_shellProfile->setChecked(controller().loadShellProfile());
    m_directLinks->setChecked(controller().allowDirectLinkRuns());
}

void ExecutionSection::showEvent(QShowEvent *event) {
    SettingsSection::showEvent(event);
    refreshTerminals();
}

void ExecutionSection::refreshTerminals() {
    const QList<SettingsController::TerminalRow> rows = controller().terminalRows();
    // Rows and labels are matched by index, and the loop stops at the shorter list: with three
    // rows and two labels the third row is not shown, and with fewer rows the remaining labels
    // keep their last text.
    for (qsizetype i = 0; i < rows.size() && i < m_terminals.size(); ++i) {
        ToneLabel *value = m_terminals[i].second;
        value->setText(controller().string(rows[i].installed ? "settings.terminal.detected"
                                                             : "settings.terminal.not_found"));
        value->setTone(rows[i].installed ? ThemeColor::secondary() : ThemeColor::tertiary());
    }
}
