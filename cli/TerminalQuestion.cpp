#include "TerminalQuestion.h"

#include "CliCommon.h"

#include <fstream>
#include <istream>
#include <string>

namespace Cli {

bool AskYesNo(const QString& text, const QString& question, std::istream& answers)
{
    Write(stderr, text + u'\n' + question + QStringLiteral(" [y/N] "));
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(answers, answer))
        return false;
#ifdef _WIN32
    // Standard input is read in binary mode there: a console line ends in CR LF.
    if (!answer.empty() && answer.back() == '\r')
        answer.pop_back();
#endif
    return answer == "y" || answer == "Y" || answer == "yes";
}

bool OpenTerminal(std::ifstream& terminal)
{
#ifdef _WIN32
    terminal.open("CONIN$");
#else
    terminal.open("/dev/tty");
#endif
    return terminal.is_open();
}

} // namespace Cli
