/*
 * Runs table-driven checks on language matching, placeholder filling, .strings parsing, folder
 * fallback, system error texts and the shortening of quoted text. Qt Test calls a slot once for
 * each row that its _data partner adds. The matching, formatting, parsing and excerpt tests pass
 * in all they need, while the last two switch the shared active language through
 * BundleBox::activate and then look texts up without naming a language. Such a test has to
 * activate before it looks anything up, because an earlier activation stays in force.
 */
#include "core/l10n/L10n.h"
#include "platform/SystemError.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

class TestL10n : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preferredLanguage_data();
    void preferredLanguage();
    void format_data();
    void format();
    void parseStrings();
    void excerptQuotesABoundedPart_data();
    void excerptQuotesABoundedPart();
    void bundleFallsBackToEnglishFolder();
    void activeLanguageDrivesLookupAndNumbers();
    void systemErrorsReadInTheActiveLanguage_data();
    void systemErrorsReadInTheActiveLanguage();
};

void TestL10n::preferredLanguage_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("expected");
    // The first entry that can be matched decides. de-CH is matched by its language part alone, so
    // fr-FR is not reached.
    QTest::newRow("swiss german then french") << QStringList{"de-CH", "fr-FR"} << "de";
    QTest::newRow("swedish only") << QStringList{"sv-SE"} << "en";
    QTest::newRow("empty list") << QStringList{} << "en";
    // Entries without a table are skipped rather than ending the search in English: sv and nl
    // fail, then ja-JP gives ja.
    QTest::newRow("unsupported then supported") << QStringList{"sv", "nl", "ja-JP"} << "ja";
    QTest::newRow("simplified chinese by script") << QStringList{"zh-Hans-CN"} << "zh-Hans";
    QTest::newRow("simplified chinese by region") << QStringList{"zh-CN"} << "zh-Hans";
    QTest::newRow("posix chinese") << QStringList{"zh_CN.UTF-8"} << "zh-Hans";
    // Chinese is not matched by language alone. The script Hant, or the region HK in the next row,
    // must not lead to the Simplified table, so the search goes on to ko or ends at en.
    QTest::newRow("traditional chinese falls through") << QStringList{"zh-Hant-TW", "ko"} << "ko";
    QTest::newRow("hong kong chinese falls through") << QStringList{"zh-HK"} << "en";
    // Unlike Chinese, a different region is no obstacle here: pt-PT and plain pt both end at
    // pt-BR.
    QTest::newRow("european portuguese") << QStringList{"pt-PT"} << "pt-BR";
    QTest::newRow("plain portuguese") << QStringList{"pt"} << "pt-BR";
    QTest::newRow("brazilian portuguese exact") << QStringList{"pt-BR"} << "pt-BR";
    // The result has the spelling of the supported code, not that of the input, so it can be used
    // as a folder name.
    QTest::newRow("case ignored") << QStringList{"ZH-hans"} << "zh-Hans";
    QTest::newRow("ukrainian") << QStringList{"uk-UA"} << "uk";
    // POSIX names use an underscore and may carry an encoding after a dot; both must be coped with
    // before matching.
    QTest::newRow("posix locale name") << QStringList{"ru_RU.UTF-8"} << "ru";
    QTest::newRow("C locale") << QStringList{"C"} << "en";
}

void TestL10n::preferredLanguage() {
    QFETCH(QStringList, preferred);
    QFETCH(QString, expected);
    QCOMPARE(L10n::preferredSupportedLanguage(preferred), expected);
}

void TestL10n::format_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << "Run %@?" << QVariantList{"Build"} << "en"
                          << "Run Build?";
    QTest::newRow("integer") << "%d commands" << QVariantList{3} << "en"
                             << "3 commands";
    // The German locale would group this as 1.234.567, so integers have to be written without the
    // locale's separators.
    QTest::newRow("long integer without grouping") << "%ld" << QVariantList{1234567} << "de"
                                                   << "1234567";
    // Positions count from 1, so %2$@ takes "b" and %1$@ takes "a".
    QTest::newRow("positional reorders") << "%2$@ / %1$@" << QVariantList{"a", "b"} << "en"
                                         << "b / a";
    QTest::newRow("positional integer") << "%1$d of %2$d" << QVariantList{2, 5} << "en"
                                        << "2 of 5";
    // The pattern is filled in one pass. If inserted text were scanned again, the %@ inside the
    // first argument would swallow "x".
    QTest::newRow("argument holding placeholders is not expanded")
        << "Name: %@ (%@)" << QVariantList{"%@ %1$@ %d", "x"} << "en"
        << "Name: %@ %1$@ %d (x)";
    // %% becomes one percent sign and takes no argument, so "!" is still there for %@.
    QTest::newRow("percent sign") << "100%% done %@" << QVariantList{"!"} << "en"
                                  << "100% done !";
    QTest::newRow("german decimal comma") << "%.1f s" << QVariantList{1.5} << "de"
                                          << "1,5 s";
    QTest::newRow("english decimal point") << "%.2f" << QVariantList{0.25} << "en"
                                           << "0.25";
    QTest::newRow("missing argument is empty") << "a%@b" << QVariantList{} << "en"
                                               << "ab";
    QTest::newRow("unknown placeholder kept") << "50%y" << QVariantList{} << "en"
                                              << "50%y";
    QTest::newRow("width and zero padding") << "%03d" << QVariantList{7} << "en"
                                            << "007";
    // A field is at most 1000 characters wide: 999 blanks and the digit 7. The cap keeps a pattern
    // from asking for gigabytes of padding.
    const QString widest = QString(999, u' ') + QStringLiteral("7");
    QTest::newRow("a width of ten digits is bounded") << "%2000000000d" << QVariantList{7} << "en" << widest;
    // 4294967303 is 2^32 + 7, so a 32-bit wrap would give a width of 7 instead of the cap.
    QTest::newRow("a width past the integer range does not wrap")
        << "%4294967303d" << QVariantList{7} << "en" << widest;
    // 4294967298 is 2^32 + 2 and would wrap to "0.50". The capped precision gives 1000 decimals:
    // the 5 and 999 zeros.
    QTest::newRow("a precision past the integer range does not wrap")
        << "%.4294967298f" << QVariantList{0.5} << "en" << QStringLiteral("0.5") + QString(999, u'0');
    // 4294967297 is 2^32 + 1 and would wrap to argument 1, "a". It has to count as a missing
    // argument, which is written as nothing.
    QTest::newRow("an argument number past the integer range does not wrap")
        << "[%4294967297$@]" << QVariantList{"a", "b"} << "en"
        << "[]";
}

void TestL10n::format() {
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    QCOMPARE(L10n::formatString(pattern, args, QLocale(locale)), expected);
}

void TestL10n::parseStrings() {
    const auto table = L10n::parseStrings(QStringLiteral("/* Section */\n"
                                                         "\"a.b\" = \"Plain\";\n"
                                                         "// line comment\n"
                                                         "\"quote\"=\"Say \\\"hi\\\"\\nnext \\\\ end\";\n"
                                                         "\"unicode\" = \"\\U00e9t\\u00e9\";\n"
                                                         "\"broken\" = \"no semicolon\"\n"
                                                         "\"after\" = \"lost\";\n"));
    QCOMPARE(table.value("a.b"), QStringLiteral("Plain"));
    QCOMPARE(table.value("quote"), QStringLiteral("Say \"hi\"\nnext \\ end"));
    QCOMPARE(table.value("unicode"), QStringLiteral("été"));
    // An entry without its semicolon also costs the well-formed one after it, so "after" must not
    // turn up in the table.
    QVERIFY(!table.contains("after"));
}

void TestL10n::bundleFallsBackToEnglishFolder() {
    QTemporaryDir root;
    QVERIFY(TestSupport::writeFile(root.filePath("en.lproj/Localizable.strings"), "\"k\" = \"English\";"));
    QVERIFY(TestSupport::writeFile(root.filePath("de.lproj/Localizable.strings"), "\"k\" = \"Deutsch\";"));

    QCOMPARE(L10n::bundle("de", root.path())->text("k").value(), QStringLiteral("Deutsch"));
    // There is no pt-BR.lproj here, so the whole bundle comes from en.lproj.
    QCOMPARE(L10n::bundle("pt-BR", root.path())->text("k").value(), QStringLiteral("English"));

    QTemporaryDir empty;
    // With no language folder at all the result is still a usable bundle: its path is the root and
    // its lookups find nothing.
    const auto none = L10n::bundle("de", empty.path());
    QCOMPARE(none->path(), empty.path());
    QVERIFY(!none->text("k").has_value());
}

void TestL10n::activeLanguageDrivesLookupAndNumbers() {
    QTemporaryDir root;
    QVERIFY(TestSupport::writeFile(root.filePath("en.lproj/Localizable.strings"),
                                   "\"k\" = \"English\";\n\"n\" = \"%.1f s\";"));
    QVERIFY(TestSupport::writeFile(root.filePath("de.lproj/Localizable.strings"), "\"k\" = \"Deutsch\";"));

    // With the system choice the list decides, and activate returns the code it settled on: de-AT
    // gives de.
    QCOMPARE(L10n::BundleBox::activate(AppLanguage::system, root.path(), {"de-AT"}), QStringLiteral("de"));
    QCOMPARE(L10n::string("k"), QStringLiteral("Deutsch"));
    QCOMPARE(L10n::string("missing.key"), QStringLiteral("missing.key"));
    // No fallback for a single key: "n" exists only in English.
    QCOMPARE(L10n::string("n"), QStringLiteral("n"));

    // A missing folder gives English texts, while numbers follow the chosen language.
    QCOMPARE(L10n::BundleBox::activate(AppLanguage::ptBR, root.path(), {}), QStringLiteral("pt-BR"));
    QCOMPARE(L10n::activeLanguageCode(), QStringLiteral("pt-BR"));
    QCOMPARE(L10n::string("k"), QStringLiteral("English"));
    // The pattern "%.1f s" comes from the English table but the comma from pt-BR, so 2.5 reads
    // "2,5 s".
    QCOMPARE(L10n::format("n", 2.5), QStringLiteral("2,5 s"));
}

void TestL10n::systemErrorsReadInTheActiveLanguage_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<int>("errorNumber");
    // The system's text as a caller has it, if any.
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("said");
    QTest::newRow("German, no such file")
        << AppLanguage::de << ENOENT << QString() << "Datei oder Ordner nicht gefunden";
    QTest::newRow("Japanese, a file in a folder's place")
        << AppLanguage::ja << ENOTDIR << QString()
        << QString::fromUtf8("フォルダが必要な場所にファイルがあります");
    // A translated text wins over the raw text that the caller passes in.
    QTest::newRow("Russian, over the system's text") << AppLanguage::ru << ENOSPC << "No space left on device"
                                                     << QString::fromUtf8("На диске не осталось места");
    // EHOSTDOWN has no translation, so the system's own wording is expected; the next row shows
    // that a caller's text is then used.
    QTest::newRow("a rare one keeps the system's text")
        << AppLanguage::de << EHOSTDOWN << QString() << systemErrorText(EHOSTDOWN);
    QTest::newRow("a rare one keeps the caller's text") << AppLanguage::de << EHOSTDOWN << "Host is down"
                                                        << "Host is down";
}

void TestL10n::systemErrorsReadInTheActiveLanguage() {
    QFETCH(AppLanguage, language);
    QFETCH(int, errorNumber);
    QFETCH(QString, raw);
    QFETCH(QString, said);
    L10n::BundleBox::activate(language, L10n::defaultHostRoot(), {});
    // Both texts are fetched before English is restored and compared only afterwards, since a
    // failing QCOMPARE leaves the function and would skip the restoring.
    const QString text = L10n::systemError(errorNumber, raw);
    const QString at = L10n::systemErrorAt(QStringLiteral("/x/y"), errorNumber);
    L10n::BundleBox::activate(AppLanguage::en, L10n::defaultHostRoot(), {});
    QCOMPARE(text, said);
    // systemErrorAt is not given the raw text, so its message is compared just for the rows that
    // have none.
    if (raw.isEmpty())
        QCOMPARE(at, QStringLiteral("/x/y: ") + said);
}

void TestL10n::excerptQuotesABoundedPart_data() {
    QTest::addColumn<QString>("outside");
    QTest::addColumn<QString>("quoted");
    // 200 UTF-16 units is the longest text that is quoted unchanged. The ellipsis comes on top, so
    // a cut text can be 201 units long.
    const QString two = QString(200, QLatin1Char('x'));
    QTest::newRow("short, as it is") << "nosuchcommand_xyz"
                                     << "nosuchcommand_xyz";
    QTest::newRow("at the limit, as it is") << two << two;
    QTest::newRow("one more, cut with an ellipsis") << two + "y" << two + QChar(0x2026);
    QTest::newRow("megabytes, cut the same")
        << two + QString(8 << 20, QLatin1Char('z')) << two + QChar(0x2026);
    // An emoji straddling the limit is left out whole rather than split.
    QTest::newRow("a surrogate pair at the cut")
        << QString(199, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail"
        << QString(199, QLatin1Char('x')) + QChar(0x2026);
}

void TestL10n::excerptQuotesABoundedPart() {
    QFETCH(QString, outside);
    QFETCH(QString, quoted);
    QCOMPARE(L10n::excerpt(outside), quoted);
}

QTEST_GUILESS_MAIN(TestL10n)
#include "tst_l10n.moc"
