#pragma once

#include <QStringList>

#include <optional>

// The command line of the zorvane executable, before it becomes the application. Zorvane runs once per
// user: a later launch hands its links to the running instance over the session bus and ends, and a few
// flags call the running instance's automation interface:
//
//   zorvane [zorvane:LINK...]       open the links, or without links bring Zorvane forward
//   zorvane --open[=SEARCH]         show the popover, with the search field filled
//   zorvane --run=ID [--chain]      run the command with this id, alone or after its ancestors; waits until
//                                   it has begun and exits 1 with the reason when it never does
//   zorvane --list-commands[=TEXT]  print "id<TAB>path name<TAB>command" lines, all or those containing TEXT
//   zorvane --help | -h | --version
//
// As GNU tools do: a value follows its option after "=" or as the next argument, and anything not
// understood (an option, a word that is no link, flags that cannot go together) is a usage error with
// status 2 that never starts the application.
namespace AppCommandLine {

// The arguments that are "zorvane" links (scheme in any case), in order; `arguments` starts with the
// program.
QStringList links(const QStringList &arguments);

// Whether the arguments hold one of the flags above, which never start the application (they talk to the
// running instance or answer at once), or arguments that are refused.
bool hasClientFlag(const QStringList &arguments);

// When another instance runs or a flag was given, does the work and gives the exit status: 0 (help and
// version go to standard output), or 1 with a message on standard error (also for a flag while no instance
// runs, a call the instance refused, or a run that never started), or 2 with the usage line for arguments
// that are not understood. Absent when no instance runs and no
// flag was given: this process is to become the application.
std::optional<int> runAsClient(const QStringList &arguments);

// For a launch that cannot show windows: runAsClient(), and when no instance runs, 1 with a message that
// says so.
int runWithoutDisplay(const QStringList &arguments);

// Hands the links (or, without links, a reopen) to the instance that holds the bus name and gives the exit
// status; for a launch that lost the race for the name to another one started at the same moment. 1 with a
// message when that instance has ended meanwhile.
int handOverToRunningInstance(const QStringList &arguments);

} // namespace AppCommandLine
