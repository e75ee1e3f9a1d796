#pragma once

#include "ErrorReport.h"

#include <functional>

// Slots of the main window run their handler through the error report, so that nothing a
// handler throws passes back into Qt's signal delivery.

// A handler of object (a member function; its result, if any, is dropped).
template<typename Object, typename Handler> auto ReportingSlot(Object* object, Handler handler)
{
    return [object, handler] { RunReportingErrors([&] { std::invoke(handler, object); }); };
}

// A handler without arguments.
template<typename Action> auto ReportingSlot(Action action)
{
    return [action] { RunReportingErrors(action); };
}
