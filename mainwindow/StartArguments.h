#pragma once

#include <QString>
#include <QStringList>

// What the window program is asked to do by its command line:
//   tarvolin [PROJECT.tvx] [ITEM...]
// A first argument ending in ".tvx" is the project when more follow or when it stands alone
// (a lone project opens, as its drop does); every other argument is an item to rename. "--"
// ends the options, so an item may start with "-".
struct TStartArguments
{
    enum class TAction
    {
        Start,
        Help,
        Version,
        // An option the program does not know; Error says which.
        Refused
    };

    TAction Action = TAction::Start;
    QString Project;
    // Absolute, in the order given.
    QStringList Items;
    QString Error;

    // arguments are the program's without its own name; relative paths are taken from folder.
    static TStartArguments Parse(const QStringList& arguments, const QString& folder);
};

// The text of "tarvolin --help".
QString StartUsageText();
