// SIGTERM, SIGINT and SIGHUP end the program promptly in every state: in
// its event wait, in a dialog, under the password prompt, or stuck in a
// call that does not come back. A thread of its own takes the signals
// (they are blocked in every other thread), records the request and wakes
// the event wait; the program then ends as after its last window closed. If
// it has not ended within the grace period, the thread ends the process.
#pragma once

namespace platform {

// Starts the watch. Call it before any other thread exists, so that every
// later thread inherits the blocked signals. Later calls do nothing.
void WatchTerminationSignals();

// Called on the watching thread once a signal came: it must only do what is
// safe from another thread (queue an event for the event wait).
void SetTerminationWake(void (*wake)());

// A termination signal came.
bool TerminationRequested();

} // namespace platform
