#include "Clock.h"

namespace {
std::function<QDateTime()>& TestClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

namespace Clock {

QDateTime Now()
{
    return TestClock() ? TestClock()() : QDateTime::currentDateTime();
}

void SetNowForTesting(std::function<QDateTime()> now)
{
    TestClock() = std::move(now);
}

} // namespace Clock
