/*
 * Lays out the add button, the key hints and the quit button, and keeps them in step with the
 * popover. Changes of selection, search text, questions or commands rebuild only the hints, while
 * a change of folder, size or language goes through the full refresh, which ends by rebuilding the
 * hints too. Adding is left to the controller. Quitting is queued on the application, so the click
 * handler returns to the event loop before the application begins to leave.
 */
#include "ui/popover/PopoverFooterBar.h"

#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/BareRow.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Theme.h"
#include "ui/popover/PopoverController.h"
#include "ui/popover/state/PopoverSelection.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QApplication>
#include <QHBoxLayout>

// The 28 for the quit button is only a starting size: the refresh at the end of the constructor
// replaces it with the one for the current scale.
PopoverFooterBar::PopoverFooterBar(PopoverController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller),
      m_add(new HoverButton(HoverProminentButtonStyle{12, 6, 6}, this)), m_hints(new KeyboardHintsView(this)),
      m_quit(new HoverButton(HoverIconButtonStyle::standard(28), this)) {
    setObjectName(QStringLiteral("popover.footer"));
    QHBoxLayout *row = bareRow(this, 8);
    m_add->setObjectName(QStringLiteral("popover.addButton"));
    m_add->setSymbol(QStringLiteral("plus"));
    row->addWidget(m_add);
    row->addSpacing(8);
    // The stretch factor gives the hints all the spare width, which holds the quit button at the
    // far end.
    row->addWidget(m_hints, 1);
    m_quit->setObjectName(QStringLiteral("popover.quitButton"));
    m_quit->setSymbol(QStringLiteral("power"));
    m_quit->setForeground(ThemeColor::secondary());
    row->addWidget(m_quit);

    connect(m_add, &QAbstractButton::clicked, this, [this] { m_controller.addCommandHere(); });
    // Nothing to save or stop first: every change is saved as it is made, and background runs go on.
    connect(m_quit, &QAbstractButton::clicked, this,
            [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });

    PopoverState &state = controller.state();
    CommandStore &store = controller.store();
    // A braced list needs one common type, so only signals with the same signature can share this
    // loop.
    for (auto changed : {&PopoverState::selectedCommandIDChanged, &PopoverState::searchTextChanged})
        connect(&state, changed, this, &PopoverFooterBar::refreshHints);
    connect(&state, &PopoverState::questionsChanged, this, &PopoverFooterBar::refreshHints);
    connect(&store, &CommandStore::commandsChanged, this, &PopoverFooterBar::refreshHints);
    // Needs the full refresh, because the add button's text depends on whether a folder is open.
    connect(&store, &CommandStore::navigationPathChanged, this, &PopoverFooterBar::refresh);
    refresh();
}

void PopoverFooterBar::applyAppearance(const Appearance &appearance) {
    if (appearance.changed & Appearance::sizesOrTexts)
        refresh();
    // Tested apart from sizes and texts, since a change of palette alone needs no new texts or
    // fonts, only new colours in the hints.
    if (appearance.changed & Appearance::Aspect::palette)
        m_hints->retint();
}

// Static and computed from the controller alone, so the hints can be had without a footer bar.
QList<PopoverKeyboardHints::Hint> PopoverFooterBar::keyboardHints(PopoverController &controller) {
    PopoverState &state = controller.state();
    const QList<CommandItem> visible = state.visibleItems();
    // The index is negative when nothing is selected or the selected command is not among the
    // visible rows, for instance while a search filters it out. The hints are then built without a
    // row.
    const qsizetype index = PopoverSelection::indexOf(state.selectedCommandID(), visible);
    return PopoverKeyboardHints::hints(state.isQuestionOpen(),
                                       index >= 0 ? std::optional(visible.at(index)) : std::nullopt,
                                       !controller.store().navigationPath().isEmpty(), state.isSearchEmpty());
}

// Sets everything that depends on the scale, the language or the folder, and can be called any
// number of times. The constructor uses it for the first fill, so those values are set in one
// place.
void PopoverFooterBar::refresh() {
    const UIScale scale = m_controller.store().uiScale();
    const bool isRoot = m_controller.store().navigationPath().isEmpty();
    m_add->setText(isRoot ? L10n::string(QStringLiteral("popover.add_command"))
                          : L10n::string(QStringLiteral("popover.add_subcommand")));
    m_add->setFont(Theme::font(bodyFontSize(scale), QFont::Medium));
    m_quit->setButtonStyle(HoverIconButtonStyle::standard(barButtonSize(scale)));
    m_quit->setFont(Theme::font(powerGlyphSize(scale), QFont::Medium));
    m_quit->setSymbolSize(powerGlyphSize(scale));
    setHint(m_quit, L10n::string(QStringLiteral("popover.quit")));
    refreshHints();
}

void PopoverFooterBar::refreshHints() {
    // The font size goes along with the hints, so a change of scale has to pass through here as
    // well.
    m_hints->setHints(keyboardHints(m_controller), smallFontSize(m_controller.store().uiScale()));
}
