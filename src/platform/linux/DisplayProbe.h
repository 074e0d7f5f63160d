#pragma once

// Whether the windowing platform that Qt is going to use can be reached from here. A launch from a script
// or an SSH session often has no display, or a DISPLAY that leads nowhere; a GUI application made there
// ends the process before anything else could happen. Platforms that need no display count as reachable.
bool displayIsReachable();
