/*
 * Renders symbols by name into images and judges them by their pixels: how many are covered, what
 * colour the opaque ones have, and whether two images are equal. The generic symbol is the
 * yardstick: a name in use must differ from it, and an unknown name must give exactly it. The
 * application icon is checked by size and coverage at several sides. A last slot draws a contact
 * sheet for the eye and is skipped unless an environment variable gives it a path.
 */
#include "ui/common/Symbols.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Every symbol a view, the editor's icon menu or the example tree names.
const QStringList usedNames{"accessibility",
                            "apple.terminal",
                            "arrow.down",
                            "arrow.triangle.branch",
                            "arrow.up",
                            "bolt.fill",
                            "cat",
                            "checkmark",
                            "checkmark.circle",
                            "checkmark.circle.fill",
                            "chevron.down",
                            "chevron.left",
                            "chevron.right",
                            "chevron.up",
                            "doc.on.doc",
                            "doc.text",
                            "exclamationmark.shield",
                            "exclamationmark.shield.fill",
                            "exclamationmark.triangle.fill",
                            "flame",
                            "folder",
                            "gearshape",
                            "hammer",
                            "hand.raised",
                            "hand.raised.fill",
                            "icloud",
                            "link",
                            "lock.shield",
                            "macwindow",
                            "macwindow.badge.plus",
                            "magnifyingglass",
                            "menubar.arrow.up.rectangle",
                            "menubar.rectangle",
                            "network",
                            "pencil",
                            "play.fill",
                            "play.square.stack",
                            "plus",
                            "plus.rectangle.on.rectangle",
                            "plus.square.on.square",
                            "power",
                            "rectangle.split.2x2",
                            "rectangle.split.3x1",
                            "server.rack",
                            "shippingbox",
                            "sparkles",
                            "square.and.arrow.down",
                            "square.and.arrow.up",
                            "terminal",
                            "terminal.fill",
                            "trash",
                            "wrench.and.screwdriver",
                            "xmark",
                            "xmark.circle.fill"};

// A fixed size and one pixel format make two results comparable with ==, so only the name and the
// colour can make them differ. ARGB32 is not premultiplied, so colours can be read straight from
// the pixels.
QImage render(const QString &name, const QColor &color) {
    return Symbols::pixmap(name, 24, color).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts faintly covered edge pixels too, since any alpha above 0 is enough. The image needs an
// alpha channel: without one, qAlpha gives 255 everywhere and a blank picture would count as full.
int coveredPixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace

class TestSymbols : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyUsedNameIsDrawn();
    void unknownNamesGetTheGenericSymbol_data();
    void unknownNamesGetTheGenericSymbol();
    void symbolsTakeThePaintedColour();
    void appIconIsScalable();
    void sheet();
};

void TestSymbols::everyUsedNameIsDrawn() {
    const QImage generic = render(QString::fromLatin1(Symbols::genericName), Qt::black);
    for (const QString &name : usedNames) {
        // The names share one test function, so the message has to carry the name, and the first
        // failure ends the loop with later names unchecked.
        QVERIFY2(Symbols::has(name), qPrintable(name));
        const QImage image = render(name, Qt::black);
        // A drawing that failed to parse renders nothing; a stand-in would look like the generic symbol.
        QVERIFY2(coveredPixels(image) > 20, qPrintable(name));
        // This also means the generic symbol's own name cannot be added to the list: it would
        // equal itself and fail.
        QVERIFY2(image != generic, qPrintable(name));
    }
}

void TestSymbols::unknownNamesGetTheGenericSymbol_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << QStringLiteral("no.such.symbol");
    QTest::newRow("empty") << QString();
    QTest::newRow("a path") << QStringLiteral("../icons/zorvane");
}

void TestSymbols::unknownNamesGetTheGenericSymbol() {
    QFETCH(QString, name);
    // An unknown name still yields a drawing, so only this query tells it apart from a known one.
    QVERIFY(!Symbols::has(name));
    const QImage image = render(name, Qt::black);
    QVERIFY(coveredPixels(image) > 20);
    QCOMPARE(image, render(QString::fromLatin1(Symbols::genericName), Qt::black));
}

void TestSymbols::symbolsTakeThePaintedColour() {
    const QImage image = render(QStringLiteral("bolt.fill"), QColor(255, 149, 0));
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Edge pixels are partly transparent, and their colour may be rounded when the alpha
            // is divided out again. Only fully opaque pixels can be held to the exact colour.
            if (qAlpha(pixel) < 255)
                continue;
            ++opaque;
            QCOMPARE(QColor(pixel), QColor(255, 149, 0));
        }
    }
    // With no opaque pixel at all the loop above would compare nothing and pass.
    QVERIFY(opaque > 20);
}

void TestSymbols::appIconIsScalable() {
    const QIcon icon = Symbols::appIcon();
    QVERIFY(!icon.isNull());
    for (int side : {16, 34, 256}) {
        // An icon made only of fixed pictures is not enlarged beyond its biggest one, so a width
        // equal to the side at 256 shows that it can fill that size.
        const QImage image = icon.pixmap(side, side).toImage();
        QCOMPARE(image.width(), side);
        // More than half the square must be covered: over 128 pixels at side 16, and over 32768 at
        // 256.
        QVERIFY(coveredPixels(image.convertToFormat(QImage::Format_ARGB32)) > side * side / 2);
    }
}

// Not a check: with ZORVANE_SYMBOL_SHEET set, writes every symbol to one picture to look at.
void TestSymbols::sheet() {
    const QString path = qEnvironmentVariable("ZORVANE_SYMBOL_SHEET");
    // A variable that is set but empty reads the same as one that is unset, and skips too.
    if (path.isEmpty())
        QSKIP("ZORVANE_SYMBOL_SHEET is not set");
    const QStringList names = Symbols::names();
    constexpr int cell = 96;
    // Eight cells to a row, with the row count rounded up: 17 names give (17 + 7) / 8 = 3 rows, so
    // the sheet is 768 by 288.
    QImage sheet(cell * 8, cell * int((names.size() + 7) / 8), QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(QFont(QStringLiteral("Sans"), 7));
    for (int i = 0; i < names.size(); ++i) {
        // Index 10 lands in column 2 of row 1, with its corner at 192, 96.
        const QRect box((i % 8) * cell, (i / 8) * cell, cell, cell);
        Symbols::paint(painter, QRectF(box.x() + 28, box.y() + 10, 40, 40), names.at(i), Qt::black);
        Symbols::paint(painter, QRectF(box.x() + 8, box.y() + 56, 16, 16), names.at(i), Qt::darkBlue);
        // The names have dots but no spaces, so they may break anywhere to stay within the 92
        // pixels. The text starts at 74, just below the small symbol, which ends at 72.
        painter.drawText(box.adjusted(2, 74, -2, 0), Qt::AlignHCenter | Qt::TextWrapAnywhere, names.at(i));
    }
    // Painting has to be finished before the image is written out.
    painter.end();
    QVERIFY(sheet.save(path));
}

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
