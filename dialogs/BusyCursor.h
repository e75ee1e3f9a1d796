#pragma once

#include <QCursor>
#include <QGuiApplication>

// Whether the busy pointer stands over the program's windows now.
inline bool BusyCursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Shows the busy pointer over every window of the program while it lives (a project loads
// or saves, the pattern editor writes its pattern) and takes it away however the work ends,
// also by an exception.
class TBusyCursor
{
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// While it lives, the ordinary pointer stands over a busy one: a message box shown in the
// middle of busy work (the load's failure message) waits for the user, and the pointer must
// not say otherwise.
class TBusyCursorPause
{
public:
    TBusyCursorPause()
        : FPaused(BusyCursorShown())
    {
        if (FPaused)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TBusyCursorPause()
    {
        if (FPaused)
            QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursorPause(const TBusyCursorPause&) = delete;
    TBusyCursorPause& operator=(const TBusyCursorPause&) = delete;

private:
    bool FPaused;
};
