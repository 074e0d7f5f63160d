/*
 * Builds the column of title, subtitle and buttons that stands in for the rows of a level without
 * commands, and passes the buttons' clicks on to the popover's operations. One flag, whether the
 * level is the top one, picks the wording and decides whether the import and examples buttons
 * show. A change of level and a change of language both end in retranslate, which reads that flag.
 * The constructor sets texts but no fonts; those come from setScale, which the owner has to call
 * once after construction and again for a new scale.
 */
#include "ui/popover/list/CommandListEmptyState.h"

#include "core/l10n/L10n.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Theme.h"
#include "ui/popover/list/ListFaceParts.h"
#include "ui/popover/state/PopoverOperations.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int subtitlePadding = 24;

} // namespace

CommandListEmptyState::CommandListEmptyState(PopoverOperations &popover, QWidget *parent)
    : QWidget(parent), m_popover(popover),
      m_title(ListFaceParts::centredLabel(QStringLiteral("title"), this)),
      m_subtitle(ListFaceParts::centredLabel(QStringLiteral("subtitle"), this)),
      m_add(new HoverButton(HoverProminentButtonStyle{12, 6, 6}, this)), m_topLevelButtons(new QWidget(this)),
      m_importProject(new HoverButton(HoverPillButtonStyle{.horizontalPadding = 12, .verticalPadding = 6},
                                      m_topLevelButtons)),
      m_loadExamples(new HoverButton(HoverPillButtonStyle{.horizontalPadding = 12, .verticalPadding = 6},
                                     m_topLevelButtons)) {
    setObjectName(QStringLiteral("popover.emptyState"));
    // A translation may use emphasis or a link; Markdown that does not parse still shows as its text.
    m_subtitle->setTextFormat(Qt::MarkdownText);
    // The column's layout has no side margins, so the subtitle brings its own.
    m_subtitle->setContentsMargins(subtitlePadding, 0, subtitlePadding, 0);
    ListFaceParts::tintSecondary(m_subtitle);
    m_add->setObjectName(QStringLiteral("popover.emptyState.addButton"));
    m_add->setSymbol(QStringLiteral("plus"));
    m_importProject->setObjectName(QStringLiteral("popover.importProjectButton"));
    m_importProject->setSymbol(QStringLiteral("shippingbox"));
    m_loadExamples->setObjectName(QStringLiteral("popover.emptyState.loadExamplesButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, ListFaceParts::outerPadding, 0, ListFaceParts::outerPadding);
    layout->setSpacing(8);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    // Comes on top of the layout's spacing, so the buttons stand further from the text than the
    // subtitle does from the title.
    layout->addSpacing(8);
    layout->addWidget(m_add, 0, Qt::AlignHCenter);
    auto *pills = new QHBoxLayout(m_topLevelButtons);
    pills->setContentsMargins(0, 0, 0, 0);
    pills->setSpacing(8);
    pills->addWidget(m_importProject);
    pills->addWidget(m_loadExamples);
    layout->addWidget(m_topLevelButtons, 0, Qt::AlignHCenter);

    connect(m_add, &HoverButton::clicked, this, [this] { m_popover.addCommandHere(); });
    connect(m_importProject, &HoverButton::clicked, this, [this] { m_popover.importProject(); });
    connect(m_loadExamples, &HoverButton::clicked, this, [this] { m_popover.loadExamples(); });
    // Needed here although the owner sets the level later: m_topLevel starts as true, so a first
    // setTopLevel(true) returns early and would leave the labels blank.
    retranslate();
}

void CommandListEmptyState::retint() {
    ListFaceParts::tintSecondary(m_subtitle);
}

// The section calls this at every reload, so an unchanged level stops before the texts are set
// again.
void CommandListEmptyState::setTopLevel(bool topLevel) {
    if (m_topLevel == topLevel)
        return;
    m_topLevel = topLevel;
    retranslate();
}

void CommandListEmptyState::setScale(UIScale scale) {
    m_title->setFont(Theme::font(titleFontSize(scale), QFont::Medium));
    m_subtitle->setFont(Theme::font(bodyFontSize(scale)));
    for (HoverButton *button : {m_add, m_importProject, m_loadExamples})
        button->setFont(Theme::font(bodyFontSize(scale), QFont::Medium));
}

void CommandListEmptyState::retranslate() {
    m_title->setText(L10n::string(m_topLevel ? QStringLiteral("popover.empty.title")
                                             : QStringLiteral("popover.subcommands.empty.title")));
    m_subtitle->setText(L10n::string(m_topLevel ? QStringLiteral("popover.empty.subtitle")
                                                : QStringLiteral("popover.subcommands.empty.subtitle")));
    m_add->setText(L10n::string(m_topLevel ? QStringLiteral("popover.empty.cta")
                                           : QStringLiteral("popover.subcommands.empty.cta")));
    // The accessible name is stored apart from the text, so it has to be set again after each new
    // text or a screen reader would keep the old words.
    m_add->setAccessibleName(m_add->text());
    m_importProject->setText(L10n::string(QStringLiteral("settings.storage.import_project_button")));
    m_importProject->setAccessibleName(m_importProject->text());
    m_loadExamples->setText(L10n::string(QStringLiteral("popover.empty.load_examples")));
    m_loadExamples->setAccessibleName(m_loadExamples->text());
    // Hiding the container takes both buttons with it, and the column's layout leaves no room for
    // a hidden widget.
    m_topLevelButtons->setVisible(m_topLevel);
}
