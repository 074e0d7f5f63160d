/*
 * Lists the recent background runs as rows of name, exit status and output. Each historyChanged
 * signal leads to refresh(), which throws all rows away and has makeRow() build new ones from the
 * controller's records, in the order they come. No pointer to a row or its labels may therefore be
 * kept across a refresh.
 */
#include "ui/settings/HistorySection.h"

#include "ui/common/WrappedText.h"
#include "ui/settings/SettingsController.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

HistorySection::HistorySection(SettingsController &controller, QWidget *parent)
    : SettingsSection(controller, "settings.section.background_history", QStringLiteral("settings.history"),
                      parent) {
    auto *rows = new QWidget(this);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    form()->addRow(rows);
    connect(&controller, &SettingsController::historyChanged, this, &HistorySection::refresh);
    finishSetup();
}

void HistorySection::refresh() {
    // takeAt(0) returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; the row takes its child labels with it.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<BackgroundRunRecord> &records = controller().recentBackgroundRuns();
    for (const BackgroundRunRecord &record : records)
        m_rows->addWidget(makeRow(record));
    setVisible(!records.isEmpty());
}

QWidget *HistorySection::makeRow(const BackgroundRunRecord &record) {
    const QString id = record.id.toString(QUuid::WithoutBraces).toUpper();
    // Made without a parent: addWidget() in refresh() hands it to the widget that holds the
    // layout. The objects inside have the same names in every row, so only the row's name, which
    // carries the id, tells them apart.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("settings.history.row.") + id);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    // Names and output are cut, never widened past the window: one line of the name, two of the output.
    auto *name = new WrappedText(1, ThemeColor::primary(), row);
    name->setObjectName(QStringLiteral("settings.history.name"));
    QFont nameFont = Theme::font(Theme::TextStyle::caption);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setText(record.commandName);
    // Only exit code 0 is green; every other code, negative ones included, is red.
    auto *exit = new ToneLabel(
        ThemeColor::named(record.exitCode == 0 ? Theme::NamedColor::green : Theme::NamedColor::red), row);
    exit->setObjectName(QStringLiteral("settings.history.exit"));
    exit->setFont(Theme::font(10, QFont::Normal, true));
    exit->setText(SettingsController::exitText(record.exitCode));
    // The stretch of 1 gives the name all spare width, which keeps the exit status at its own size
    // at the end of the line.
    top->addWidget(name, 1);
    top->addWidget(exit);
    layout->addLayout(top);

    // A run without output gets no label, so its row is just the top line.
    if (!record.output.isEmpty()) {
        auto *output = new WrappedText(2, ThemeColor::secondary(), row);
        output->setObjectName(QStringLiteral("settings.history.output"));
        output->setFont(Theme::font(10.5, QFont::Normal, true));
        output->setSelectable(true);
        output->setText(record.output);
        layout->addWidget(output);
    }
    return row;
}
