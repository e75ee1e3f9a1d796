/*
 * Turns a caught exception into text and shows it in a box over the active window. Handler guards
 * and notify() both end in ReportException, which falls back to standard error when the box itself
 * throws.
 */
#include "ErrorReport.h"

#include "MessageBox.h"
#include "StoreErrors.h"

#include <cstdio>

QString ExceptionMessage(std::exception_ptr error)
{
    try {
        // Rethrowing recovers the exception's type for the handlers below; a null pointer skips
        // them and gets the fixed text.
        if (error)
            std::rethrow_exception(error);
    } catch (const StoreError& storeError) {
        return storeError.Message;
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) { }
    return QStringLiteral("不明なエラーが発生しました。");
}

QWidget* ErrorReportWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void ReportException(std::exception_ptr error)
{
    // Fetched before the try, so the fallback still has it.
    const QString message = ExceptionMessage(error);
    try {
        ShowMessageCentered(ErrorReportWindow(), message, TMsgDlgType::Error, TMsgDlgBtn::OK, TMsgDlgBtn::OK);
    } catch (...) {
        std::fprintf(stderr, "tarvolin: %s\n", message.toLocal8Bit().constData());
    }
}

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{ }

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
    }
    // Reached only after a throw: the event counts as not handled.
    return false;
}
