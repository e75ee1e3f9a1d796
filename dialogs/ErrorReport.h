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

// Runs action and reports what it throws; returns true when nothing was thrown. For code
// that runs outside Qt's event delivery (e.g. before the event loop starts).
template <typename Action>
bool RunReportingErrors(Action&& action)
{
    try {
        action();
        return true;
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

// The application object of the program: every event goes through notify(), which reports
// what a handler throws. The windows need nothing else to have their errors reported.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
