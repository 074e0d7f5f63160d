#pragma once

#include <QString>

// The user's private temporary folder: $XDG_RUNTIME_DIR when it names an absolute folder, else the
// system's temporary folder.
QString userTemporaryFolder();
