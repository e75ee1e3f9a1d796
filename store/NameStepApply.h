#pragma once

#include "NameSteps.h"

#include <QRegularExpression>
#include <memory>

namespace NameSteps {

// Every match of a regular expression step may try this many times before it gives up: a
// name is short, and no sound expression comes near, but a nested repeat on a long name would
// otherwise hold the window for seconds or more.
constexpr int MatchLimit = 200000;

// The longest name the steps may make, in UTF-16 units, also on the way through them: four times
// the longest name a file system allows (255 bytes, or 255 UTF-16 units on Windows), room enough
// for a step that lengthens a name that a later one shortens. A name that comes in longer keeps
// its own length as the bound. Steps that repeat a name's text (".+" to "\0\0") would otherwise
// grow it until memory ran out.
constexpr qsizetype MaxNameLength = 4 * 255;

// The expression a regular expression step runs: Unicode properties, letter case as asked,
// and the bound on its matching.
QRegularExpression StepExpression(const QString& find, bool ignoreCase);
// The engine's message for an expression that does not compile; empty when it compiles.
QString RegexRefusal(const QString& find);

// Steps ready to run: read once, their expressions compiled once.
class TCompiledSteps
{
public:
    // Throws TNameStepError when an expression does not compile.
    explicit TCompiledSteps(TNameSteps steps);
    // The name after every step in order. Throws TNameStepError when an expression gives up or
    // a step makes the name longer than MaxNameLength.
    QString Apply(QString name) const;
    bool IsEmpty() const { return m_steps.empty(); }

private:
    TNameSteps m_steps;
    // One per step; a default expression for steps that use none.
    std::vector<QRegularExpression> m_expressions;
};

// The steps of a part's Data, read and compiled once for all the names they will make (the
// last ones used are kept). Throws TNameStepError when the Data cannot be read.
std::shared_ptr<const TCompiledSteps> Compiled(const QString& data);

// The item's name without its extension after the steps in a part's Data.
QString ApplyStored(const QString& data, const QString& name);

} // namespace NameSteps
