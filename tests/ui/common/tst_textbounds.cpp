// Labels that wrap or elide do work bounded by what they can show: a text of megabytes whose every page
// past the first ones cannot be read at all is measured, laid out and drawn as if it were short.
#include "ui/common/ElidedLabel.h"
#include "ui/common/HintBubble.h"
#include "ui/common/TextBounds.h"
#include "ui/common/Theme.h"
#include "ui/common/WrappedText.h"
#include "ui/popover/NoticeSection.h"

#include <QLabel>
#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <functional>

namespace {

// Eight megabytes of text of which only the first `readable` characters can be read: any look further
// ends the test with a fault. Words with underscores and descenders, and line breaks now and then.
class GuardedText {
public:
    static constexpr qsizetype length = 4 << 20;
    static constexpr qsizetype readable = 64 << 10;

    GuardedText() {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        m_bytes = (size_t(length) * sizeof(char16_t) + page - 1) / page * page;
        void *memory = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_data = static_cast<char16_t *>(memory == MAP_FAILED ? nullptr : memory);
        if (!m_data)
            return;
        const QString words = QStringLiteral("second_line_here gypsy jq ");
        for (qsizetype i = 0; i < readable; ++i)
            m_data[i] = i % 997 == 996 ? u'\n' : char16_t(words.at(i % words.size()).unicode());
        const size_t open = (size_t(readable) * sizeof(char16_t) + page - 1) / page * page;
        mprotect(reinterpret_cast<char *>(m_data) + open, m_bytes - open, PROT_NONE);
    }
    ~GuardedText() {
        if (m_data)
            munmap(m_data, m_bytes);
    }
    GuardedText(const GuardedText &) = delete;
    GuardedText &operator=(const GuardedText &) = delete;

    bool isValid() const { return m_data != nullptr; }
    // The text over the guarded memory, without a copy.
    QString text() const { return QString::fromRawData(reinterpret_cast<const QChar *>(m_data), length); }

private:
    char16_t *m_data = nullptr;
    size_t m_bytes = 0;
};

// Asks everything a layout and a paint ask of a label.
void measureAndDraw(QWidget *label) {
    (void)label->sizeHint();
    (void)label->minimumSizeHint();
    if (label->hasHeightForWidth()) {
        (void)label->heightForWidth(0);
        (void)label->heightForWidth(300);
    }
    label->resize(300, label->hasHeightForWidth() ? label->heightForWidth(300) : label->sizeHint().height());
    label->resize(0, label->height());
    label->resize(300, label->height());
    (void)label->grab();
}

} // namespace

class TestTextBounds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelsReadOnlyWhatTheyCanShow_data();
    void labelsReadOnlyWhatTheyCanShow();
    void wrappedTextStopsAtItsLineLimit();
};

void TestTextBounds::labelsReadOnlyWhatTheyCanShow_data() {
    QTest::addColumn<std::function<QWidget *(const QString &)>>("make");
    // Whether a screen reader is given a part of the text (the popover's) or all of it.
    QTest::addColumn<bool>("namesAPart");
    const QFont font = Theme::font(12.5);
    QTest::newRow("a row's elided line")
        << std::function<QWidget *(const QString &)>([](const QString &text) {
               auto *label = new ElidedLabel;
               label->setText(text);
               return label;
           })
        << true;
    QTest::newRow("a banner's wrapped message")
        << std::function<QWidget *(const QString &)>([font](const QString &text) {
               return NoticePieces::textLabel(text, font, ThemeColor::primary(), nullptr);
           })
        << true;
    QTest::newRow("a notice's output, four lines")
        << std::function<QWidget *(const QString &)>([font](const QString &text) {
               return NoticePieces::textLabel(text, font, ThemeColor::secondary(), nullptr, 4);
           })
        << true;
    QTest::newRow("a notice's single line")
        << std::function<QWidget *(const QString &)>([font](const QString &text) {
               return NoticePieces::singleLineLabel(text, font, ThemeColor::primary(), nullptr);
           })
        << true;
    const auto wrappedText = [](int maxLines, bool selectable) {
        return std::function<QWidget *(const QString &)>([maxLines, selectable](const QString &text) {
            auto *label = new WrappedText(maxLines);
            label->setSelectable(selectable);
            label->setText(text);
            return label;
        });
    };
    QTest::newRow("a history output, two selectable lines") << wrappedText(2, true) << false;
    QTest::newRow("a storage path without a line limit") << wrappedText(0, true) << false;
    QTest::newRow("a transfer line without a line limit") << wrappedText(0, false) << false;
}

void TestTextBounds::labelsReadOnlyWhatTheyCanShow() {
    QFETCH(std::function<QWidget *(const QString &)>, make);
    QFETCH(bool, namesAPart);
    const GuardedText guarded;
    QVERIFY(guarded.isValid());
    std::unique_ptr<QWidget> label(make(guarded.text()));
    measureAndDraw(label.get());
    QVERIFY(!label->accessibleName().isEmpty());
    if (namesAPart)
        QVERIFY(label->accessibleName().size() <= TextBounds::hintLimit);
}

void TestTextBounds::wrappedTextStopsAtItsLineLimit() {
    const GuardedText guarded;
    QVERIFY(guarded.isValid());
    const QFont font = Theme::font(12.5);
    // Even at no width at all, where every character would take a line of its own.
    std::unique_ptr<QLabel> label(
        NoticePieces::textLabel(guarded.text(), font, ThemeColor::primary(), nullptr));
    const int lineHeight = std::max(QFontMetrics(font).lineSpacing(), QFontMetrics(font).height());
    QVERIFY(label->heightForWidth(0) <= 2 * NoticePieces::wrapLineLimit * lineHeight);
    label->resize(300, label->heightForWidth(300));
    const QStringList shown = label->text().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), qsizetype(NoticePieces::wrapLineLimit));
    QVERIFY(shown.last().endsWith(QChar(0x2026)));
    // A hint keeps its two lines the same way.
    const QStringList hint = HintBubble::lines(guarded.text(), font);
    QCOMPARE(hint.size(), qsizetype(HintBubble::maximumLines));
    QVERIFY(hint.last().endsWith(QChar(0x2026)));
}

QTEST_MAIN(TestTextBounds)
#include "tst_textbounds.moc"
