#include "TerminalQuestion.h"

#include "CliCommon.h"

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
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace Cli
