#pragma once

#include <QString>

#include <optional>

class QFileDialog;

// What the desktop's file and folder dialogs share.

// Runs a prepared dialog modally; the one path the user chose, absent when cancelled.
std::optional<QString> runForOnePath(QFileDialog &dialog);
