/*
 * Gathers file actions, attributes and an argument vector for one posix_spawn call, then turns its
 * return value into a pid or an error number. Both spawn objects are destroyed before the result
 * is looked at, so success and failure release them alike.
 */
#include "DetachedStart.h"

#include "platform/SpawnArguments.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char **environ;

namespace DetachedStart {

std::expected<int, int> start(const QString &program, const QStringList &arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);

    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // File actions run in the order they were added, so descriptors 0 to 2 are already on
    // /dev/null when everything from 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so without this the program would start with whatever the
    // calling thread blocks.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const SpawnArguments spawnArguments(program, arguments);
    pid_t pid = 0;
    // glibc reports a failed exec here, so success means the program really runs.
    const int error =
        ::posix_spawn(&pid, spawnArguments.program(), &actions, &attributes, spawnArguments.argv(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return std::unexpected(error);
    }
    return static_cast<int>(pid);
}

} // namespace DetachedStart
