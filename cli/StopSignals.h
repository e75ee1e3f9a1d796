#pragma once

// Ctrl+C, a kill or a closed terminal during a rename or an undo: the move under way is
// finished, its line and the journal are written, and the command ends with the signal's exit code.
namespace Cli {

// From now on SIGINT, SIGTERM (and SIGHUP where there is one) only ask to stop.
void CatchStopSignals();
// The signal that asked to stop; 0 while none did.
int StopSignal();
// The exit code of a process that the signal ended: 128 + its number (130 for SIGINT).
int StopExitCode();

// A seam for tests: with TARVOLIN_TEST_WAIT_AT=N in the environment, a batch about to begin its
// item N (0-based) says so on standard error and waits until a stop signal comes, so that a test
// signals it at a known point without a race. Does nothing otherwise, and on Windows.
void WaitAtForTesting(int done);

} // namespace Cli
