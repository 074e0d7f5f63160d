#pragma once

#include <QSet>
#include <QtGlobal>

#include <optional>

// Which keys are down, as the key events tell it, so that a press of a key that is still held counts as a
// repeat whatever the toolkit marks. X sends each repeat of a held key as a release and a press with one
// server time, and the toolkit marks the pair as a repeat only when it sees both at once: how many slip
// through unmarked depends on how busy the machine is. So a release followed by a press of the same key at
// the same server time is no release. Wall-clock time plays no part: a repeat handled late is still a
// repeat.
class HeldKeys {
public:
    // Notes a press of `key` (a physical key) at the window system's `time` (0 when unknown) and answers
    // whether it repeats a key that is held down.
    bool press(quint64 key, quint64 time, bool markedRepeat);
    void release(quint64 key, quint64 time, bool markedRepeat);
    // Forgets every key: a release may have gone to a window that was not watched.
    void clear();

private:
    struct Release {
        quint64 key = 0;
        quint64 time = 0;
    };

    QSet<quint64> m_down;
    std::optional<Release> m_lastRelease;
};
