/*
 * Stacks a magnifying glass above a wrapped message, both centred. The constructor sets text and
 * colour but no font, so the label keeps its inherited one until setScale is called. No event is
 * handled here: the owner reports changes of language and palette through retranslate and retint.
 */
#include "ui/popover/list/NoSearchResults.h"

#include "core/l10n/L10n.h"
#include "ui/common/Symbols.h"
#include "ui/popover/list/ListFaceParts.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

NoSearchResults::NoSearchResults(QWidget *parent)
    : QWidget(parent), m_message(ListFaceParts::centredLabel(QStringLiteral("message"), this)) {
    setObjectName(QStringLiteral("popover.noSearchResults"));
    auto *glyph = new SymbolView(QStringLiteral("magnifyingglass"), glyphSize, ThemeColor::tertiary(), this);
    glyph->setObjectName(QStringLiteral("glyph"));
    // The label already has this widget as its parent, whose palette the tint needs.
    ListFaceParts::tintSecondary(m_message);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, ListFaceParts::outerPadding, 0, ListFaceParts::outerPadding);
    layout->setSpacing(8);
    layout->addWidget(glyph, 0, Qt::AlignHCenter);
    layout->addWidget(m_message);
    retranslate();
}

void NoSearchResults::retint() {
    ListFaceParts::tintSecondary(m_message);
}

void NoSearchResults::setScale(UIScale scale) {
    m_message->setFont(Theme::font(bodyFontSize(scale)));
}

void NoSearchResults::retranslate() {
    m_message->setText(L10n::string(QStringLiteral("popover.search.empty")));
}
