/*
 * Checks that LocalizationManager turns a stored or newly made choice into the language in use,
 * for its own lookups, for L10n::string on other threads and for Qt's own texts and default
 * locale. Each test builds a manager over an in-memory settings store, so nothing is left in the
 * user's settings. Most lookups read small tables that initTestCase writes once into a shared
 * temporary folder; the last two tests read the bundled tables instead. The manager reads the
 * stored value when it is constructed, so a test has to store it first.
 */
#include "core/l10n/L10n.h"
#include "core/l10n/LocalizationManager.h"
#include "platform/InMemoryUserDefaults.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

class TestLocalizationManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void storedChoice_data();
    void storedChoice();
    void choosingStoresAndSwitches();
    void lookupOnOtherThreadsFollowsChoice();
    void bundledTablesHaveEveryLanguageFolder();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();

private:
    // Shared by the tests and filled before the first of them runs; the folder goes away with this
    // object.
    QTemporaryDir m_root;
};

void TestLocalizationManager::initTestCase() {
    // Each table's greeting is its own code, so a lookup tells which folder answered. pt-BR is
    // left out on purpose, for the fallback row below.
    for (const char *code : {"en", "de", "fr", "ja"}) {
        const QByteArray line = "\"greeting\" = \"" + QByteArray(code) + "\";\n";
        QVERIFY(TestSupport::writeFile(
            m_root.filePath(QString::fromLatin1(code) + ".lproj/Localizable.strings"), line));
    }
}

void TestLocalizationManager::storedChoice_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<AppLanguage>("selected");
    QTest::addColumn<QString>("effective");
    QTest::addColumn<QString>("greeting");
    QTest::newRow("nothing stored follows the system") << QVariant() << AppLanguage::system << "de"
                                                       << "de";
    QTest::newRow("explicit choice") << QVariant("ja") << AppLanguage::ja << "ja"
                                     << "ja";
    // Only the raw values of AppLanguage are recognised. Other text counts as no choice, so the
    // system list decides and de-CH gives de.
    QTest::newRow("an english name is no raw value") << QVariant("German") << AppLanguage::system << "de"
                                                     << "de";
    QTest::newRow("stored system") << QVariant("system") << AppLanguage::system << "de"
                                   << "de";
    // The code and the texts part ways here: the choice stays pt-BR, while the greeting comes from
    // the English folder.
    QTest::newRow("missing folder keeps the code") << QVariant("pt-BR") << AppLanguage::ptBR << "pt-BR"
                                                   << "en";
}

void TestLocalizationManager::storedChoice() {
    QFETCH(QVariant, stored);
    QFETCH(AppLanguage, selected);
    QFETCH(QString, effective);
    QFETCH(QString, greeting);
    InMemoryUserDefaults defaults;
    // An invalid QVariant means that the key is not set at all, which is the state of a first
    // start.
    if (stored.isValid())
        defaults.setValue(LocalizationManager::settingsKey, stored);
    // The system's languages are passed in, so the result does not depend on the machine that runs
    // the test.
    LocalizationManager manager(defaults, m_root.path(), QStringList{"de-CH", "fr"});
    QCOMPARE(manager.selectedLanguage(), selected);
    QCOMPARE(manager.effectiveLanguageCode(), effective);
    QCOMPARE(manager.string("greeting"), greeting);
}

void TestLocalizationManager::choosingStoresAndSwitches() {
    InMemoryUserDefaults defaults;
    LocalizationManager manager(defaults, m_root.path(), QStringList{"fr-CA"});
    QCOMPARE(manager.effectiveLanguageCode(), QStringLiteral("fr"));
    // The spies are connected after construction, so they count just the changes made through the
    // setter.
    QSignalSpy selectedSpy(&manager, &LocalizationManager::selectedLanguageChanged);
    QSignalSpy codeSpy(&manager, &LocalizationManager::effectiveLanguageCodeChanged);

    manager.setSelectedLanguage(AppLanguage::de);
    QCOMPARE(defaults.string(LocalizationManager::settingsKey), QStringLiteral("de"));
    QCOMPARE(manager.string("greeting"), QStringLiteral("de"));
    // The move from system to de changes both the selection and the code in use (fr to de), so
    // each signal fires once.
    QCOMPARE(selectedSpy.count(), 1);
    QCOMPARE(codeSpy.count(), 1);

    // Every assignment is stored, but only a real change is announced.
    defaults.remove(LocalizationManager::settingsKey);
    manager.setSelectedLanguage(AppLanguage::de);
    QCOMPARE(defaults.string(LocalizationManager::settingsKey), QStringLiteral("de"));
    QCOMPARE(selectedSpy.count(), 1);
    QCOMPARE(codeSpy.count(), 1);

    // Choosing "system" resolves to French here: the selection changes, the code too.
    manager.setSelectedLanguage(AppLanguage::system);
    QCOMPARE(manager.effectiveLanguageCode(), QStringLiteral("fr"));
    QCOMPARE(defaults.string(LocalizationManager::settingsKey), QStringLiteral("system"));
    QCOMPARE(codeSpy.count(), 2);
}

void TestLocalizationManager::lookupOnOtherThreadsFollowsChoice() {
    InMemoryUserDefaults defaults;
    LocalizationManager manager(defaults, m_root.path(), QStringList{"en"});
    manager.setSelectedLanguage(AppLanguage::ja);
    // This goes through the free function, not the manager, and result() waits for the worker
    // thread, so the lookup is over before the next switch.
    QCOMPARE(QtConcurrent::run([] { return L10n::string("greeting"); }).result(), QStringLiteral("ja"));
    manager.setSelectedLanguage(AppLanguage::fr);
    QCOMPARE(QtConcurrent::run([] { return L10n::string("greeting"); }).result(), QStringLiteral("fr"));
}

void TestLocalizationManager::bundledTablesHaveEveryLanguageFolder() {
    for (const QString &code : L10n::supportedLanguageCodes()) {
        const auto bundle = L10n::bundle(code, L10n::defaultHostRoot());
        // A missing folder would be covered up by the fallback to English, so the path is
        // compared, not just the presence of a bundle.
        QCOMPARE(bundle->path(), L10n::defaultHostRoot() + "/" + code + ".lproj");
    }
}

void TestLocalizationManager::qtTextsFollowTheLanguage_data() {
    QTest::addColumn<AppLanguage>("first");
    QTest::addColumn<AppLanguage>("switchedTo");
    QTest::addColumn<QString>("lookIn");
    // What the dialog's sizes, dates and file types are written in.
    QTest::addColumn<QString>("locale");
    // The label of Qt's own file dialog, at start and after a switch while running.
    QTest::newRow("German at start") << AppLanguage::de << AppLanguage::de << "Suchen in:"
                                     << "de_DE";
    QTest::newRow("Japanese after English")
        << AppLanguage::en << AppLanguage::ja << QString::fromUtf8("アドレス:") << "ja_JP";
    QTest::newRow("Brazilian Portuguese after German")
        << AppLanguage::de << AppLanguage::ptBR << "Procurar em:"
        << "pt_BR";
    QTest::newRow("Simplified Chinese after Russian")
        << AppLanguage::ru << AppLanguage::zhHans << QString::fromUtf8("查找范围：") << "zh_CN";
    // Shows that the Ukrainian texts are taken out again, since English is the wording in which
    // Qt's source strings are written.
    QTest::newRow("back to English") << AppLanguage::uk << AppLanguage::en << "Look in:"
                                     << "en_US";
}

void TestLocalizationManager::qtTextsFollowTheLanguage() {
    QFETCH(AppLanguage, first);
    QFETCH(AppLanguage, switchedTo);
    QFETCH(QString, lookIn);
    QFETCH(QString, locale);
    InMemoryUserDefaults defaults;
    // The first language comes in through the settings. Where both languages are the same, the
    // setter changes nothing and the constructor alone must have loaded Qt's texts.
    defaults.setValue(LocalizationManager::settingsKey, rawValue(first));
    LocalizationManager manager(defaults, L10n::defaultHostRoot());
    manager.setSelectedLanguage(switchedTo);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    // A default-constructed QLocale takes the application's default locale, so this sees whether
    // the switch replaced it.
    QCOMPARE(QLocale().name(), locale);
}

// No GUI is needed: translate looks the text up by the context name "QFileDialog" without creating
// a dialog.
QTEST_GUILESS_MAIN(TestLocalizationManager)
#include "tst_localizationmanager.moc"
