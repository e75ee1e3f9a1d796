#pragma once

#include "SpeedDevices.h"

#include <memory>
#include <utility>
#include <vector>

namespace Cli {

// A batch's plan and lists are freed by the system when the command ends: handing 10,000 items'
// strings back to the heap one by one first costs more than the bookkeeping of the moves.
// Under AddressSanitizer they are freed as usual, so that its leak check stays meaningful.
// Turned off (SpeedDevices), they are freed at the end as well.
template<class T> T& KeptUntilExit(T&& value)
{
#if !defined(__SANITIZE_ADDRESS__)
    if (SpeedDevices::isOn(SpeedDevices::Device::KeptUntilExit))
        return *new T(std::forward<T>(value));
#endif
    static thread_local std::vector<std::shared_ptr<void>> kept;
    auto* held = new T(std::forward<T>(value));
    kept.emplace_back(held, [](void* p) { delete static_cast<T*>(p); });
    return *held;
}

} // namespace Cli
