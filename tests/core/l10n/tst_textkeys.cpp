// Keeps the eleven language tables complete: every key the code looks up must have a text in every table,
// and every table must offer the same keys with the same placeholders.
#include "core/l10n/L10n.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

class TestTextKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyUsedKeyHasATextInEveryLanguage_data();
    void everyUsedKeyHasATextInEveryLanguage();
    void tablesOfferTheSameKeysAndPlaceholders_data();
    void tablesOfferTheSameKeysAndPlaceholders();

private:
    QSet<QString> m_usedKeys;
};

namespace {

// The forms in which code names a text key: a direct lookup, or a key marked for a later lookup.
const QRegularExpression keyUse(QStringLiteral(
    R"re((?:\bstring|\bformat|\bL10n::key)\(\s*(?:QStringLiteral\(\s*|u)?"([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)")re"));

QStringList placeholders(const QString &text) {
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:(\d+)\$)?[-+ 0#']*\d*(?:\.\d+)?[hlqLzjt]*([@sdiuxXofFeEgGc]))"));
    QStringList found;
    int sequential = 0;
    for (auto it = placeholder.globalMatch(QString(text).replace(QLatin1String("%%"), QString())); it.hasNext();) {
        const auto match = it.next();
        const QString position = match.captured(1).isEmpty() ? QString::number(++sequential) : match.captured(1);
        QString kind = match.captured(2);
        if (kind == QLatin1String("i"))
            kind = QStringLiteral("d");
        found.append(position + QLatin1Char(':') + kind);
    }
    found.sort();
    return found;
}

} // namespace

void TestTextKeys::initTestCase() {
    const QString src = TestSupport::sourceDir() + "/src";
    QDirIterator it(src, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString text = QString::fromUtf8(TestSupport::readFile(it.next()));
        ++files;
        for (auto match = keyUse.globalMatch(text); match.hasNext();)
            m_usedKeys.insert(match.next().captured(1));
    }
    QVERIFY2(files > 0, "the source tree was not found");
    QVERIFY(m_usedKeys.contains("settings.language.system"));
}

void TestTextKeys::everyUsedKeyHasATextInEveryLanguage_data() {
    QTest::addColumn<QString>("code");
    for (const QString &code : L10n::supportedLanguageCodes())
        QTest::newRow(qPrintable(code)) << code;
}

void TestTextKeys::everyUsedKeyHasATextInEveryLanguage() {
    QFETCH(QString, code);
    const auto bundle = L10n::bundle(code, L10n::defaultHostRoot());
    QCOMPARE(bundle->path(), L10n::defaultHostRoot() + "/" + code + ".lproj");
    QStringList missing;
    for (const QString &key : std::as_const(m_usedKeys)) {
        const auto text = bundle->text(key);
        if (!text || text->trimmed().isEmpty())
            missing.append(key);
    }
    missing.sort();
    QVERIFY2(missing.isEmpty(), qPrintable("missing in " + code + ": " + missing.join(", ")));
}

void TestTextKeys::tablesOfferTheSameKeysAndPlaceholders_data() { everyUsedKeyHasATextInEveryLanguage_data(); }

void TestTextKeys::tablesOfferTheSameKeysAndPlaceholders() {
    QFETCH(QString, code);
    const auto english = L10n::bundle("en", L10n::defaultHostRoot());
    const auto other = L10n::bundle(code, L10n::defaultHostRoot());
    QStringList englishKeys = english->keys();
    QStringList otherKeys = other->keys();
    englishKeys.sort();
    otherKeys.sort();
    QCOMPARE(otherKeys, englishKeys);
    for (const QString &key : std::as_const(englishKeys)) {
        QVERIFY2(placeholders(*other->text(key)) == placeholders(*english->text(key)),
                 qPrintable(code + ": placeholders of " + key + " differ from English"));
    }
}

QTEST_GUILESS_MAIN(TestTextKeys)
#include "tst_textkeys.moc"
