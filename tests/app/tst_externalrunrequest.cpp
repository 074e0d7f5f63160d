/*
 * Turns link texts into run requests and compares each with the request its row expects, or with
 * none where the link has to be refused. Small builders in the unnamed namespace make the expected
 * values, and parsesLinks passes each link through QUrl and ExternalRunRequest::fromUrl. The
 * comparison is made twice, first on a readable text from describe and then on the values
 * themselves. Rows share nothing but the constant id, so a new parsing rule can be covered by a
 * row alone. A separate test takes the run kinds to their raw texts and back.
 */
#include "app/ExternalRunRequest.h"

#include <QUrl>
#include <QtTest>

#include <algorithm>

using MaybeRequest = std::optional<ExternalRunRequest>;
Q_DECLARE_METATYPE(MaybeRequest)

namespace {

// Upper case with dashes and without braces, the form describe prints; rows derive the lower-case,
// braced, undashed and damaged variants from it.
const QString uuid = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

// Without an argument the request has no search, which differs from a search for an empty text;
// rows with blank searches expect the former.
MaybeRequest open(std::optional<QString> search = std::nullopt) {
    return ExternalRunRequest{ExternalRunRequest::Open{std::move(search)}, ExternalRunRequest::Source::link};
}

// Takes the names as they should be after parsing: split at slashes, trimmed and in path order.
MaybeRequest runNames(QStringList names, CommandRunKind kind = CommandRunKind::single,
                      QHash<QString, QString> variables = {}) {
    return ExternalRunRequest{
        ExternalRunRequest::Run{ExternalRunRequest::NamePath{std::move(names)}, kind, std::move(variables)},
        ExternalRunRequest::Source::link};
}

// QUuid::fromString gives a null id for malformed text, so pass a well-formed one or the row
// expects the wrong request.
MaybeRequest runId(const QString &id) {
    return ExternalRunRequest{
        ExternalRunRequest::Run{ExternalRunRequest::Id{QUuid::fromString(id)}, CommandRunKind::single, {}},
        ExternalRunRequest::Source::link};
}

// A readable form for failure messages; variables sorted so that equal requests read alike.
QString describe(const MaybeRequest &request) {
    if (!request)
        return QStringLiteral("none");
    QString text = request->source == ExternalRunRequest::Source::link ? "link " : "shortcuts ";
    // The brackets keep blanks visible and tell an empty search, "[]", from none, "-". What is not
    // Open must be Run, or the std::get below throws.
    if (const auto *open = std::get_if<ExternalRunRequest::Open>(&request->action))
        return text + "open " + (open->search ? "[" + *open->search + "]" : QStringLiteral("-"));
    const auto &run = std::get<ExternalRunRequest::Run>(request->action);
    text += "run " + rawValue(run.kind) + " ";
    if (const auto *path = std::get_if<ExternalRunRequest::NamePath>(&run.selector))
        text += "names[" + path->names.join("|") + "]";
    else
        text += "id " +
                std::get<ExternalRunRequest::Id>(run.selector).id.toString(QUuid::WithoutBraces).toUpper();
    // QHash has no stable order. Sorted by character code, {env: stage, Env: dev} reads "{Env=dev,
    // env=stage}" in each run.
    QStringList variables;
    for (auto it = run.variables.cbegin(); it != run.variables.cend(); ++it)
        variables.append(it.key() + "=" + it.value());
    std::sort(variables.begin(), variables.end());
    return text + " {" + variables.join(", ") + "}";
}

} // namespace

class TestExternalRunRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesLinks_data();
    void parsesLinks();
    void runKindRawValues();
};

void TestExternalRunRequest::parsesLinks_data() {
    QTest::addColumn<QString>("link");
    // The stream operators check types against the columns when the test runs, so a refused link
    // is written MaybeRequest() and not std::nullopt.
    QTest::addColumn<MaybeRequest>("expected");

    // Open and the empty verb.
    QTest::newRow("empty host opens") << "zorvane://" << open();
    QTest::newRow("scheme alone opens") << "zorvane:" << open();
    QTest::newRow("blank search is no search") << "zorvane://open?search=%20%20" << open();
    QTest::newRow("verb and key in any case, search trimmed")
        << "zorvane://OPEN?Search=%20git%20" << open("git");
    // Without slashes QUrl puts "open" into the path, not the host. The query is split before it
    // is decoded, so %26 and %3D stay inside one value.
    QTest::newRow("open as first path segment") << "zorvane:open?search=a%26b%3Dc" << open("a&b=c");
    QTest::newRow("search without value") << "zorvane://open?search" << open();
    // The first item decides even when it is empty; x is not used in its place.
    QTest::newRow("only the first search counts") << "zorvane://open?search=&search=x" << open();
    QTest::newRow("utf-8 escapes decode") << "zorvane://open?search=%D0%9F%D1%80%D0%B8" << open("При");
    QTest::newRow("empty verb with a search") << "zorvane:///?search=logs" << open("logs");

    // Selectors.
    QTest::newRow("name path, scheme in any case")
        << "Zorvane://run?name=Dev%20Workspace/Start%20Dev%20Server"
        << runNames({"Dev Workspace", "Start Dev Server"});
    QTest::newRow("run as path segment") << "zorvane:run?name=x" << runNames({"x"});
    QTest::newRow("run after empty host") << "zorvane:///run?name=x" << runNames({"x"});
    // The text splits into "", " a ", "", "b" and ""; trimming and dropping the empty pieces
    // leaves a and b.
    QTest::newRow("name pieces trimmed, empty ones dropped")
        << "zorvane://run?name=/%20a%20//b/" << runNames({"a", "b"});
    QTest::newRow("blank name path") << "zorvane://run?name=%20/%20" << MaybeRequest();
    QTest::newRow("run without selector") << "zorvane://run" << MaybeRequest();
    QTest::newRow("name without value") << "zorvane://run?name" << MaybeRequest();
    QTest::newRow("plus stays a plus") << "zorvane://run?name=a+b" << runNames({"a+b"});
    // Names are decoded before they are split, the reverse of the query itself, so an escape
    // cannot put a slash inside a name.
    QTest::newRow("escaped slash still splits") << "zorvane://run?name=a%2Fb" << runNames({"a", "b"});
    QTest::newRow("invalid id falls back to name")
        << "zorvane://run?id=not-a-uuid&name=Deploy" << runNames({"Deploy"});
    QTest::newRow("valid id wins over name") << "zorvane://run?id=" + uuid + "&name=Deploy" << runId(uuid);
    QTest::newRow("lower-case id") << "zorvane://run?id=" + uuid.toLower() << runId(uuid);
    QTest::newRow("reserved id key in any case") << "zorvane://run?ID=" + uuid << runId(uuid);
    // QUuid::fromString would accept the braces, so the parser has to be stricter than it. With no
    // name to fall back on, nothing is left to run.
    QTest::newRow("braced id is not an id") << "zorvane://run?id=%7B" + uuid + "%7D" << MaybeRequest();
    QTest::newRow("id with blanks is not trimmed")
        << "zorvane://run?id=%20" + uuid + "&name=x" << runNames({"x"});
    QTest::newRow("id without dashes") << "zorvane://run?id=" + QString(uuid).remove('-') << MaybeRequest();
    QTest::newRow("id with a non-hex digit")
        << "zorvane://run?id=" + QString(uuid).replace(0, 1, "G") + "&name=y" << runNames({"y"});
    // The malformed first id is the one looked at; the valid second one is passed over and the
    // name is used.
    QTest::newRow("only the first id counts")
        << "zorvane://run?id=bad&id=" + uuid + "&name=x" << runNames({"x"});
    QTest::newRow("only the first name counts") << "zorvane://run?NAME=a&name=b" << runNames({"a"});

    // Kinds.
    QTest::newRow("chain set, all=0 not")
        << "zorvane://run?name=Deploy&chain&all=0" << runNames({"Deploy"}, CommandRunKind::chain);
    QTest::newRow("all wins over chain")
        << "zorvane://run?name=Deploy&all&chain" << runNames({"Deploy"}, CommandRunKind::all);
    // The leading chain=0 settles it as not set, so the later chain=1 leaves the kind at single.
    QTest::newRow("first chain item counts")
        << "zorvane://run?name=Deploy&chain=0&chain=1" << runNames({"Deploy"});
    QTest::newRow("chain=TRUE in any case")
        << "zorvane://run?name=d&Chain=TRUE" << runNames({"d"}, CommandRunKind::chain);
    QTest::newRow("chain=yes") << "zorvane://run?name=d&chain=yes" << runNames({"d"}, CommandRunKind::chain);
    QTest::newRow("chain= empty value")
        << "zorvane://run?name=d&chain=" << runNames({"d"}, CommandRunKind::chain);
    QTest::newRow("all=1 upper-case key")
        << "zorvane://run?name=d&ALL=1" << runNames({"d"}, CommandRunKind::all);
    // A bare key, an empty value, 1, yes and TRUE set a kind in these rows; on, no and 0 do not.
    QTest::newRow("chain=on is not set") << "zorvane://run?name=d&chain=on" << runNames({"d"});
    QTest::newRow("chain=no is not set") << "zorvane://run?name=d&chain=no" << runNames({"d"});

    // Variables.
    QTest::newRow("later item replaces, case kept, reserved and empty dropped")
        << "zorvane://run?name=Deploy&env=prod&env=stage&Env=dev&empty=&flag&Search=x"
        << runNames({"Deploy"}, CommandRunKind::single, {{"env", "stage"}, {"Env", "dev"}});
    // Unlike names and searches, variable values keep their outer blanks, since a command may
    // depend on them.
    QTest::newRow("value not trimmed, escapes decoded")
        << "zorvane://run?name=d&msg=%20hi%20there%20&q=a%26b%3Dc&p=100%25"
        << runNames({"d"}, CommandRunKind::single, {{"msg", " hi there "}, {"q", "a&b=c"}, {"p", "100%"}});
    QTest::newRow("escaped variable name")
        << "zorvane://run?name=d&my%20var=1" << runNames({"d"}, CommandRunKind::single, {{"my var", "1"}});
    // ID=x is no valid id, yet it does not turn into a variable either: reserved keys are held
    // back whatever their value.
    QTest::newRow("reserved names in any case give no variables")
        << "zorvane://run?Name=d&ID=x&CHAIN=0&All=0&SEARCH=y" << runNames({"d"});

    // Everything else.
    QTest::newRow("unknown verb") << "zorvane://launch?name=x" << MaybeRequest();
    // Once there is a host, it alone is the verb, and the "run" in the path does not rescue the
    // link.
    QTest::newRow("host is the verb") << "zorvane://x/run?name=y" << MaybeRequest();
    QTest::newRow("foreign scheme") << "other://run?name=x" << MaybeRequest();
    QTest::newRow("web link") << "https://zorvane/run?name=x" << MaybeRequest();
    QTest::newRow("longer scheme") << "zorvanex://run?name=x" << MaybeRequest();
    QTest::newRow("no scheme") << "run?name=x" << MaybeRequest();
    QTest::newRow("empty text") << "" << MaybeRequest();
}

void TestExternalRunRequest::parsesLinks() {
    QFETCH(QString, link);
    QFETCH(MaybeRequest, expected);
    const MaybeRequest actual = ExternalRunRequest::fromUrl(QUrl(link));
    // Comes first because a mismatch then prints both requests readably; the equality check after
    // it catches differences the text does not show.
    QCOMPARE(describe(actual), describe(expected));
    QVERIFY(actual == expected);
}

void TestExternalRunRequest::runKindRawValues() {
    // Compares the order as well as the members, so reordering the cases fails here.
    QCOMPARE(CommandRunKinds::allCases(),
             (QList<CommandRunKind>{CommandRunKind::single, CommandRunKind::chain, CommandRunKind::all}));
    for (const CommandRunKind kind : CommandRunKinds::allCases())
        QCOMPARE(commandRunKindFromRaw(rawValue(kind)), kind);
    // Raw texts match by exact case, unlike the keys and verbs of a link.
    QCOMPARE(commandRunKindFromRaw("Chain"), std::nullopt);
    QCOMPARE(commandRunKindFromRaw(""), std::nullopt);
}

QTEST_GUILESS_MAIN(TestExternalRunRequest)
#include "tst_externalrunrequest.moc"
