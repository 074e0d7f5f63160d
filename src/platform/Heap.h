#pragma once

// This process's heap.
namespace Heap {

// Gives the heap's free pages back to the system now. A release asked for later is then dropped: it would
// find nothing more to give back.
void releaseFreedMemory();

// Gives the heap's free pages back to the system a moment after the last call, on the main thread's event
// loop. Reading or writing a large storage file frees buffers as large as the file, and the C library keeps
// such room for the next time rather than returning it: right after the work it would only be taken again,
// but a process that then sits idle for hours should not hold it. Without an event loop it does nothing.
void releaseFreedMemoryLater();

} // namespace Heap
