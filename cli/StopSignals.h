#pragma once

// Ctrl+C, a kill or a closed terminal during a rename: the move under way is finished, its
// line and the journal are written, and the command ends with the signal's exit code.
namespace Cli {

// From now on SIGINT, SIGTERM (and SIGHUP where there is one) only ask to stop.
void CatchStopSignals();
// The signal that asked to stop; 0 while none did.
int StopSignal();
// The exit code of a process that the signal ended: 128 + its number (130 for SIGINT).
int StopExitCode();

} // namespace Cli
