#pragma once

#include <QString>

// The system's text for an errno value, as strerror gives it in the current locale; safe on any thread.
QString systemErrorText(int errorNumber);
