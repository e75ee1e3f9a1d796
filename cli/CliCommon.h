#pragma once

#include "ItemOrder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <optional>

class TDataBase;

// What the commands of tarvolin-cli share: options, output, loading the project, finding a pattern.
namespace Cli {

extern const QString Usage;

// The stream is an interactive terminal; on Windows, a console.
bool IsTerminal(std::FILE* stream);
// Writes the text as UTF-8, each path with its own bytes; to a Windows console as UTF-16 text.
void Write(std::FILE* stream, const QString& text);
// Hands what standard output holds to the system. The system's reason when anything written
// to it was lost (a full disk, /dev/full, a closed stream), empty when all of it went out.
QString FlushOutput();
// When lines written one after another are handed to the system: the first at once (an output
// that takes nothing is found before the second item), then at least every few hundredths of a
// second.
class TOutputPace
{
public:
    // Counts a line written; true when the lines are due to be handed over.
    bool LineWritten();
    // The lines not handed over yet.
    int Pending() const { return FPending; }
    // They are handed over now: returns how many they were.
    int Flushed();

private:
    int FPending = 0;
    bool FAnyFlushed = false;
    QElapsedTimer FSinceFlushed;
};

// Flushes standard output at the end of a command: the exit code unchanged when all of it went
// out, else 1 after saying why on standard error.
int FinishOutput(int exitCode);
// One line on standard error, after the program's name.
void PrintError(const QString& text);

// A field of a tab-separated record: backslash, tab, CR and LF are escaped, NULL is empty.
QString EscapeField(const QVariant& value);
QString EscapeField(const QString& text);
// The fields escaped, joined by tabs, ended by LF.
QString Record(const QVariantList& fields);
// The same for the two paths of a rename line, built in one piece: a batch prints thousands.
QString Record(const QString& first, const QString& second);
// Writes Record(first, second) as Write writes it, from the bytes the system names the paths by
// where they were made already (empty: made here).
void WriteRecord(std::FILE* stream, const QString& first, const QByteArray& firstNative, const QString& second,
                 const QByteArray& secondNative);

struct TOptions
{
    QStringList Positional;
    QSet<QString> Flags; // the command's own flags that were given
    QHash<QString, QString> Values; // the command's own options that take a value, as given
    std::optional<QDateTime> At;
    // --order, for the commands that take it.
    TItemOrder Order = TItemOrder::Given;
    bool Help = false;
    bool Version = false;
};

// The option that orders a batch's items, --order WORD (also --order=WORD): a command takes it
// when its flags name it.
extern const QString OrderOption;

// Takes --help, --version, --at DATETIME (also --at=DATETIME), --order WORD, the command's own
// flags and its own options with a value (--name VALUE or --name=VALUE) out of the arguments;
// "--" ends the options. Without "--", an option that is also the name of
// an item in the working folder (a shell's "*" brings such names in) is refused rather than
// guessed at. Returns an error message, empty when the arguments are sound.
QString ParseOptions(const QStringList& arguments, const QSet<QString>& commandFlags, TOptions& options,
                     const QSet<QString>& commandValues = {});

// Handles --help and --version and reports a parse error; returns the exit code when the
// command has nothing more to do.
std::optional<int> AnswerOptions(const TOptions& options, const QString& parseError);

// Loads the project; its messages go to standard error, a failure followed by its reason.
// False when the file could not be loaded.
bool LoadProject(TDataBase& store, const QString& fileName);

// Makes the date and time given by --at the run-time date and time of every composition.
void ApplyAt(TDataBase& store, const TOptions& options);

// PATTERN is "#N", the N-th pattern in list order, or a name, the first pattern with it.
// Returns its rId, or -1.
int FindPattern(const TDataBase& store, const QString& pattern);

// Takes PROJECT and PATTERN from the front of the positional arguments, loads the project,
// finds the pattern and applies --at. Returns the pattern's rId, or -1 after saying why.
int OpenProjectPattern(TDataBase& store, TOptions& options);

} // namespace Cli
