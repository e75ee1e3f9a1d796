#pragma once

#include <QApplication>
#include <QString>
#include <exception>

class QWidget;

// The application-wide error report. An exception that escapes a handler of any window is
// shown with its message in a box with an OK button over the active window, and the program
// goes on. Nothing is swallowed silently and nothing escapes into Qt's event loop.

// The message of an exception: StoreError's Message, what() of any other std::exception
// (read as UTF-8), a fixed text for anything else.
QString ExceptionMessage(std::exception_ptr error);

// The window an error report is centred over: the active modal dialog, else the active
// window, else null.
QWidget* ErrorReportWindow();

// Shows the message of error through ShowMessageCentered (kind error, OK alone). Reports
// that fail themselves go to standard error.
void ReportException(std::exception_ptr error);

// Runs action and reports what it throws; returns true when nothing was thrown. Every
// action handler, overridden event handler and queued call of the windows runs its body
// through this, so an exception is reported at the program's own boundary and never unwinds
// through Qt's frames.
template<typename Action> bool RunReportingErrors(Action&& action)
{
    try {
        action();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

// The same for a handler with a result (an event handler that returns bool, an event
// filter): returns what action returns, or whenThrown after reporting what it threw.
template<typename Result, typename Action> Result RunReportingErrorsOr(Result whenThrown, Action&& action)
{
    try {
        return action();
    } catch (...) {
        ReportException(std::current_exception());
        return whenThrown;
    }
}

// The application object of the program: every event goes through notify(), which reports
// what a handler throws. It is the last net only: an exception that reaches it has already
// unwound through Qt's own frames, which Qt does not support, so the windows catch at their
// own handlers (RunReportingErrors) and nothing should ever reach it.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
