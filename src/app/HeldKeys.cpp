/*
 * Keeps the set of held keys and the last release, against which the next press is compared.
 */
#include "app/HeldKeys.h"

bool HeldKeys::press(quint64 key, quint64 time, bool markedRepeat) {
    // A key released at time 100 and pressed at 100 repeats; pressed at 101 it does not. Time 0 is
    // unknown and matches nothing.
    const bool releasedAtOnce =
        time != 0 && m_lastRelease && m_lastRelease->key == key && m_lastRelease->time == time;
    const bool repeat = markedRepeat || m_down.contains(key) || releasedAtOnce;
    m_down.insert(key);
    m_lastRelease.reset();
    return repeat;
}

void HeldKeys::release(quint64 key, quint64 time, bool markedRepeat) {
    // A release the toolkit marks as a repeat leaves the key down.
    if (markedRepeat)
        return;
    m_down.remove(key);
    m_lastRelease = Release{key, time};
}

void HeldKeys::clear() {
    m_down.clear();
    m_lastRelease.reset();
}
