#pragma once

// SIGTERM and SIGINT end the program the way the user would: every window closes (placement
// saved), the data module commits and detaches. The handler only writes a byte to a pipe; the
// main thread reads it in its event loop, so nothing unsafe runs inside the handler and no
// window is touched from another thread.

namespace quill::shutdown {

// Installs the program's own handlers (the program's entry calls it; a test process keeps
// its own). Needs the application object.
void install();

// The engine puts handlers of its own in place on its first use; the data module calls this
// after each attachment (the program's entry hands it over) and the signals come back. Does
// nothing where install() was not called.
void reclaim();

// Records a request as the handlers do; safe from any thread (the engine's callback uses it).
void notify();

// True once a request has been seen by the main thread.
bool requested();

} // namespace quill::shutdown
