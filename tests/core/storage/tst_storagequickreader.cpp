/*
 * Makes sure that the quick reader answers for ordinary files itself, and that it takes only the
 * bytes behind the data as room to read into. The first test goes through StorageFormat::decode,
 * which reports the reader that answered, and compares the tree with that of thoroughReading. The
 * second leaves StorageFormat out for reading: it wraps bytes in PaddedBytes, checks whether they
 * were copied or used in place, and passes them to StorageQuickReader::items.
 */
#include "core/model/TerminalCatalogue.h"
#include "core/storage/StorageFormat.h"
#include "core/storage/StorageQuickReader.h"
#include "fuzz/StorageReadersAgree.h"
#include "support/TestSupport.h"

#include "StorageFixtures.h"

#include <QtTest>

#include <cstring>

using StorageFixtures::deepChain;
using StorageFixtures::head;
using StorageFixtures::withRoomBehind;
using StorageReadersAgree::thoroughReading;
using TestSupport::nestedItemsJson;

// The quick reader itself: that it keeps answering for ordinary files, and where it reads.
class TestStorageQuickReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ordinaryFilesAreReadTheQuickWay_data();
    void ordinaryFilesAreReadTheQuickWay();
    void onlyRoomBehindTheDataCounts();
};

// Every file the writer makes, and the hand-written forms of every field, are read by the quick reader:
// were it to give up on them, every other test would still pass on the thorough reader alone.
void TestStorageQuickReader::ordinaryFilesAreReadTheQuickWay_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty tree") << StorageFormat::encode({});
    QTest::newRow("example tree") << StorageFormat::encode(CommandItem::sampleCommands(TargetTerminal::tmux));
    QList<CommandItem> everyValue;
    for (const TargetTerminal terminal : TargetTerminals::allCases()) {
        for (const ExecutionMode mode : ExecutionModes::allCases()) {
            CommandItem item;
            item.name = QStringLiteral("%1 %2").arg(rawValue(terminal), rawValue(mode));
            // One text with what the writer must escape (quotes, slashes, a tab), a character of
            // two bytes, one of four bytes, and braces that must not be taken for structure.
            item.command = QStringLiteral("cd \"/srv/a b\" && echo \u00e9\U0001F600\t{{x:1}}");
            item.targetTerminal = terminal;
            item.executionMode = mode;
            // The number of items so far drives both flags, so they go through every combination:
            // item 0 has both, item 1 neither, item 2 only the first, item 3 only the second.
            item.keepCurrentDirectory = everyValue.size() % 2 == 0;
            item.requiresConfirmation = everyValue.size() % 3 == 0;
            everyValue.append(item);
        }
    }
    for (const CommandColorTag color : CommandColorTags::allCases()) {
        CommandItem item;
        item.colorTag = color;
        item.workingDirectory = QStringLiteral("~/projects/%1").arg(rawValue(color));
        item.iconName = QStringLiteral("hammer");
        item.tmuxTarget = QStringLiteral("work:%1.0").arg(everyValue.size());
        item.subcommands = deepChain(3);
        everyValue.append(item);
    }
    QTest::newRow("every terminal, mode, colour and flag") << StorageFormat::encode(everyValue);
    CommandItem blank;
    blank.workingDirectory = QString();
    blank.iconName = QString();
    blank.tmuxTarget = QString();
    QTest::newRow("empty texts, present and absent") << StorageFormat::encode({blank, CommandItem()});
    QTest::newRow("sub-commands as deep as allowed") << nestedItemsJson(511);
    QList<CommandItem> large;
    for (int i = 0; i < 60; ++i)
        large.append(deepChain(40));
    QTest::newRow("a tree of 2,400 folders") << StorageFormat::encode(large);
    // Three items: the bare required keys, then nulls with old or unknown names, then values of
    // the wrong type and unknown keys. None of these may make the quick reader give up.
    QTest::newRow("written by hand: only the required keys, nulls, legacy and unknown values")
        << "[" + head + "}, " + head +
               R"(, "workingDirectory": null, "iconName": null, "tmuxTarget": null, "colorTag": "magenta", "keepCurrentDirectory": null, "requiresConfirmation": null, "subcommands": null, "executionMode": "newWindowOrTab", "targetTerminal": "hyper"}, )" +
               head +
               R"(, "targetTerminal": 7, "executionMode": false, "colorTag": 1.5, "shortcut": "x", "pinned": true, "order": -3, "note": null}])";
    QTest::newRow("written by hand: escapes in keys and texts, lower-case id") << QByteArray(
        R"([{"\u0069d":"6f9619ff-8b86-d011-b42d-00c04fc964ff","n\u0061me":"\u00e9\ud83d\ude00","command":"a\/b\n"}])");
}

void TestStorageQuickReader::ordinaryFilesAreReadTheQuickWay() {
    QFETCH(QByteArray, text);
    const auto expected = thoroughReading(text);
    // A row that the reference refuses would prove nothing here, so each text must be a valid
    // file.
    QVERIFY2(expected.has_value(), expected ? "" : qPrintable(expected.error()));
    // Starts as the answer that fails the test, so a decode that did not set it could not pass.
    StorageFormat::Reader answered = StorageFormat::Reader::thorough;
    const auto read = StorageFormat::decode(withRoomBehind(text), &answered);
    QVERIFY(answered == StorageFormat::Reader::quick);
    QVERIFY(read.has_value());
    QCOMPARE(*read, *expected);
}

// Qt 6 can keep a buffer's free room in front of the data (after bytes were taken off its start): such a
// buffer's capacity claims room the reader cannot use.
void TestStorageQuickReader::onlyRoomBehindTheDataCounts() {
    const QList<CommandItem> items = CommandItem::sampleCommands(TargetTerminal::kitty);
    const QByteArray text = StorageFormat::encode(items);
    const qsizetype front = 4 * StorageQuickReader::padding;
    // The front part is never filled in, as it is cut off again below. Only the text behind it is
    // copied in.
    QByteArray roomInFront(front + text.size(), Qt::Uninitialized);
    std::memcpy(roomInFront.data() + front, text.constData(), std::size_t(text.size()));
    roomInFront.remove(0, front);
    QCOMPARE(roomInFront, text);
    // Checks the set-up: the capacity alone must seem to offer enough room, or the next check
    // would not tell the two measures apart.
    QVERIFY(roomInFront.capacity() - roomInFront.size() >= StorageQuickReader::padding);
    QVERIFY(StorageQuickReader::PaddedBytes::roomBehind(roomInFront) < StorageQuickReader::padding);

    // With too little room behind the data, the bytes have to be copied to a buffer that has it.
    // Used in place, the reader would run past the end of the allocation.
    const StorageQuickReader::PaddedBytes copied(roomInFront);
    QVERIFY(!copied.sharesBytesWith(roomInFront));
    QVERIFY(copied.readable() >= std::size_t(text.size() + StorageQuickReader::padding));
    QCOMPARE(StorageQuickReader::items(copied).value_or(QList<CommandItem>{}), items);

    // The opposite case: with enough room behind the text no copy is made, and the same items must
    // come out.
    const QByteArray roomBehind = withRoomBehind(text);
    const StorageQuickReader::PaddedBytes inPlace(roomBehind);
    QVERIFY(inPlace.sharesBytesWith(roomBehind));
    QCOMPARE(StorageQuickReader::items(inPlace).value_or(QList<CommandItem>{}), items);
}

QTEST_GUILESS_MAIN(TestStorageQuickReader)
#include "tst_storagequickreader.moc"
