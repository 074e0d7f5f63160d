/*
 * Builds one command with 100 template markers and times three ShellText calls on it: listing the
 * variables, filling them in, and making the whole shell line. initTestCase() fills the command
 * and the values once, and the benchmarks then only read them. Each benchmark also checks its last
 * result.
 */
#include "core/runner/ShellText.h"

#include <QtTest>

// Times the template machinery on a long command: 100 placeholders mixing plain names, defaults, repeats
// and escapes, with values for half of the names.
class BenchTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void parse();
    void substitute();
    void shellLine();

private:
    QString m_command;
    QHash<QString, QString> m_values;
};

void BenchTemplates::initTestCase() {
    QStringList parts{QStringLiteral("deploy")};
    for (int index = 0; index < 100; ++index) {
        const QString name = QStringLiteral("var_%1").arg(index % 60);
        switch (index % 4) {
        case 0:
            parts.append(QStringLiteral("--a%1={{%2}}").arg(index).arg(name));
            break;
        case 1:
            parts.append(QStringLiteral("--b%1={{ %2 : default %1 }}").arg(index).arg(name));
            break;
        case 2:
            parts.append(QStringLiteral("\\{{literal %1}}").arg(index));
            break;
        default:
            parts.append(QStringLiteral("\"{{%1:x}}\"").arg(name));
            break;
        }
        // Even indexes give values to 30 of the 60 names. Indexes from 60 on reuse names, so var_0
        // first gets value-0 and ends with value-60.
        if (index % 2 == 0)
            m_values.insert(name, QStringLiteral("value-%1").arg(index));
    }
    m_command = parts.join(u' ');
    QCOMPARE(m_command.count(QStringLiteral("{{")), 100);
}

void BenchTemplates::parse() {
    qsizetype found = 0;
    QBENCHMARK {
        found = ShellText::templateVariables(m_command).size();
    }
    // Since 60 is a multiple of 4, a name keeps the remainder of its index. The 15 names with
    // remainder 2 are never written, because that case emits an escaped literal, which leaves 60 -
    // 15 = 45.
    QCOMPARE(found, 45);
}

void BenchTemplates::substitute() {
    QString result;
    QBENCHMARK {
        result = ShellText::substituteTemplateVariables(m_command, m_values);
    }
    QVERIFY(!result.contains(QStringLiteral("{{var_0}}")));
}

void BenchTemplates::shellLine() {
    CommandItem item;
    item.command = m_command;
    item.workingDirectory = QStringLiteral("~/projects/zorvane");
    QString line;
    QBENCHMARK {
        line = ShellText::shellCommandLine(item, std::nullopt, EmptyDirectoryBehavior::home, m_values);
    }
    QVERIFY(line.startsWith(QStringLiteral("cd \"")));
}

QTEST_GUILESS_MAIN(BenchTemplates)
#include "bench_templates.moc"
