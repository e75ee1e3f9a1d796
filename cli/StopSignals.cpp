#include "StopSignals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <signal.h>
#endif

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

void WaitAtForTesting(int done)
{
#ifdef _WIN32
    (void)done;
#else
    static const char* const at = std::getenv("TARVOLIN_TEST_WAIT_AT");
    if (!at || std::atoi(at) != done)
        return;
    // Blocked before the line is written: a signal sent on reading it waits for sigsuspend.
    sigset_t stops;
    sigset_t previous;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, &previous);
    std::fputs("waiting for a signal\n", stderr);
    std::fflush(stderr);
    while (stopSignal == 0)
        sigsuspend(&previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
#endif
}

} // namespace Cli
