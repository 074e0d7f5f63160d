// Plain stand-ins for the header, breadcrumbs, search, list, footer and folder questions, so the popover
// works end to end; each is replaced by its full version through PopoverSectionFactories::standard().
#include "app/WindowRouter.h"
#include "core/l10n/L10n.h"
#include "core/store/CommandStore.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButtonStyle.h"
#include "ui/common/Symbols.h"
#include "ui/popover/CommandListSection.h"
#include "ui/popover/PopoverSections.h"
#include "ui/popover/PopoverState.h"
#include "ui/popover/UIScaleMetrics.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The key is read as Latin-1, so callers pass plain ASCII names.
QString text(const char *key) {
    return L10n::string(QString::fromLatin1(key));
}

// The layout installs itself on the widget, which must not have one yet, and belongs to it from
// then on.
QHBoxLayout *rowOf(QWidget *widget, int spacing) {
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The button belongs to `parent`; callers add it to a row themselves and give it an object name
// where it must be found again.
HoverButton *iconButton(const QString &symbol, qreal size, qreal glyph, const QString &hint,
                        QWidget *parent) {
    auto *button = new HoverButton(HoverIconButtonStyle::standard(size), parent);
    button->setSymbol(symbol);
    button->setSymbolSize(glyph);
    button->setForeground(ThemeColor::secondary());
    setHint(button, hint);
    return button;
}

QWidget *interimHeader(PopoverState &state, QWidget *parent) {
    const UIScale scale = state.store().uiScale();
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("popover.header"));
    QHBoxLayout *row = rowOf(bar, 12);
    auto *icon = new QLabel(bar);
    icon->setTextFormat(Qt::PlainText);
    const int side = qRound(appIconSize(scale));
    icon->setPixmap(Symbols::appIcon().pixmap(side, side));
    row->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Zorvane"), bar);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Theme::font(titleFontSize(scale), QFont::DemiBold));
    // The stretch gives the title the spare width, which pushes the settings button to the right
    // edge.
    row->addWidget(title, 1);
    HoverButton *settings = iconButton(QStringLiteral("gearshape"), barButtonSize(scale), iconFontSize(scale),
                                       text("popover.settings.help"), bar);
    settings->setObjectName(QStringLiteral("popover.settingsButton"));
    // With the bar as context the connection ends when the bar is destroyed. The state is captured
    // by reference and has to outlive it. Without a router a click does nothing.
    QObject::connect(settings, &QAbstractButton::clicked, bar, [&state] {
        if (WindowRouter *router = state.environment().router)
            router->openWindow(QString::fromLatin1(WindowRouter::settingsWindowID));
    });
    row->addWidget(settings);
    return bar;
}

QWidget *interimBreadcrumbBar(PopoverState &state, QWidget *parent) {
    const UIScale scale = state.store().uiScale();
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("popover.breadcrumbs"));
    QHBoxLayout *row = rowOf(bar, 6);
    HoverButton *back = iconButton(QStringLiteral("chevron.left"), rowButtonSize(scale),
                                   rowButtonGlyphSize(scale), text("popover.breadcrumbs.back"), bar);
    back->setObjectName(QStringLiteral("popover.backButton"));
    QObject::connect(back, &QAbstractButton::clicked, bar, [&state] { state.store().goBack(); });
    row->addWidget(back);
    auto *path = new QLabel(bar);
    path->setTextFormat(Qt::PlainText);
    path->setFont(Theme::font(bodyFontSize(scale)));
    row->addWidget(path, 1);
    // Writes the root's name followed by the name of each item along the path, so a path through A
    // and B reads as root › A › B. At the top level the root stands alone.
    const auto refresh = [&state, path] {
        QStringList names{text("popover.breadcrumbs.root")};
        for (const CommandItem &item : state.store().itemsAlong(state.store().navigationPath()))
            names.append(item.name);
        path->setText(names.join(QStringLiteral(" \u203A ")));
    };
    QObject::connect(&state.store(), &CommandStore::navigationPathChanged, path, refresh);
    // Renaming a folder changes the trail without any navigation, so changed commands refresh it
    // too.
    QObject::connect(&state.store(), &CommandStore::commandsChanged, path, refresh);
    refresh();
    return bar;
}

QWidget *interimSearchBar(PopoverState &state, QWidget *parent) {
    const UIScale scale = state.store().uiScale();
    auto *bar = new QWidget(parent);
    QHBoxLayout *row = rowOf(bar, 8);
    auto *glyph =
        new SymbolView(QStringLiteral("magnifyingglass"), bodyFontSize(scale), ThemeColor::secondary(), bar);
    row->addWidget(glyph);
    auto *field = new QLineEdit(bar);
    field->setObjectName(QStringLiteral("popover.searchField"));
    field->setAccessibleName(text("popover.search.placeholder"));
    field->setPlaceholderText(text("popover.search.placeholder"));
    field->setFrame(false);
    field->setFont(Theme::font(bodyFontSize(scale)));
    // Set before the connections below, so showing the present text is not reported back to the
    // state as an edit.
    field->setText(state.searchText());
    QObject::connect(field, &QLineEdit::textChanged, &state, &PopoverState::setSearchText);
    // Text set elsewhere reaches the field here. The comparison matters while typing: the state
    // answers each edit with this signal, and setting the same text again would throw the cursor
    // to the end.
    QObject::connect(&state, &PopoverState::searchTextChanged, field, [&state, field] {
        if (field->text() != state.searchText())
            field->setText(state.searchText());
    });
    row->addWidget(field, 1);
    // Focus given to the bar goes on to the field, so callers need not know what is inside.
    bar->setFocusProxy(field);
    return bar;
}

QWidget *interimFooter(PopoverState &state, QWidget *parent) {
    const UIScale scale = state.store().uiScale();
    auto *bar = new QWidget(parent);
    QHBoxLayout *row = rowOf(bar, 8);
    auto *add = new HoverButton(HoverProminentButtonStyle{12, 6, 6}, bar);
    add->setObjectName(QStringLiteral("popover.addButton"));
    add->setSymbol(QStringLiteral("plus"));
    add->setFont(Theme::font(bodyFontSize(scale), QFont::Medium));
    add->setText(
        text(state.store().navigationPath().isEmpty() ? "popover.add_command" : "popover.add_subcommand"));
    QObject::connect(add, &QAbstractButton::clicked, bar, [&state] {
        // The path is read at the click, not when the footer is made, so the command is added to
        // the level open at that moment.
        const QList<QUuid> path = state.store().navigationPath();
        if (!CommandStore::canAddCommand(path))
            return;
        // The store is told where the new command goes before the editor window opens. This order
        // lets the editor find the pending addition when it appears.
        state.store().beginAddingCommand(path);
        if (WindowRouter *router = state.environment().router)
            router->openWindow(QString::fromLatin1(WindowRouter::editorWindowID));
    });
    row->addWidget(add);
    row->addStretch(1);
    HoverButton *quit = iconButton(QStringLiteral("power"), barButtonSize(scale), powerGlyphSize(scale),
                                   text("popover.quit"), bar);
    quit->setObjectName(QStringLiteral("popover.quitButton"));
    QObject::connect(quit, &QAbstractButton::clicked, qApp, &QApplication::quit);
    row->addWidget(quit);
    return bar;
}

QWidget *interimFolderQuestion(PopoverState &state, QWidget *parent) {
    auto *question = new QLabel(parent);
    question->setTextFormat(Qt::PlainText);
    question->setFont(Theme::font(bodyFontSize(state.store().uiScale())));
    // Where the store finds no item at the path, the label stays without text.
    if (const std::optional<CommandItem> folder = state.store().item(state.store().navigationPath()))
        question->setText(L10n::format(QStringLiteral("popover.confirm_run_all.title"), folder->name));
    return question;
}

} // namespace

// Fills each slot with a maker that takes the state and a parent. The list is a class, not a
// function, so a small lambda constructs it. One function serves both folder questions, since it
// shows just the folder's name in a sentence.
PopoverSectionFactories PopoverSectionFactories::standard() {
    PopoverSectionFactories factories;
    factories.header = &interimHeader;
    factories.breadcrumbBar = &interimBreadcrumbBar;
    factories.searchBar = &interimSearchBar;
    factories.commandList = [](PopoverState &state, QWidget *parent) -> QWidget * {
        return new CommandListSection(state, parent);
    };
    factories.footer = &interimFooter;
    factories.folderConfirmation = &interimFolderQuestion;
    factories.folderVariablePrompt = &interimFolderQuestion;
    return factories;
}
