/*
 * Checks when hint bubbles appear, which control's hint is shown, where the bubble goes and how
 * its text is cut. The behaviour tests each build a HintedWindow, send enter and leave events
 * straight to its controls and move a manual clock, so no real time passes and the exact
 * millisecond can be tested. The placement and text tests call HintBubble's functions directly,
 * without a window.
 */
#include "support/ManualDelayScheduler.h"
#include "ui/common/HintBubble.h"
#include "ui/common/HintModifier.h"
#include "ui/common/HintOverlay.h"
#include "ui/common/HoverButton.h"
#include "ui/common/Theme.h"

#include <QEnterEvent>
#include <QPushButton>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The event goes to this control alone and is handled before the call returns. No pointer moves,
// so entering one control sends no leave to another; a test must call leave itself.
void enter(QWidget *control) {
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(control, &event);
}

void leave(QWidget *control) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(control, &event);
}

// A root with its overlay on a scheduler the test drives, and two hinted buttons, one inside the other.
struct HintedWindow {
    // Shared between the test, which advances it, and the overlay, which is given it as its
    // scheduler. Declared before root, it outlives the widgets in root, which are destroyed first.
    std::shared_ptr<ManualDelayScheduler> clock = std::make_shared<ManualDelayScheduler>();
    QWidget root;
    HintOverlay *overlay;
    QPushButton *outer;
    QPushButton *inner;

    HintedWindow() {
        root.resize(300, 200);
        outer = new QPushButton(&root);
        outer->setGeometry(10, 10, 120, 60);
        // A child of outer, so the pointer can be over both at once; laterControlWins depends on
        // this nesting.
        inner = new QPushButton(outer);
        inner->setGeometry(5, 5, 30, 30);
        overlay = new HintOverlay(&root, clock);
        setHint(outer, QStringLiteral("Outer"));
        setHint(inner, QStringLiteral("Inner"));
        root.show();
    }
};

} // namespace

class TestHints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsAfterHalfASecond();
    void leavingEarlyShowsNothing();
    void laterControlWins();
    void hidingTheControlHidesItsHint();
    void reshownControlStartsAtRest();
    void hintIsTheAccessibleName();
    void placement_data();
    void placement();
    void longTextsKeepTwoLines();
};

void TestHints::showsAfterHalfASecond() {
    HintedWindow window;
    enter(window.outer);
    // Together with the 1 ms step below, this pins the delay at 500 ms: nothing at 499, the bubble
    // at 500. The manual clock runs a callback whose due time equals the current time.
    window.clock->advance(499ms);
    QVERIFY(!window.overlay->shownControl());
    window.clock->advance(1ms);
    QCOMPARE(window.overlay->shownControl(), window.outer);
    QCOMPARE(window.overlay->shownText(), QStringLiteral("Outer"));
    // Below its control, left-aligned with it, 4 apart.
    const QRectF bubble = window.overlay->bubbleRect();
    // The button spans 10 to 70 vertically, so the bubble's top is 70 + 4 = 74.
    QCOMPARE(bubble.left(), 10.0);
    QCOMPARE(bubble.top(), 74.0);
    leave(window.outer);
    QVERIFY(!window.overlay->shownControl());
}

void TestHints::leavingEarlyShowsNothing() {
    HintedWindow window;
    enter(window.outer);
    window.clock->advance(499ms);
    leave(window.outer);
    // Takes the clock to 1499 ms, well past the 500 ms at which the abandoned wait would have
    // ended.
    window.clock->advance(1000ms);
    QVERIFY(!window.overlay->shownControl());
    // Entering again starts the wait over.
    enter(window.outer);
    window.clock->advance(499ms);
    QVERIFY(!window.overlay->shownControl());
    window.clock->advance(1ms);
    QCOMPARE(window.overlay->shownControl(), window.outer);
}

void TestHints::laterControlWins() {
    HintedWindow window;
    enter(window.inner);
    window.clock->advance(100ms);
    // Inner is due at 500 ms and outer at 600 ms, so the next advance, to 600 ms, runs both with
    // outer's last. Inner's hint is still expected, so the winner is not the control entered or
    // shown last.
    enter(window.outer);
    window.clock->advance(500ms);
    QCOMPARE(window.overlay->shownText(), QStringLiteral("Inner"));
    // Outer is still hovered and its wait is over, so its hint must take over at once, without the
    // clock moving.
    leave(window.inner);
    QCOMPARE(window.overlay->shownText(), QStringLiteral("Outer"));
}

void TestHints::hidingTheControlHidesItsHint() {
    HintedWindow window;
    enter(window.outer);
    window.outer->hide();
    window.clock->advance(1000ms);
    // An empty queue alone would not prove a cancel, since a callback that ran is removed too. The
    // check that no control is shown rules out that it ran and showed the hint.
    QCOMPARE(window.clock->pendingCount(), 0);
    QVERIFY(!window.overlay->shownControl());
    // A control that goes away while waiting leaves nothing behind to run.
    enter(window.inner);
    // Deleting a child takes it out of its parent, so the window's own teardown won't delete it
    // again. The clock isn't advanced afterwards, so the queue can only be empty if nothing was
    // left waiting.
    delete window.inner;
    QCOMPARE(window.clock->pendingCount(), 0);
}

void TestHints::reshownControlStartsAtRest() {
    // Hidden while its bubble shows (a clear button that clears itself away), then shown again: a hidden
    // control gets no Leave, so nothing of its hover may survive the hiding.
    HintedWindow window;
    auto *button = new HoverButton(HoverIconButtonStyle::standard(20), &window.root);
    setHint(button, QStringLiteral("Clear"));
    // The window is already showing, and a child added to a visible parent stays hidden until
    // shown itself.
    button->show();
    enter(button);
    window.clock->advance(500ms);
    QCOMPARE(window.overlay->shownText(), QStringLiteral("Clear"));
    QVERIFY(button->isHovered());
    button->hide();
    button->show();
    QVERIFY(!window.overlay->shownControl());
    QVERIFY(!button->isHovered());
    // Read straight after reshowing, with no event loop in between: the progress must drop to 0 at
    // once instead of fading out.
    QCOMPARE(button->hoverProgress(), 0.0);
}

void TestHints::hintIsTheAccessibleName() {
    HintedWindow window;
    QCOMPARE(window.outer->accessibleName(), QStringLiteral("Outer"));
    setHint(window.outer, QStringLiteral("Copied"));
    QCOMPARE(window.outer->accessibleName(), QStringLiteral("Copied"));
    QCOMPARE(hintText(window.outer), QStringLiteral("Copied"));
    // The second setHint must reuse the modifier, not add another. The search stays on direct
    // children because a recursive one would also reach the modifier of inner, which is a child of
    // outer.
    QCOMPARE(window.outer->findChildren<HintModifier *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void TestHints::placement_data() {
    QTest::addColumn<QRectF>("control");
    QTest::addColumn<bool>("rightAligned");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QRectF>("frame");
    // A 100 x 20 bubble on a 400 x 300 surface.
    QTest::newRow("left half, room below")
        << QRectF(20, 10, 30, 30) << false << true << QRectF(20, 44, 100, 20);
    // The centre is 185 + 15 = 200, exactly half of 400, so only a centre beyond the middle aligns
    // right.
    QTest::newRow("centre exactly is left-aligned")
        << QRectF(185, 10, 30, 30) << false << true << QRectF(185, 44, 100, 20);
    // The control's right edge is 340, and 340 - 100 puts the bubble's left at 240.
    QTest::newRow("right half lines up right edges")
        << QRectF(300, 10, 40, 30) << true << true << QRectF(240, 44, 100, 20);
    // The control ends at 260, leaving 300 - 260 = 40. Above it, the top is 230 - 4 - 20 = 206.
    QTest::newRow("exactly 40 of room below goes above")
        << QRectF(20, 230, 30, 30) << false << false << QRectF(20, 206, 100, 20);
    // Ending at 259 leaves 41, which is enough: the top is 259 + 4 = 263.
    QTest::newRow("41 of room below stays below")
        << QRectF(20, 229, 30, 30) << false << true << QRectF(20, 263, 100, 20);
    QTest::newRow("at the left edge keeps 8 inside")
        << QRectF(2, 10, 20, 20) << false << true << QRectF(8, 34, 100, 20);
    // Lining up right edges at 397 would start the bubble at 297. Its right edge may reach only
    // 400 - 8 = 392, so it starts at 292.
    QTest::newRow("3 from the right edge keeps 8 inside")
        << QRectF(367, 10, 30, 20) << true << true << QRectF(292, 34, 100, 20);
}

void TestHints::placement() {
    QFETCH(QRectF, control);
    QFETCH(bool, rightAligned);
    QFETCH(bool, below);
    QFETCH(QRectF, frame);
    const HintBubble::Placement placement = HintBubble::place(QSizeF(100, 20), control, QSizeF(400, 300));
    QCOMPARE(placement.rightAligned, rightAligned);
    QCOMPARE(placement.below, below);
    QCOMPARE(placement.frame, frame);
}

void TestHints::longTextsKeepTwoLines() {
    const QFont font = Theme::font(11.5);
    const QString text =
        QStringLiteral("A hint that goes on and on, much longer than any bubble can hold in two "
                       "lines of text at two hundred and forty pixels, so its end is cut off.");
    const QStringList lines = HintBubble::lines(text, font);
    QCOMPARE(lines.size(), 2);
    // The character is the ellipsis, which shows that the second line was cut rather than the rest
    // silently dropped.
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(HintBubble::size(text, font).width() <= HintBubble::maximumWidth);
    // A short text makes a bubble only as wide as itself plus the padding.
    const qreal shortWidth = HintBubble::size(QStringLiteral("Edit"), font).width();
    // The text width is rounded up to a whole pixel before the padding of 16 is added, so a text
    // 21.3 wide would give 22 + 16 = 38.
    QCOMPARE(shortWidth, std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("Edit"))) + 16);
}

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
