// Keeps the eleven language tables complete: every key the code looks up must have a text in every table,
// and every table must offer the same keys with the same placeholders.
#include "core/l10n/L10n.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

class TestTextKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyUsedKeyHasATextInEveryLanguage_data();
    void everyUsedKeyHasATextInEveryLanguage();
    void tablesOfferTheSameKeysAndPlaceholders_data();
    void tablesOfferTheSameKeysAndPlaceholders();
    void formattedKeysTakeTheArgumentsTheCodeGives();

private:
    QSet<QString> m_usedKeys;
    // Every L10n::format call with a literal key: where it is, the key and how many arguments follow it.
    struct FormatCall {
        QString place;
        QString key;
        int arguments;
    };
    QList<FormatCall> m_formatCalls;
};

namespace {

// The forms in which code names a text key: a direct lookup, or a key marked for a later lookup.
const QRegularExpression keyUse(QStringLiteral(
    R"re((?:\bstring|\bformat|\bL10n::key)\(\s*(?:QStringLiteral\(\s*|u)?"([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)")re"));

// A format call with a literal key; the arguments after the key are counted separately.
const QRegularExpression formatUse(
    QStringLiteral(R"re(\bformat\(\s*(QStringLiteral\(\s*)?"([a-z][a-z0-9_]*(?:\.[a-z0-9_]+)+)")re"));

// The number of arguments between `from` (just after the key) and the call's closing parenthesis: one per
// comma at the call's own level. Commas inside nested brackets, strings and characters do not count.
int argumentsAfterKey(const QString &text, qsizetype from) {
    int depth = 0;
    int commas = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            for (++i; i < text.size() && text.at(i) != c; ++i) {
                if (text.at(i) == u'\\')
                    ++i;
            }
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (depth-- == 0)
                return commas;
        } else if (c == u',' && depth == 0) {
            ++commas;
        }
    }
    return -1;
}

QStringList placeholders(const QString &text) {
    static const QRegularExpression placeholder(
        QStringLiteral(R"(%(?:(\d+)\$)?[-+ 0#']*\d*(?:\.\d+)?[hlqLzjt]*([@sdiuxXofFeEgGc]))"));
    QStringList found;
    int sequential = 0;
    for (auto it = placeholder.globalMatch(QString(text).replace(QLatin1String("%%"), QString()));
         it.hasNext();) {
        const auto match = it.next();
        const QString position =
            match.captured(1).isEmpty() ? QString::number(++sequential) : match.captured(1);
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
        for (auto calls = formatUse.globalMatch(text); calls.hasNext();) {
            const QRegularExpressionMatch call = calls.next();
            qsizetype after = call.capturedEnd(0);
            // QStringLiteral("key") closes its own parenthesis before the arguments.
            if (call.hasCaptured(1))
                after = text.indexOf(u')', after) + 1;
            const QString place = QDir(src).relativeFilePath(it.filePath()) + ":" +
                                  QString::number(text.left(call.capturedStart(0)).count(u'\n') + 1);
            m_formatCalls.append({place, call.captured(2), argumentsAfterKey(text, after)});
        }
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

void TestTextKeys::tablesOfferTheSameKeysAndPlaceholders_data() {
    everyUsedKeyHasATextInEveryLanguage_data();
}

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

void TestTextKeys::formattedKeysTakeTheArgumentsTheCodeGives() {
    QVERIFY2(m_formatCalls.size() > 10, "the format calls were not found");
    const auto english = L10n::bundle("en", L10n::defaultHostRoot());
    for (const FormatCall &call : std::as_const(m_formatCalls)) {
        const auto text = english->text(call.key);
        QVERIFY2(text, qPrintable(call.place + ": no text for " + call.key));
        // Every argument the code passes must be shown, and no placeholder may be left without one; the other
        // tables are held to the English placeholders above.
        int used = 0;
        for (const QString &placeholder : placeholders(*text))
            used = std::max(used, placeholder.section(u':', 0, 0).toInt());
        QVERIFY2(used == call.arguments,
                 qPrintable(QStringLiteral("%1: %2 is given %3 argument(s), its text uses %4")
                                .arg(call.place, call.key)
                                .arg(call.arguments)
                                .arg(used)));
    }
}

QTEST_GUILESS_MAIN(TestTextKeys)
#include "tst_textkeys.moc"
