#pragma once

#include "core/model/ModelEnums.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// One node of the user's command tree, a value type. The tree has no parent pointers: a node is reached
// through its parent path, the list of ids from the top level down to its parent.
struct CommandItem {
    QUuid id = QUuid::createUuid();
    QString name;
    QString command;
    std::optional<QString> workingDirectory;
    TargetTerminal targetTerminal = TargetTerminal::terminalApp;
    ExecutionMode executionMode = ExecutionMode::newTab;
    bool keepCurrentDirectory = false;
    QList<CommandItem> subcommands;
    bool requiresConfirmation = false;
    std::optional<QString> iconName;
    std::optional<CommandColorTag> colorTag;
    std::optional<QString> tmuxTarget;

    // The optional text trimmed of white space and line breaks; absent when absent or blank.
    std::optional<QString> trimmedWorkingDirectory() const;
    std::optional<QString> trimmedTmuxTarget() const;

    // A deep copy in which this item and every descendant get a fresh id.
    CommandItem duplicated() const;

    // The example tree offered to a user without commands; "System Info" always runs in the background.
    static QList<CommandItem> sampleCommands(TargetTerminal targetTerminal);

    // All twelve fields, children compared element by element. Written out rather than defaulted: a
    // defaulted comparison would be deleted, because QList<CommandItem> cannot yet tell whether its
    // element type is comparable while this struct is still being defined.
    friend bool operator==(const CommandItem &, const CommandItem &);

    // Fails with a description of the first cell that does not read. The storage file has a faster reader
    // of its own with the same rules (StorageFormat).
    static std::expected<CommandItem, QString> fromJson(const QJsonValue &value);
};

size_t qHash(const CommandItem &item, size_t seed = 0) noexcept;

// UUIDs are written in upper case without braces.
QString uuidText(const QUuid &id);
// Only the canonical 8-4-4-4-12 form, in either case, is an id: QUuid alone would also take braces, would
// read the first 36 characters of a longer text, and would answer the null UUID for text it cannot read.
std::optional<QUuid> uuidFromText(const QString &text);

// The reading rule of one "executionMode" string: the legacy "newWindowOrTab" reads as newTab, any other
// unknown text fails with "Unsupported ExecutionMode rawValue: <text>".
std::expected<ExecutionMode, QString> executionModeFromJson(QAnyStringView raw);

// A whole array of items; one item that fails makes the whole array fail.
std::expected<QList<CommandItem>, QString> commandItemsFromJson(const QJsonArray &array);
