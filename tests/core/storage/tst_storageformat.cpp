/*
 * Holds the storage format's writer and reader against Qt's own JSON classes, on hand-written,
 * generated and very large inputs. For writing, a tree goes through StorageFormat::encode and must
 * give the bytes that referenceEncoding builds from QJsonObject, then read back as the same tree.
 * For reading, a text goes to StorageFormat::decode and to thoroughReading, which must agree on
 * the tree or on the words of the error. The remaining tests use real files in a temporary folder,
 * where the order of prefetchFile, writing and readFile is itself what is tested.
 */
#include "core/model/TerminalCatalogue.h"
#include "core/storage/StorageFormat.h"
#include "fuzz/StorageReadersAgree.h"
#include "support/TestSupport.h"

#include "StorageFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// The reference for the file's bytes: Qt's indented JSON of the items' objects (whose keys Qt sorts), with
// every "/" escaped. The writer must match it byte for byte.
QJsonArray referenceJson(const QList<CommandItem> &items);

// Calls the array form for the sub-commands, which calls this one for each of them, so the tree is
// walked by recursion and the array form has to be declared ahead. An optional field gets a key
// only when it holds a value: a present but empty icon name gives "iconName": "", an absent one
// gives no key at all.
QJsonObject referenceJson(const CommandItem &item) {
    QJsonObject object;
    object.insert(QStringLiteral("id"), uuidText(item.id));
    object.insert(QStringLiteral("name"), item.name);
    object.insert(QStringLiteral("command"), item.command);
    if (item.workingDirectory)
        object.insert(QStringLiteral("workingDirectory"), *item.workingDirectory);
    object.insert(QStringLiteral("targetTerminal"), rawValue(item.targetTerminal));
    object.insert(QStringLiteral("executionMode"), rawValue(item.executionMode));
    object.insert(QStringLiteral("keepCurrentDirectory"), item.keepCurrentDirectory);
    // Inserted even when there are no sub-commands, as an empty array, unlike the optional fields
    // around it.
    object.insert(QStringLiteral("subcommands"), referenceJson(item.subcommands));
    object.insert(QStringLiteral("requiresConfirmation"), item.requiresConfirmation);
    if (item.iconName)
        object.insert(QStringLiteral("iconName"), *item.iconName);
    if (item.colorTag)
        object.insert(QStringLiteral("colorTag"), rawValue(*item.colorTag));
    if (item.tmuxTarget)
        object.insert(QStringLiteral("tmuxTarget"), *item.tmuxTarget);
    return object;
}

// Keeps the order of the items, which is part of the file's meaning. An empty list gives an empty
// array, and that ends the recursion.
QJsonArray referenceJson(const QList<CommandItem> &items) {
    QJsonArray array;
    for (const CommandItem &item : items)
        array.append(referenceJson(item));
    return array;
}

// Qt writes a leading U+FEFF of a text as raw bytes, which its own reader then drops: the writer escapes
// it. An opening quote is the only quote not preceded by a backslash that a text's bytes can follow.
QByteArray referenceEncoding(const QList<CommandItem> &items) {
    QByteArray text = QJsonDocument(referenceJson(items)).toJson(QJsonDocument::Indented);
    // JSON has no slash outside its texts, so replacing every one in the finished file changes
    // nothing but texts.
    text.replace("/", "\\/");
    const QByteArray leadingMark = "\"\xef\xbb\xbf";
    // For a text of two marks and a slash, only the first mark follows the opening quote and is
    // escaped; the second stays as raw bytes. The search goes on from the next byte, so every text
    // of the file is looked at.
    for (qsizetype at = text.indexOf(leadingMark); at >= 0; at = text.indexOf(leadingMark, at + 1)) {
        // A text made of a quote and a mark is written as an opening quote, a backslash, a quote
        // and the mark. The second quote matches the pattern, but the backslash before it shows
        // that it belongs to the text, so this mark is left raw.
        if (at == 0 || text.at(at - 1) != '\\')
            text.replace(at + 1, 3, "\\ufeff");
    }
    return text;
}

// Qt's reader with the item rules, as the file was read before it had a reader of its own.
using StorageReadersAgree::thoroughReading;

// Texts drawn from the characters that escaping and UTF-8 get wrong: quotes, backslashes, slashes, every
// control character, DEL, two- and three-byte characters, line and paragraph separators, non-characters,
// emoji (surrogate pairs) and surrogates that are not part of a pair.
class TextMaker {
public:
    // The same seed gives the same run of texts, so the seed in a failing row's name is enough to
    // get its texts again.
    explicit TextMaker(quint32 seed) : m_random(seed) {}

    // The limit counts draws, not UTF-16 units: an emoji adds two units in one draw, so text(12)
    // can be up to 24 units long. A length of zero is drawn too. U+FEFF cannot come up in any of
    // the cases, which is why the rows for the byte-order mark are built by hand.
    QString text(int maxLength) {
        QString result;
        const int length = int(m_random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i) {
            switch (m_random.bounded(10)) {
            case 0:
                result.append(QChar(char16_t(m_random.bounded(0x20))));
                break;
            case 1:
                result.append(QLatin1Char("\"\\/\x7f"[m_random.bounded(4)]));
                break;
            case 2:
                // From U+0080 to U+07FF, exactly the characters that take two bytes in UTF-8.
                result.append(QChar(char16_t(0x80 + m_random.bounded(0x780))));
                break;
            case 3:
                // From U+0800 to U+D7FF: three bytes each, stopping just short of the surrogates.
                result.append(QChar(char16_t(0x800 + m_random.bounded(0xd000))));
                break;
            case 4:
                result.append(pick(specials()));
                break;
            case 5:
                // Any surrogate, high or low. A high one followed by a low one in the next draw
                // makes a valid pair by chance, so a text can hold both paired and unpaired ones.
                result.append(QChar(char16_t(0xd800 + m_random.bounded(0x800))));
                break;
            // Four draws in ten give printable ASCII, from the space to the tilde, so that plain
            // runs stand between the awkward characters.
            default:
                result.append(QChar(char16_t(0x20 + m_random.bounded(0x5f))));
            }
        }
        return result;
    }

    // One time in three there is no text. Otherwise the text may still be empty, so absent and
    // empty both turn up, and they are written differently.
    std::optional<QString> maybeText(int maxLength) {
        if (m_random.bounded(3) == 0)
            return std::nullopt;
        return text(maxLength);
    }

    // The list must not be empty, as there would be no element to index.
    template <typename T> T pick(const QList<T> &cases) {
        return cases.at(m_random.bounded(int(cases.size())));
    }
    bool coin() { return m_random.bounded(2) == 1; }
    int bounded(int limit) { return int(m_random.bounded(limit)); }

private:
    static const QStringList &specials() {
        static const QStringList texts{QStringLiteral("\U0001F600"), QStringLiteral("\U0001F680"),
                                       QStringLiteral("\u2028"),     QStringLiteral("\u2029"),
                                       QStringLiteral("\uFFFE"),     QStringLiteral("\uFFFF")};
        return texts;
    }

    QRandomGenerator m_random;
};

// Depth is the most levels the tree can have; at 0 the count is 0, which ends the recursion. Each
// level holds none to three items, so even the top may come out empty. The maker is passed by
// reference so that all branches draw from one sequence: a copy would repeat the same draws in
// sibling branches.
QList<CommandItem> randomTree(TextMaker &maker, int depth) {
    QList<CommandItem> items;
    const int count = depth > 0 ? maker.bounded(4) : 0;
    for (int i = 0; i < count; ++i) {
        CommandItem item;
        item.name = maker.text(12);
        item.command = maker.text(40);
        item.workingDirectory = maker.maybeText(20);
        item.targetTerminal = maker.pick(TargetTerminals::allCases());
        item.executionMode = maker.pick(ExecutionModes::allCases());
        item.keepCurrentDirectory = maker.coin();
        item.requiresConfirmation = maker.coin();
        item.iconName = maker.maybeText(8);
        // Takes one draw for whether there is a colour and, if so, another for which. Adding,
        // removing or moving a draw in this loop changes everything drawn after it, and so the
        // tree that a seed stands for.
        if (maker.coin())
            item.colorTag = maker.pick(CommandColorTags::allCases());
        item.tmuxTarget = maker.maybeText(8);
        item.subcommands = randomTree(maker, depth - 1);
        items.append(item);
    }
    return items;
}

// Brackets alone, depth levels of them: nested(2) is [[]].
QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

using StorageFixtures::deepChain;
using StorageFixtures::head;
using StorageFixtures::withRoomBehind;
using TestSupport::nestedItemsJson;

// Kept apart from the text that follows it, because a hex escape in a C++ literal takes in every
// hex digit behind it: written directly before an id that starts with 6F, the last byte would run
// on into the id.
const QByteArray mark = "\xef\xbb\xbf";

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name, which then runs once for each row.
class TestStorageFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheReferenceBytes_data();
    void writesTheReferenceBytes();
    void aWriterThatFailsStopsTheEncoding();
    void readsAsTheReferenceReader_data();
    void readsAsTheReferenceReader();
    void readsFilesOfAnySize();
    void aFileReadAheadIsTakenUnlessItChanged();
};

void TestStorageFormat::writesTheReferenceBytes_data() {
    QTest::addColumn<QList<CommandItem>>("items");
    QTest::newRow("empty tree") << QList<CommandItem>{};
    QTest::newRow("example tree") << CommandItem::sampleCommands(TargetTerminal::tmux);
    QTest::newRow("chain of 200 folders") << deepChain(200);
    // A default QString put into an optional makes it present with an empty text. The row sets
    // such an item beside one whose optionals are untouched, so that a writer that mixed up the
    // two would be caught.
    CommandItem blank;
    blank.workingDirectory = QString();
    blank.iconName = QString();
    blank.tmuxTarget = QString();
    QTest::newRow("empty texts, present and absent") << QList<CommandItem>{blank, CommandItem()};
    // Only a mark at the very start of a text is escaped. Name, command and working directory
    // start with one, the icon name has it after an escaped quote, and the tmux target has it
    // after a letter.
    CommandItem marked;
    marked.name = QStringLiteral("\uFEFF");
    marked.command = QStringLiteral("\uFEFFname");
    marked.workingDirectory = QStringLiteral("\uFEFF\uFEFF/");
    marked.iconName = QStringLiteral("\"\uFEFF");
    marked.tmuxTarget = QStringLiteral("w\uFEFF");
    QTest::newRow("a byte-order mark leading, doubled, after an escape and inside texts")
        << QList<CommandItem>{marked};
    // The depth runs from 1 to 6, ten trees of each: seed 6 gives depth 1, seed 5 gives depth 6.
    for (quint32 seed = 1; seed <= 60; ++seed) {
        TextMaker maker(seed);
        QTest::addRow("generated tree %u", seed) << randomTree(maker, 1 + int(seed % 6));
    }
    // Written to a file in several pieces.
    QList<CommandItem> large;
    for (int i = 0; i < 60; ++i)
        large.append(deepChain(40));
    QTest::newRow("a tree of 2,400 folders") << large;
}

// Reading back is checked before the bytes are compared, so a failure there tells of lost content
// and not just of a different spelling.
void TestStorageFormat::writesTheReferenceBytes() {
    QFETCH(QList<CommandItem>, items);
    const QByteArray written = StorageFormat::encode(items);
    // What is written reads back as it was, by the file's reading and by Qt's reader alike.
    const auto read = StorageFormat::decode(written);
    // The message repeats the condition because error() may be asked only of a result that holds
    // no value.
    QVERIFY2(read.has_value(), read ? "" : qPrintable(read.error().description));
    QCOMPARE(*read, items);
    const auto thorough = thoroughReading(written);
    QVERIFY(thorough.has_value());
    QCOMPARE(*thorough, items);
    QCOMPARE(written, referenceEncoding(items));

    // The second form of encode hands its output over piece by piece. Joined in the order of the
    // calls, the pieces must give the same bytes as the form that returns them whole.
    QByteArray pieces;
    int count = 0;
    QVERIFY(StorageFormat::encode(items, [&](QByteArrayView piece) {
        pieces.append(piece);
        ++count;
        return true;
    }));
    QCOMPARE(pieces, written);
    // Sets a least number of pieces, so that a large file is not handed over in one go: 2.5 MiB
    // must come in at least three, while anything below 1 MiB may come in one.
    QVERIFY(count >= 1 + written.size() / (1024 * 1024));
}

void TestStorageFormat::aWriterThatFailsStopsTheEncoding() {
    QList<CommandItem> large;
    for (int i = 0; i < 60; ++i)
        large.append(deepChain(40));
    int calls = 0;
    // The first call answers true and the second false. The encoding must then report failure and
    // not call a third time. The tree has to be large enough for two pieces: with one, the refusal
    // would never be reached.
    QVERIFY(!StorageFormat::encode(large, [&](QByteArrayView) { return ++calls < 2; }));
    QCOMPARE(calls, 2);
}

// No row says whether its text is accepted. The test asks thoroughReading for that, so a new row
// needs only a text and a name. The fixture head is an object left open, so a row can add keys to
// it before closing it.
void TestStorageFormat::readsAsTheReferenceReader_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty array") << QByteArray("[]");
    QTest::newRow("written tree") << StorageFormat::encode(
        CommandItem::sampleCommands(TargetTerminal::kitty));
    QTest::newRow("only the required keys") << "[" + head + "}]";
    QTest::newRow("lower-case id") << QByteArray(
        R"([{"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","name":"","command":""}])");
    QTest::newRow("keys written with escapes") << QByteArray(
        R"([{"\u0069d":"6F9619FF-8B86-D011-B42D-00C04FC964FF","n\u0061me":"\u00e9\ud83d\ude00","command":"a\/b\n"}])");
    QTest::newRow("a key given twice, the last counts")
        << "[" + head + R"(, "name": "second", "colorTag": 3, "colorTag": "red"}])";
    QTest::newRow("nulls and unknown keys")
        << "[" + head +
               R"(, "workingDirectory": null, "iconName": null, "shortcut": [1, {"x": 2.5e3}], "subcommands": null}])";
    QTest::newRow("legacy and unknown values")
        << "[" + head +
               R"(, "executionMode": "newWindowOrTab", "targetTerminal": 7, "colorTag": "magenta"}, )" +
               head + R"(, "executionMode": "split", "targetTerminal": "hyper"}])";
    QTest::newRow("every value given")
        << "[" + head +
               R"(, "workingDirectory": "~", "targetTerminal": "tmux", "executionMode": "newWindow", "keepCurrentDirectory": true, "requiresConfirmation": true, "iconName": "hammer", "colorTag": "teal", "tmuxTarget": "w:1", "subcommands": [)" +
               head + "}]}]";
    QTest::newRow("id in braces") << QByteArray(
        R"([{"id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}","name":"a","command":"b"}])");
    QTest::newRow("id with a letter that is no digit")
        << QByteArray(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FG","name":"a","command":"b"}])");
    QTest::newRow("id with a dash out of place")
        << QByteArray(R"([{"id":"6F9619FF8-B86-D011-B42D-00C04FC964F","name":"a","command":"b"}])");
    // The id has 34 ASCII characters and one of two bytes: 36 bytes, but 35 characters. A check of
    // the byte length alone would let it pass.
    QTest::newRow("id of 36 bytes that are not 36 characters") << QByteArray(
        "[{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964\xc3\xa9\",\"name\":\"a\",\"command\":\"b\"}]");
    QTest::newRow("wrong type deep in the tree") << "[" + head + R"(, "subcommands": [)" + head + "}, " +
                                                        head + R"(, "subcommands": [)" + head +
                                                        R"(, "tmuxTarget": 1}]}]}])";
    QTest::newRow("a flag written as text") << "[" + head + R"(, "keepCurrentDirectory": "true"}])";
    QTest::newRow("subcommands an object") << "[" + head + R"(, "subcommands": {}}])";
    QTest::newRow("an element that is not an object") << "[" + head + "}, 3]";
    QTest::newRow("name missing") << QByteArray(
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","command":"b"}])");
    QTest::newRow("an object at the top") << QByteArray(R"({"id": 1})");
    QTest::newRow("a string at the top") << QByteArray(R"("commands")");
    QTest::newRow("white space only") << QByteArray(" \n\t");
    QTest::newRow("garbage after the array") << QByteArray("[] x");
    QTest::newRow("unterminated") << QByteArray("[{ not json");
    QTest::newRow("invalid UTF-8") << "[" + head + ", \"iconName\": \"\xff\"}]";
    QTest::newRow("raw control characters in a text") << "[" + head + ", \"iconName\": \"a\tb\x01\"}]";
    // The space keeps the two escapes apart; side by side they would form a valid pair.
    QTest::newRow("unpaired surrogate escapes") << "[" + head + R"(, "iconName": "\ud800 \udc00"}])";
    QTest::newRow("byte-order mark") << "\xef\xbb\xbf[" + head + "}]";
    QTest::newRow("number too large") << "[" + head + R"(, "x": 1e999}])";
    QTest::newRow("integer beyond 64 bits") << "[" + head + R"(, "x": 123456789012345678901234567890}])";
    QTest::newRow("broken values under unknown keys")
        << "[" + head + R"(, "x": tru}, )" + head + R"(, "x": [1,]}, )" + head + R"(, "x": {"a" 1}}])";
    QTest::newRow("a number with a leading zero under an unknown key") << "[" + head + R"(, "x": 01}])";
    QTest::newRow("a broken flag") << "[" + head + R"(, "keepCurrentDirectory": tru}])";
    QTest::newRow("a missing comma") << QByteArray(
        R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"a" "command":"b"}])");
    QTest::newRow("the last of a key given twice is null")
        << "[" + head +
               R"(, "iconName": "a", "iconName": null, "keepCurrentDirectory": true, "keepCurrentDirectory": null, "targetTerminal": "tmux", "targetTerminal": null, "executionMode": "newWindow", "executionMode": null, "colorTag": "red", "colorTag": null, "subcommands": [)" +
               head + R"(}], "subcommands": null}])";
    // Qt's object keeps only the last value of a key, so the 5 is gone before the item is looked
    // at. A reader that judged each value as it met it would refuse this file.
    QTest::newRow("a wrong id replaced by a right one")
        << QByteArray(R"([{"id": 5, "id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"a","command":"b"}])");
    QTest::newRow("a right id replaced by a wrong one") << "[" + head + R"(, "id": "6F9619FF"}])";
    QTest::newRow("a second array after the first") << QByteArray("[],[]");
    QTest::newRow("a closing bracket too many") << QByteArray("[]]");
    // The outer bracket counts as a level: 1 + 1,023 makes 1,024, and the next row makes 1,025.
    QTest::newRow("nested as deep as allowed") << "[" + nested(1023) + "]";
    QTest::newRow("nested one level too deep") << "[" + nested(1024) + "]";
    // The top array and the item's object are two levels already, so 1,022 arrays under the key
    // reach 1,024 as well. Skipped values must count towards the limit just as read ones do.
    QTest::newRow("1,022 arrays under an unknown key, as deep as allowed")
        << "[" + head + R"(, "x": )" + nested(1022) + "}]";
    QTest::newRow("1,023 arrays under an unknown key, one too deep")
        << "[" + head + R"(, "x": )" + nested(1023) + "}]";
    // A reader that went one call deeper for each bracket, without a limit, would run out of stack
    // here.
    QTest::newRow("250,000 arrays under an unknown key") << "[" + head + R"(, "x": )" + nested(250000) + "}]";
    QTest::newRow("511 levels of sub-commands, as deep as allowed") << nestedItemsJson(511);
    QTest::newRow("512 levels of sub-commands, one too deep") << nestedItemsJson(512);
    QTest::newRow("100,000 levels of sub-commands") << nestedItemsJson(100000);
    QTest::newRow("what follows a plain text is checked")
        << QByteArray(R"([{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"a","command":"c":]}])");
    QTest::newRow("what follows a plain text under an unknown key is checked")
        << "[" + head + R"(, "x": "c" "y"}])";
    QTest::newRow("a number too small for a double") << "[" + head + R"(, "x": 1e-400}])";
    // Two things are unusual in one item. As the error texts are compared too, this also checks
    // which of them is reported.
    QTest::newRow("a number too small, and a wrong id")
        << QByteArray(R"([{"id":"6F9619FF","name":"a","command":"b","x":-1e-400}])");
    // Less than half the smallest double above zero, about 4.94e-324, so it rounds down to zero
    // although its digits are not zero.
    QTest::newRow("a number that rounds to zero") << "[" + head + R"(, "x": 2.4e-324}])";
    QTest::newRow("the smallest number above zero, and zeros")
        << "[" + head + R"(, "x": 4.9e-324, "y": 0e-400, "z": -0.0}])";
    QTest::newRow("a mark in front of plain texts")
        << "[" + head + ", \"iconName\": \"" + mark + "i\", \"tmuxTarget\": \"" + mark + mark + "w\"}]";
    QTest::newRow("a mark in front of texts with escapes")
        << "[" + head + ", \"iconName\": \"" + mark + "i\\n\", \"tmuxTarget\": \"\\ufeffw\"}]";
    QTest::newRow("a mark in front of an id")
        << "[{\"id\": \"" + mark +
               "6F9619FF-8B86-D011-B42D-00C04FC964FF\", \"name\": \"a\", \"command\": \"b\"}]";
    QTest::newRow("a mark in front of a terminal, a mode and a colour")
        << "[" + head + ", \"targetTerminal\": \"" + mark + "tmux\", \"executionMode\": \"" + mark +
               "newWindow\", \"colorTag\": \"" + mark + "red\"}]";
    // An escaped mark stays part of the text, so these values are not the plain names tmux and
    // red.
    QTest::newRow("an escaped mark in front of a terminal and a colour")
        << "[" + head + R"(, "targetTerminal": "\ufefftmux", "colorTag": "\ufeffred"}])";
    QTest::newRow("a mark in front of a key") << "[" + head + ", \"" + mark + "iconName\": \"i\"}]";
    // The answer depends on what becomes of the mark: dropped, the key is the required name; kept,
    // it is an unknown key and the name is missing.
    QTest::newRow("a mark in front of a required key")
        << "[{\"id\": \"6F9619FF-8B86-D011-B42D-00C04FC964FF\", \"" + mark +
               "name\": \"a\", \"command\": \"b\"}]";
}

void TestStorageFormat::readsAsTheReferenceReader() {
    QFETCH(QByteArray, text);
    const auto expected = thoroughReading(text);
    // Bytes read from a file have room behind them and take the quick way; others are copied first.
    for (const QByteArray &bytes : {text, withRoomBehind(text)}) {
        const auto read = StorageFormat::decode(bytes);
        // Compared first, so that what follows takes a value or an error only where both sides
        // have one.
        QCOMPARE(read.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(*read, *expected);
        else
            QCOMPARE(read.error().description, expected.error());
    }
}

void TestStorageFormat::readsFilesOfAnySize() {
    // Sizes around the reader's block and padding sizes, from a file on disk and from bytes in memory.
    QTemporaryDir dir;
    // The step is odd, so the lengths go through every remainder modulo 32, while a step of 8
    // would meet only four of them. Each n adds one byte to the file.
    for (int names = 0; names < 300; names += 7) {
        CommandItem item;
        // A fixed id, so that nothing but the length of the name differs from one file to the
        // next.
        item.id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
        item.name = QString(names, u'n');
        const QByteArray text = StorageFormat::encode({item});
        const QString path = dir.filePath(QStringLiteral("%1.json").arg(names));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // QFile buffers what is written, so the file is closed before it is read by its path.
        file.close();
        // A failed reading becomes an empty list, which cannot equal the one item and so fails the
        // comparison.
        QCOMPARE(StorageFormat::readFile(path).value_or(QList<CommandItem>{}), QList<CommandItem>{item});
        // Bytes without room behind them are copied for the reader.
        const QByteArray tight(text.constData(), text.size());
        QCOMPARE(StorageFormat::decode(tight).value_or(QList<CommandItem>{}), QList<CommandItem>{item});
    }
}

void TestStorageFormat::aFileReadAheadIsTakenUnlessItChanged() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("commands.json"));
    const QString other = dir.filePath(QStringLiteral("other.json"));
    const QList<CommandItem> first = CommandItem::sampleCommands(TargetTerminal::kitty);
    const QList<CommandItem> second = deepChain(3);
    // The file is closed when the function returns, so its bytes are out before the next step
    // reads them. The two trees differ, so the tree that comes back tells which content was read.
    const auto write = [](const QString &file, const QList<CommandItem> &items) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(StorageFormat::encode(items)) > 0;
    };
    QVERIFY(write(path, first));
    QVERIFY(write(other, second));

    // Reading another file leaves the read-ahead waiting for its own.
    StorageFormat::prefetchFile(path);
    QCOMPARE(StorageFormat::readFile(other).value_or(QList<CommandItem>{}), second);
    QCOMPARE(StorageFormat::readFile(path).value_or(QList<CommandItem>{}), first);

    // Changed after the read began: read again.
    StorageFormat::prefetchFile(path);
    // The reading thread may be done, under way or not yet started when this write happens. The
    // new content must come back in each case.
    QVERIFY(write(path, second));
    QCOMPARE(StorageFormat::readFile(path).value_or(QList<CommandItem>{}), second);

    // A missing file is not read ahead; one made afterwards is read when asked for.
    const QString missing = dir.filePath(QStringLiteral("later.json"));
    StorageFormat::prefetchFile(missing);
    QVERIFY(write(missing, first));
    QCOMPARE(StorageFormat::readFile(missing).value_or(QList<CommandItem>{}), first);
}

// Makes a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestStorageFormat)
#include "tst_storageformat.moc"
