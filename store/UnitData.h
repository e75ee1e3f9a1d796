#pragma once

#include "DatabaseReset.h"
#include "ExtensionOption.h"
#include "ListQuery.h"
#include "OpenEditors.h"
#include "SourceDates.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The rename store: one private in-memory SQLite database with the user's patterns and
// variables, the fixed catalogues, the standing queries the windows show, and the run-time
// state. One object lives for the whole run under the global name DataBase.
class TDataBase : public QObject
{
    Q_OBJECT

public:
    static inline const QString DefaultConnectionName = QStringLiteral("TarvolinDB");
    static inline const QString InitialSourceFileName = QStringLiteral("元ファイル名.");

    // Opens the database and builds it (DataModuleCreate). Tests pass their own connection name:
    // every in-memory connection is a database of its own.
    explicit TDataBase(const QString& connectionName = DefaultConnectionName, QObject* parent = nullptr);
    ~TDataBase() override;

    QSqlDatabase Connection() const { return QSqlDatabase::database(m_connectionName, false); }

    // Gives the state of a new database: empty tables, the fixed catalogues, the id counters
    // restarted.
    void DatabaseInitialize();
    // Renews DateTime and reloads both lists.
    void RefreshTarvolinDB();

    // Project files. Saving builds the whole archive before it replaces the file, and raises
    // its failures; loading replaces the whole store and reports its own failures.
    void SaveToFile(const QString& FileName);
    // False when the file could not be read; the failure has been shown already, and its
    // reason goes to failureReason when one is given. A failed load leaves the store, its
    // lists and Modified exactly as they were.
    bool LoadFromFile(const QString& FileName, QString* failureReason = nullptr);

    // Composition: one value, the sample of a pattern, and the name for a real rename.
    QString StringFromType(int TypeCode, const QString& FormatStr, const QString& Data) const;
    QString GetPatternSample(int rId);
    QString GetPattern(int rId);
    // One value composed for the item at sourceFileName, with dateTime as the run-time date and
    // time; the item's own dates come from sourceDates.
    static QString ComposePart(int TypeCode, const QString& FormatStr, const QString& Data,
                               const QString& sourceFileName, const QDateTime& dateTime, TSourceDates& sourceDates);

    // A pattern's effective part as composition reads it; vId is the linked variable, 0 for none.
    struct TPatternPart
    {
        int Type = 0;
        QString Format;
        QString Data;
        int vId = 0;
    };
    std::vector<TPatternPart> ReadPatternParts(int rId);
    // The pattern's name; empty when there is no such pattern.
    QString ReadPatternName(int rId);
    // What the pattern does with the extension; Keep when it has no option.
    TExtensionOption ReadExtensionOption(int rId);

    // A counter a pattern links, with the value it stands at.
    struct TCounterValue
    {
        int vId = 0;
        qint32 Value = 0;
    };
    // Each counter the pattern links once, however many of its parts link it.
    std::vector<TCounterValue> ReadPatternCounters(int rId);
    // Sets each counter to its value advanced `steps` times, wrapping past the largest value;
    // Modified when any was written.
    void AdvanceCounters(const std::vector<TCounterValue>& counters, quint32 steps);
    // Sets each counter to the value given (an undo puts counters back); Modified when any was
    // written.
    void WriteCounters(const std::vector<TCounterValue>& counters);
    // A counter's value after `steps` advances: a signed 32-bit integer that wraps.
    static qint32 CounterAdvanced(qint32 value, quint32 steps);

    // Maintenance of patterns and variables. PatternDelete and the reorders refresh the lists;
    // the others leave that to the caller.
    bool PatternEditCloseQuery();
    bool PatternDelete(int rId);
    int PatternDuplicate(int rId);
    bool VariableUses(int vId);
    // The names of the patterns whose stored parts link the variable, each once, in list order.
    QStringList VariableUsers(int vId);
    bool VariableDelete(int vId);
    void RenamesOrderMove(int SourceId, int DestId);
    void VariableOrderMove(int SourceId, int DestId);

    // Full path of the item most recently dragged onto the main window.
    QString SourceFileName;
    // The run-time date and time that date-time parts without a value show.
    QDateTime DateTime;
    // True while the database holds changes neither saved nor loaded.
    bool Modified = false;

    // The store reaches the user only through this seam: the main window shows the text in
    // an information box. Without a handler the text goes to standard error.
    std::function<void(const QString&)> InformationHandler;
    void ShowInformation(const QString& text) const;

    // The open pattern editors, in the order they were opened.
    TOpenEditors OpenEditors;

    TListQuery* Renames = nullptr;
    TListQuery* Variables = nullptr;
    TListQuery* Templates = nullptr;

private:
    void DataModuleCreate();

    const QString m_connectionName;
    TDatabaseReset m_reset;
    // Composition re-runs these prepared statements for every name it builds: preparing them
    // anew for each rename cost more than running them.
    QSqlQuery m_patterns;
    QSqlQuery m_patternCounters;
    QSqlQuery m_advanceCounter;
    QSqlQuery m_patternExtension;
    // The dragged item's own dates, kept between compositions; composing only reads them.
    mutable TSourceDates m_sourceDates;
};

extern TDataBase* DataBase;
