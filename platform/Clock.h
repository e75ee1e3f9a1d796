#pragma once

#include <QDateTime>
#include <functional>

// The local date and time, through one seam so tests can hold the clock still.
namespace Clock {

QDateTime Now();

// Replaces the clock until called again with an empty function.
void SetNowForTesting(std::function<QDateTime()> now);

} // namespace Clock
