#include "StopSignals.h"

#include <csignal>

namespace Cli {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void AskToStop(int signal)
{
    stopSignal = signal;
}

} // namespace

void CatchStopSignals()
{
    std::signal(SIGINT, AskToStop);
    std::signal(SIGTERM, AskToStop);
#ifdef SIGHUP
    std::signal(SIGHUP, AskToStop);
#endif
}

int StopSignal()
{
    return stopSignal;
}

int StopExitCode()
{
    return 128 + stopSignal;
}

} // namespace Cli
