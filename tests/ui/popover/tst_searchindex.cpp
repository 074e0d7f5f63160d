/*
 * Checks that searching a list of commands through SearchIndex gives the same names, in the same
 * order, as putting SearchIndex::matches to each command in turn. The folding and typing tests
 * drive an index directly under a chosen default locale and compare it with that direct test. The
 * other two go through PopoverFixture: they change the store's commands or its current level and
 * read the state's visible items, so an answer kept from before the change would show up as a
 * wrong list.
 */
#include "PopoverFixture.h"
#include "ui/popover/state/SearchIndex.h"

#include <QRandomGenerator>
#include <QtTest>

using StoreFixture::item;
using StoreFixture::names;

namespace {

// The direct test applied to every command: what the search must keep answering.
QList<CommandItem> directlyMatching(const QList<CommandItem> &level, const QString &query) {
    QList<CommandItem> hits;
    for (const CommandItem &candidate : level)
        if (SearchIndex::matches(candidate, query))
            hits.append(candidate);
    return hits;
}

// The system locale for one test, whatever the machine's.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    // QCOMPARE returns from the test function when it fails, so restoring here keeps a failed
    // row's locale from reaching the next one.
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    // A default-constructed QLocale is the current default. Members are initialized before the
    // constructor's body runs, so this holds the old locale and not the new one.
    QLocale m_previous;
};

// Spells letters by number where they would be hard to tell apart on screen. A point above 0xFFFF
// takes two QChars: 0x10400 and 0x10401 together give a text of size 4.
QString codePoints(std::initializer_list<char32_t> points) {
    QString text;
    for (const char32_t point : points)
        text.append(QString::fromUcs4(&point, 1));
    return text;
}

} // namespace

class TestSearchIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldsAsTheDirectTest_data();
    void foldsAsTheDirectTest();
    void typingAndErasingAgreeWithTheDirectTest_data();
    void typingAndErasingAgreeWithTheDirectTest();
    void anEditedTreeIsSearchedAfresh();
    void eachLevelIsSearchedOnItsOwn();
};

void TestSearchIndex::foldsAsTheDirectTest_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("capitals find small letters") << "en_US"
                                                 << "Deploy Web"
                                                 << "dEPLOY w" << true;
    QTest::newRow("accented capitals find accented small letters") << "fr_FR"
                                                                   << "ÉTÉ"
                                                                   << "été" << true;
    QTest::newRow("an accent is not dropped") << "fr_FR"
                                              << "Café"
                                              << "cafe" << false;
    // Folding goes letter by letter: ß stays one letter and never becomes ss, so the two spellings
    // do not meet.
    QTest::newRow("sharp s is one letter") << "de_DE"
                                           << "Straße"
                                           << "STRASSE" << false;
    QTest::newRow("capital sharp s finds sharp s") << "de_DE"
                                                   << "Straße" << codePoints({0x1e9e}) << true;
    // The query ends in ς, the form used at the end of a word, while the name has the capital Σ;
    // both must fold to the same letter.
    QTest::newRow("final sigma is a sigma") << "el_GR"
                                            << "ΟΔΟΣ"
                                            << "οδος" << true;
    QTest::newRow("Kelvin sign is a k") << "en_US" << codePoints({'5', ' ', 0x212a}) << "5 k" << true;
    // Each of these letters is a surrogate pair, and neither half has a case of its own, so
    // folding must work on whole code points.
    QTest::newRow("letters beyond the first plane")
        << "en_US" << codePoints({0x10400, 0x10401}) << codePoints({0x10428, 0x10429}) << true;
    // Unicode folds Cherokee towards the capitals, the reverse of most scripts, so merely lowering
    // one side would not do.
    QTest::newRow("Cherokee small letters find capitals")
        << "en_US" << codePoints({0x13a0, 0x13a1}) << codePoints({0xab70, 0xab71}) << true;
    // The next row has the same name and query and the opposite answer; only the locale differs.
    QTest::newRow("dotted capital I outside Turkish") << "en_US"
                                                      << "İzmir"
                                                      << "izmir" << false;
    QTest::newRow("dotted capital I in Turkish") << "tr_TR"
                                                 << "İzmir"
                                                 << "izmir" << true;
    QTest::newRow("dotless capital I in Turkish") << "tr_TR"
                                                  << "Isparta"
                                                  << "ısparta" << true;
    QTest::newRow("dotted small i is another letter in Turkish") << "tr_TR"
                                                                 << "Isparta"
                                                                 << "isparta" << false;
    QTest::newRow("capital I finds small i outside Turkish") << "en_US"
                                                             << "Isparta"
                                                             << "isparta" << true;
    QTest::newRow("Azerbaijani folds as Turkish") << "az_AZ"
                                                  << "Isparta"
                                                  << "ısparta" << true;
}

void TestSearchIndex::foldsAsTheDirectTest() {
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(bool, found);
    const DefaultLocale system{QLocale(locale)};
    // The same text as a name, as a command, and as a directory.
    const QList<CommandItem> level{item(name), item(QStringLiteral("other"), name),
                                   [&] {
                                       CommandItem inFolder = item(QStringLiteral("elsewhere"));
                                       // The leading space moves the name off the start of the
                                       // directory, so the match has to be found inside the text.
                                       inFolder.workingDirectory = QStringLiteral(" ") + name;
                                       return inFolder;
                                   }(),
                                   item(QStringLiteral("nothing"), QStringLiteral("to see"))};
    SearchIndex index;
    const QList<CommandItem> hits = index.search(level, query);
    // Agreement with the direct test is not enough, since both could fold wrongly in the same way;
    // the fixed list below settles what is right.
    QCOMPARE(names(hits), names(directlyMatching(level, query)));
    const QStringList expected = found ? QStringList{name, "other", "elsewhere"} : QStringList{};
    QCOMPARE(names(hits), expected);
}

void TestSearchIndex::typingAndErasingAgreeWithTheDirectTest_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("Turkish") << "tr_TR";
    QTest::newRow("Greek") << "el_GR";
}

// Random texts made of letters that fold in unusual ways, searched while queries are typed one letter at a
// time and erased again: every answer, whether found afresh, narrowed from an earlier one or remembered,
// is the direct test's.
void TestSearchIndex::typingAndErasingAgreeWithTheDirectTest() {
    QFETCH(QString, locale);
    const DefaultLocale system{QLocale(locale)};
    const QList<char32_t> alphabet{'a',  'A',    'i',   'I',     0x130,   0x131,  0x307,  's',
                                   0xdf, 0x1e9e, 0x3a3, 0x3c3,   0x3c2,   'k',    0x212a, 0xe9,
                                   0xc9, ' ',    '-',   0x10400, 0x10428, 0x13a0, 0xab70, 'e'};
    // The fixed seed makes a failure repeatable, and each locale row starts the generator anew.
    QRandomGenerator random(20'231);
    const auto text = [&](int maxLength) {
        QString result;
        // The upper bound of bounded is exclusive, so the added 1 lets maxLength itself occur; 0
        // gives an empty text. The length counts code points, so text(8) can hold up to 16 QChars.
        const int length = int(random.bounded(maxLength + 1));
        for (int i = 0; i < length; ++i)
            result.append(codePoints({alphabet.at(random.bounded(alphabet.size()))}));
        return result;
    };
    QList<CommandItem> level;
    for (int i = 0; i < 400; ++i) {
        // The number keeps every name distinct, so comparing names tells exactly which commands
        // were found.
        CommandItem command = item(QStringLiteral("%1 %2").arg(i).arg(text(8)), text(12));
        if (i % 3 == 0)
            command.workingDirectory = text(6);
        level.append(command);
    }

    // One index serves all the words over an unchanged level, so later queries can meet answers
    // left by earlier ones. A new index for each query would only test searching afresh.
    SearchIndex index;
    for (int word = 0; word < 60; ++word) {
        const QString typed = text(5).trimmed();
        QStringList queries;
        // Typing "sik" asks s, si, sik and erasing asks si, s. The cut counts QChars, so a letter
        // beyond the first plane is also asked with only its first half present.
        for (qsizetype length = 1; length <= typed.size(); ++length)
            queries.append(typed.left(length));
        // Starts one short of the full word, which was just asked. For an empty word the signed
        // length starts at -1 and the loop does not run.
        for (qsizetype length = typed.size() - 1; length >= 1; --length)
            queries.append(typed.left(length));
        for (const QString &query : std::as_const(queries)) {
            // A prefix can end in a space: typing "k -" asks k twice in a row before the whole
            // word.
            const QString trimmed = query.trimmed();
            if (trimmed.isEmpty())
                continue;
            QCOMPARE(names(index.search(level, trimmed)), names(directlyMatching(level, trimmed)));
        }
    }
}

void TestSearchIndex::anEditedTreeIsSearchedAfresh() {
    PopoverFixture fixture;
    QVERIFY(fixture.open({item(QStringLiteral("Deploy web")), item(QStringLiteral("Build"))}));
    fixture.state().setSearchText(QStringLiteral("dep"));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Deploy web"});

    // Renamed in place, the way the editor saves.
    CommandItem renamed = fixture.store().commands().at(1);
    renamed.name = QStringLiteral("Deploy api");
    QVERIFY(fixture.store().updateCommand(renamed, {}));
    // The search text was not set again, so the rename alone must bring the second command into
    // the answer for "dep".
    QCOMPARE(names(fixture.state().visibleItems()), (QStringList{"Deploy web", "Deploy api"}));
    // A longer query than "dep", so an answer narrowed from the earlier one must start from a list
    // that includes the renamed command.
    fixture.state().setSearchText(QStringLiteral("deploy a"));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Deploy api"});

    QVERIFY(fixture.store().deleteCommand(renamed.id, {}));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{});
    // This query was answered before, when Deploy api still existed; a remembered answer must not
    // bring it back.
    fixture.state().setSearchText(QStringLiteral("dep"));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Deploy web"});
}

void TestSearchIndex::eachLevelIsSearchedOnItsOwn() {
    PopoverFixture fixture;
    QVERIFY(fixture.open({item(QStringLiteral("Deploy")),
                          item(QStringLiteral("Folder"), QStringLiteral("true"),
                               {item(QStringLiteral("Deploy docs")), item(QStringLiteral("Lint"))})}));
    // Only the current level is searched, so Deploy docs inside the folder stays out.
    fixture.state().setSearchText(QStringLiteral("deploy"));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Deploy"});
    fixture.store().enter(fixture.idOf(QStringLiteral("Folder")), true);
    fixture.state().setSearchText(QStringLiteral("deploy"));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Deploy docs"});
    fixture.store().goBack();
    // The same query has now had a different answer on each level, so a result remembered by its
    // text alone would be wrong here.
    fixture.state().setSearchText(QStringLiteral("deploy"));
    QCOMPARE(names(fixture.state().visibleItems()), QStringList{"Deploy"});
}

// Creates only a QCoreApplication, so a test that builds a widget cannot be added here without
// changing the macro.
QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
