#include "ui/popover/NoticeSection.h"

#include "core/l10n/L10n.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Symbols.h"
#include "ui/common/TextBounds.h"
#include "ui/popover/state/UIScaleMetrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int dismissButtonSize = 20;

void setColor(QWidget *widget, const ThemeColor &color, const QPalette &from) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color.resolve(from));
    widget->setPalette(palette);
}

// A notice's label, whose whole text can change after it is laid out.
class NoticeLabel : public QLabel {
public:
    using QLabel::QLabel;
    virtual void setWholeText(const QString &text) = 0;
};

// Keeps one line, cut with an ellipsis at the width the layout gives it.
class ElidingLabel : public NoticeLabel {
public:
    ElidingLabel(const QString &text, QWidget *parent) : NoticeLabel(parent) {
        setTextFormat(Qt::PlainText);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setWholeText(text);
    }

    void setWholeText(const QString &text) override {
        m_full = text;
        setText(testAttribute(Qt::WA_Resized) ? TextBounds::elided(QFontMetricsF(font()), m_full, width())
                                              : TextBounds::head(text, TextBounds::hintLimit));
        setAccessibleName(TextBounds::head(text, TextBounds::hintLimit));
    }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QString shown = TextBounds::elided(QFontMetricsF(font()), m_full, event->size().width());
        if (shown != text())
            setText(shown);
    }

private:
    QString m_full;
};

// Plain text wrapped to its width, at word boundaries where it can and anywhere where it must (long paths and
// output lines), up to a number of lines, the last one cut at its end when more follows. Its height is that
// of the lines as they are drawn, descenders and underscores of the last one included.
class WrappedTextLabel : public NoticeLabel {
public:
    WrappedTextLabel(const QString &text, int maxLines, QWidget *parent)
        : NoticeLabel(parent), m_maxLines(maxLines > 0 ? maxLines : NoticePieces::wrapLineLimit) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setWholeText(text);
    }

    void setWholeText(const QString &text) override {
        m_full = text;
        m_measuredWidth = -1;
        setText(shownText(testAttribute(Qt::WA_Resized) ? width() : hintWidth));
        setAccessibleName(TextBounds::head(text, TextBounds::hintLimit));
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (width != m_measuredWidth || font() != m_measuredFont) {
            m_measuredWidth = width;
            m_measuredFont = font();
            m_measuredHeight = linesHeight(shownText(width));
        }
        return m_measuredHeight;
    }
    QSize sizeHint() const override {
        const int width =
            std::min(int(std::ceil(TextBounds::advance(QFontMetricsF(font()), m_full))) + 2, hintWidth);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, linesHeight(QString())}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        const QString shown = shownText(event->size().width());
        if (shown != text())
            setText(shown);
    }
    void changeEvent(QEvent *event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            m_measuredWidth = -1;
    }

private:
    static constexpr int hintWidth = 360;

    QString shownText(int width) const {
        return TextBounds::wrapped(m_full, font(), width, m_maxLines).lines.join(QLatin1Char('\n'));
    }
    // As the label draws them: every line as high as its tallest glyph, fallback fonts included.
    int linesHeight(const QString &shown) const {
        const QRect drawn =
            fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), int(alignment()),
                                       shown.isEmpty() ? QStringLiteral(" ") : shown);
        return std::max(drawn.height(), fontMetrics().height()) + 1;
    }

    QString m_full;
    int m_maxLines;
    mutable int m_measuredWidth = -1;
    mutable QFont m_measuredFont;
    mutable int m_measuredHeight = 0;
};

} // namespace

NoticeSection::NoticeSection(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(16, 8, 12, 8);
    m_row->setSpacing(rowSpacing);
    // Not fixed: a fixed height would be the height without wrapping, and cut the lines that wrap.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void NoticeSection::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::primaryColor(palette(), fillOpacity));
    painter.fillRect(QRect(0, 0, width(), 1), Theme::hairlineStrokeColor(palette()));
}

namespace NoticePieces {

SymbolView *bannerIcon(const QString &symbol, const ThemeColor &color, UIScale scale, QWidget *parent) {
    auto *icon = new SymbolView(symbol, iconFontSize(scale), color, parent);
    restyleBannerIcon(icon, scale);
    return icon;
}

void restyleBannerIcon(SymbolView *icon, UIScale scale) {
    icon->setGlyphSize(iconFontSize(scale));
    icon->setSlotWidth(iconFrameSize(scale));
    // As high as the first line of text beside it, so the glyph sits on that line's middle.
    icon->setFixedHeight(std::max(qRound(iconFontSize(scale)),
                                  QFontMetrics(Theme::font(bodyFontSize(scale), QFont::Medium)).height()));
}

HoverButton *smallIconButton(const QString &symbol, UIScale scale, QWidget *parent) {
    auto *button = new HoverButton(HoverIconButtonStyle::standard(dismissButtonSize), parent);
    button->setSymbol(symbol);
    restyleSmallIconButton(button, scale);
    button->setForeground(ThemeColor::secondary());
    return button;
}

void restyleSmallIconButton(HoverButton *button, UIScale scale) {
    button->setSymbolSize(smallFontSize(scale));
}

HoverButton *dismissButton(UIScale scale, QWidget *parent) {
    HoverButton *button = smallIconButton(QStringLiteral("xmark"), scale, parent);
    restyleDismissButton(button, scale);
    return button;
}

void restyleDismissButton(HoverButton *button, UIScale scale) {
    restyleSmallIconButton(button, scale);
    // It has no hint; screen readers still need a name for it.
    button->setAccessibleName(L10n::string(QStringLiteral("popover.dismiss")));
}

QLabel *textLabel(const QString &text, const QFont &font, const ThemeColor &color, QWidget *parent,
                  int maxLines) {
    auto *label = new WrappedTextLabel(text, maxLines, parent);
    label->setFont(font);
    setColor(label, color, label->palette());
    return label;
}

QLabel *singleLineLabel(const QString &text, const QFont &font, const ThemeColor &color, QWidget *parent) {
    auto *label = new ElidingLabel(text, parent);
    label->setFont(font);
    setColor(label, color, label->palette());
    return label;
}

void restyle(QLabel *label, const QString &text, const QFont &font, const ThemeColor &color,
             const QPalette &from) {
    label->setFont(font);
    setColor(label, color, from);
    // After the font: the text is wrapped or cut with the font it is drawn in.
    if (auto *notice = dynamic_cast<NoticeLabel *>(label))
        notice->setWholeText(text);
    else
        label->setText(text);
}

QWidget *textColumn(const QList<QWidget *> &lines, QWidget *parent) {
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Texts take the whole width to wrap in; buttons keep their own width.
    for (QWidget *line : lines)
        layout->addWidget(line, 0, qobject_cast<QLabel *>(line) ? Qt::Alignment() : Qt::AlignLeft);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return column;
}

void addSpacer(QHBoxLayout *row) {
    row->addSpacing(4);
}

} // namespace NoticePieces
