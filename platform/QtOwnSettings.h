#pragma once

#include <functional>

// Qt's file dialog keeps its history, last folder and view mode in Qt's own settings of the
// user ("QtProject": a file on Linux, the registry on Windows), and nothing turns that off. The
// program keeps no settings, also none that Qt would keep on its behalf.
namespace QtOwnSettings {

// Runs work so that Qt's own settings of the user are afterwards as they were before.
void KeepUnchangedDuring(const std::function<void()>& work);

} // namespace QtOwnSettings
