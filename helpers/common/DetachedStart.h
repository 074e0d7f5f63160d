#pragma once

#include <QString>
#include <QStringList>

#include <expected>

// Starts a program that must outlive the helper that starts it: a terminal window, an application. It gets
// a session of its own (no terminal job control, no hang-up when the caller's session ends), /dev/null as
// its standard streams (nobody reads a pipe once the helper has exited, and a caller waiting for the
// helper's output must not wait for the window too) and the default signal handling. The helper exits
// right after, so the program is handed to the system's reaper and never lingers as a zombie.
namespace DetachedStart {

// The program's pid, or the error number when it could not be started (not found, not executable...);
// systemErrorText() from platform/SystemError.h describes it.
std::expected<int, int> start(const QString &program, const QStringList &arguments);

} // namespace DetachedStart
