/*
 * Checks how ShellText finds {{name}} and {{name:default}} placeholders in a command and how it
 * fills them in. Finding gives a list without duplicates, in order of first appearance, for one
 * text or for a list of commands; filling works on each occurrence separately. Both follow the
 * same rules on valid names, on a backslash as escape and on reserved words, so many cases appear
 * in both tables. Canonically equivalent Unicode spellings count as one name throughout.
 */
#include "core/runner/ShellText.h"

#include <QtTest>

using Values = QHash<QString, QString>;

namespace {

// "name" for a variable without default, "name=default" otherwise.
QStringList describe(const QList<ShellText::TemplateVariable> &variables) {
    // Flattens the list to strings so that one comparison covers names, defaults and order: name x
    // with default 1 becomes "x=1". These strings are compared by code unit, so the result also
    // shows which of two equivalent spellings was kept.
    QStringList described;
    for (const auto &variable : variables)
        described.append(variable.defaultValue ? variable.name + u'=' + *variable.defaultValue
                                               : variable.name);
    return described;
}

CommandItem commandWith(const QString &command) {
    CommandItem item;
    item.command = command;
    return item;
}

// Canonically equivalent spellings that are both valid names: a Hangul syllable and its conjoining jamo.
const QString composedHan = QStringLiteral("\uD55C");
// A plain QString comparison calls this and composedHan different, as one has three code units and
// the other has one. Treating them as the same name takes normalization.
const QString jamoHan = QStringLiteral("\u1112\u1161\u11AB");

} // namespace

class TstTemplateVariables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void variables_data();
    void variables();
    void namesFollowVariables();
    void variablesOverCommands();
    void variableEqualityAndHash();
    void substitution_data();
    void substitution();
};

void TstTemplateVariables::variables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no placeholder") << "ls -la" << QStringList{};
    QTest::newRow("white space around the name") << "echo {{ name }}" << QStringList{"name"};
    QTest::newRow("line breaks and tabs trimmed") << "{{\n name \t: v \n}}" << QStringList{"name=v"};
    QTest::newRow("default keeps later colons") << "{{name: a:b }}" << QStringList{"name=a:b"};
    // Nothing is left after the colon once "{{b: }}" is trimmed, and that is treated as no
    // default, not as a default of empty text.
    QTest::newRow("empty default is absent") << "{{a:}} {{b: }}" << QStringList{"a", "b"};
    QTest::newRow("escaped placeholder is no variable") << "\\{{name}}" << QStringList{};
    // Backslashes are not paired up as in a shell: the one right before the braces escapes them,
    // whatever stands before it.
    QTest::newRow("double backslash still escapes") << "\\\\{{x}}" << QStringList{};
    QTest::newRow("invalid names do not count") << "{{ }} {{:x}} {{1abc}} {{a.b}} {{a\nb}}" << QStringList{};
    // A digit may appear inside a name but not at its start, which is why x٣ counts here and 1abc
    // above does not.
    QTest::newRow("names of any script, spaces and hyphens")
        << QStringLiteral("{{my var}} {{Имя}} {{_x-1}} {{x٣}} {{名前}}")
        << QStringList{"my var", QStringLiteral("Имя"), "_x-1", QStringLiteral("x٣"), QStringLiteral("名前")};
    QTest::newRow("reserved word counts while every name is valid")
        << "{{if}} {{name}}" << QStringList{"if", "name"};
    // One invalid name such as .Values.x marks the text as written for some other template
    // language, so words like "if" are then left alone. {{end loop}} goes too, although names may
    // hold spaces, while "ending" in the next row counts: whole words are matched, not leading
    // letters.
    QTest::newRow("reserved word left beside an invalid name")
        << "{{.Values.x}} {{if}} {{end loop}} {{name}}" << QStringList{"name"};
    QTest::newRow("reserved words are case-sensitive")
        << "{{a.b}} {{If}} {{ending}}" << QStringList{"If", "ending"};
    QTest::newRow("escaped invalid name does not hide reserved words")
        << "\\{{.x}} {{with}}" << QStringList{"with"};
    // The first occurrence has no default, so it does not settle the matter; the first one that
    // has a default does, and the 2 is ignored.
    QTest::newRow("first default wins") << "{{x}} {{x:1}} {{x:2}}" << QStringList{"x=1"};
    // Place and default can come from different occurrences: b keeps the place of the first and
    // takes the 2 of the third.
    QTest::newRow("duplicate keeps first position") << "{{b}} {{a}} {{b:2}} {{a}}" << QStringList{"b=2", "a"};
    QTest::newRow("names are case-sensitive") << "{{X}} {{x}}" << QStringList{"X", "x"};
    // The entry takes its spelling from the occurrence that supplies the default, here the jamo
    // one. With no default in either, the first spelling stays, as with the Kelvin sign U+212A
    // before the letter K.
    QTest::newRow("canonically equal names are one")
        << "{{" + composedHan + "}} {{" + jamoHan + ":1}} {{\u212A}} {{K}}"
        << QStringList{jamoHan + "=1", QStringLiteral("\u212A")};
    QTest::newRow("brace inside a body ends the match") << "{{a{b}}" << QStringList{};
    QTest::newRow("extra braces stay outside") << "{{{a}}}" << QStringList{"a"};
}

void TstTemplateVariables::variables() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(ShellText::templateVariables(text)), expected);
}

void TstTemplateVariables::namesFollowVariables() {
    QCOMPARE(ShellText::templateVariableNames("cd {{dir:~}} && {{tool}} {{dir}} \\{{raw}}"),
             (QStringList{"dir", "tool"}));
}

// The merge across commands follows the rules for a single text: z keeps its first place and gains
// the 5 from the second command, and x:1 comes before x:2. Subcommands are not searched, so
// "child" is missing from the result.
void TstTemplateVariables::variablesOverCommands() {
    CommandItem withChild = commandWith("{{x:2}} {{y}}");
    withChild.subcommands.append(commandWith("{{child}}"));
    const QList<CommandItem> commands{commandWith("{{a.b}} {{if}} {{z}}"),
                                      commandWith("{{if}} {{z:5}} {{x:1}}"), withChild};
    // The reserved-word rule is per text: "if" is hidden in the first command only.
    QCOMPARE(describe(ShellText::templateVariables(commands)), (QStringList{"z=5", "if", "x=1", "y"}));
    QVERIFY(ShellText::templateVariables(QList<CommandItem>{}).isEmpty());
}

// Equality and hash must agree on equivalent spellings, or the set below would hold two entries
// for one variable. The default is part of equality: another default, or none, makes a different
// variable.
void TstTemplateVariables::variableEqualityAndHash() {
    const ShellText::TemplateVariable precomposed{composedHan, QStringLiteral("1")};
    const ShellText::TemplateVariable decomposed{jamoHan, QStringLiteral("1")};
    QCOMPARE(precomposed, decomposed);
    QCOMPARE(qHash(precomposed), qHash(decomposed));
    QVERIFY(precomposed != (ShellText::TemplateVariable{composedHan, std::nullopt}));
    QVERIFY(precomposed != (ShellText::TemplateVariable{composedHan, QStringLiteral("2")}));
    QCOMPARE((QSet<ShellText::TemplateVariable>{precomposed, decomposed}).size(), 1);
}

void TstTemplateVariables::substitution_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no placeholder unchanged") << "ls {x} }}{{" << Values{{"x", "v"}} << "ls {x} }}{{";
    QTest::newRow("value fills the whole match")
        << "echo {{ name }}!" << Values{{"name", "World"}} << "echo World!";
    QTest::newRow("no value and no default stays") << "echo {{name}}" << Values{} << "echo {{name}}";
    // Unlike the list of variables, where one default wins for the name, each occurrence here uses
    // its own, and the one without any stays as written.
    QTest::newRow("each occurrence falls back to its own default")
        << "{{x}} {{x:1}} {{x:2}}" << Values{} << "{{x}} 1 2";
    QTest::newRow("value beats every default") << "{{x}} {{x:1}} {{x:2}}" << Values{{"x", "v"}} << "v v v";
    // An empty value gives way to the default, yet a single blank in the next row is a real value
    // and is inserted.
    QTest::newRow("empty value counts as missing") << "{{x:1}}" << Values{{"x", ""}} << "1";
    QTest::newRow("white space value counts") << "a{{x:1}}b" << Values{{"x", " "}} << "a b";
    QTest::newRow("default is trimmed") << "[{{x:  two words  }}]" << Values{} << "[two words]";
    QTest::newRow("keys are exact and case-sensitive")
        << "{{Name}} {{ name }}" << Values{{"name", "v"}} << "{{Name}} v";
    QTest::newRow("canonically equal key fills the name")
        << "{{" + jamoHan + "}} {{\u212A}}" << Values{{composedHan, "v"}, {"K", "k"}} << "v k";
    QTest::newRow("escaped placeholder loses its backslash")
        << "\\{{name}}" << Values{{"name", "v"}} << "{{name}}";
    QTest::newRow("escaped placeholder keeps its inner spaces")
        << "\\{{ a : b }}" << Values{} << "{{ a : b }}";
    // The placeholder is not filled although x has a value. Just the backslash next to the braces
    // is used up, so two become one.
    QTest::newRow("double backslash loses one") << "\\\\{{x}}" << Values{{"x", "v"}} << "\\{{x}}";
    QTest::newRow("invalid names stay as written")
        << "{{a.b}} {{ }} {{:x}} {{1abc}}" << Values{{"a.b", "v"}, {"1abc", "v"}}
        << "{{a.b}} {{ }} {{:x}} {{1abc}}";
    // "if" stays even though a value for it was passed in, as the invalid name beside it switches
    // reserved words off.
    QTest::newRow("reserved word stays beside an invalid name")
        << "{{.Values.x}} {{if}} {{name}}" << Values{{"if", "v"}, {"name", "n"}} << "{{.Values.x}} {{if}} n";
    QTest::newRow("reserved word is a variable when all names are valid")
        << "{{if}} {{name}}" << Values{{"if", "a"}} << "a {{name}}";
    // One pass only: the {{y}} that arrives inside the value of x is not filled, and the backslash
    // inside the value of y is not taken as an escape. Nothing is quoted for the shell either, so
    // $(id) enters the command as it is.
    QTest::newRow("values go in verbatim and are not expanded again")
        << "echo {{x}} {{y}}" << Values{{"x", " $(id) \"q\" {{y}} "}, {"y", "\\{{z}}"}}
        << "echo  $(id) \"q\" {{y}}  \\{{z}}";
    // "{{a}}" grows from 5 to 10 characters and "{{bb}}" shrinks from 6 to 1, so positions found
    // in the original text would be off if they were used unadjusted on the changed one.
    QTest::newRow("replacements of other lengths keep later ranges")
        << "{{a}}-{{bb}}-{{a}}" << Values{{"a", "long value"}, {"bb", "b"}} << "long value-b-long value";
    QTest::newRow("extra braces stay around the value") << "{{{a}}}" << Values{{"a", "v"}} << "{v}";
    // The emoji takes two UTF-16 code units, so the first placeholder starts at index 2, not 1.
    // Counting characters would cut in the wrong place.
    QTest::newRow("ranges count UTF-16 code units")
        << QStringLiteral("😀{{x}} 😀😀 {{y}}😀") << Values{{"x", "1"}, {"y", "2"}} << QStringLiteral("😀1 😀😀 2😀");
    // The accent joins the last brace into one character, so the closing pair is not seen as such,
    // while the second {{x}} is filled.
    QTest::newRow("placeholder fused with a combining mark stays")
        << QStringLiteral("{{x}}\u0301 {{x}}") << Values{{"x", "v"}} << QStringLiteral("{{x}}\u0301 v");
    // {{a}} remains although a has a value: once the accent from b stands right behind its last
    // brace, it is in the same state as the placeholder in the row above.
    QTest::newRow("value starting with a combining mark fuses the placeholder before it")
        << "{{a}}{{b}}" << Values{{"a", "v"}, {"b", QStringLiteral("\u0301")}}
        << QStringLiteral("{{a}}\u0301");
}

void TstTemplateVariables::substitution() {
    QFETCH(QString, text);
    QFETCH(Values, values);
    QFETCH(QString, expected);
    QCOMPARE(ShellText::substituteTemplateVariables(text, values), expected);
}

QTEST_GUILESS_MAIN(TstTemplateVariables)
#include "tst_templatevariables.moc"
