#include "UnitData.h"

#include "Clock.h"
#include "SqlExec.h"
#include "StandingQueries.h"
#include "StoreErrors.h"

#include <QSqlError>
#include <cstdio>

TDataBase* DataBase = nullptr;

TDataBase::TDataBase(const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connectionName(connectionName)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    database.setDatabaseName(QStringLiteral(":memory:"));
    Renames = new TListQuery(StandingQueries::Renames, database, this);
    Variables = new TListQuery(StandingQueries::Variables, database, this);
    Templates = new TListQuery(StandingQueries::Templates, database, this);
    if (!DataBase)
        DataBase = this;
    DataModuleCreate();
}

TDataBase::~TDataBase()
{
    if (DataBase == this)
        DataBase = nullptr;
    // Every query must be gone before the connection is removed.
    delete Renames;
    delete Variables;
    delete Templates;
    m_patterns = QSqlQuery();
    m_patternCounters = QSqlQuery();
    m_advanceCounter = QSqlQuery();
    m_reset.Release();
    {
        QSqlDatabase database = Connection();
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void TDataBase::DataModuleCreate()
{
    SourceFileName = InitialSourceFileName;
    DateTime = Clock::Now();
    QSqlDatabase database = Connection();
    if (!database.isOpen() && !database.open())
        throw DatabaseError(database.lastError().text());
    QSqlQuery pragma(database);
    ExecOrThrow(pragma, QStringLiteral("PRAGMA foreign_keys = ON;"));
    ExecOrThrow(pragma, QStringLiteral("PRAGMA locking_mode = NORMAL;"));
    ExecOrThrow(pragma, QStringLiteral("PRAGMA synchronous = NORMAL;"));
    DatabaseInitialize();
    Modified = false;
    const auto prepare = [&database](QSqlQuery& query, const QString& statement) {
        query = QSqlQuery(database);
        // Composition reads each row once, in order: no row cache is needed.
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            throw DatabaseError(query.lastError().text());
    };
    prepare(m_patterns, StandingQueries::Patterns);
    prepare(m_patternCounters, StandingQueries::PatternCounters);
    prepare(m_advanceCounter, StandingQueries::AdvanceCounter);
    prepare(m_patternExtension, StandingQueries::PatternExtension);
    Templates->Open();
    Renames->Open();
    Variables->Open();
}

void TDataBase::DatabaseInitialize()
{
    // An unfinished SELECT would lock the tables the script drops.
    m_patterns.finish();
    m_patternCounters.finish();
    m_advanceCounter.finish();
    m_patternExtension.finish();
    m_reset.Run(Connection());
}

void TDataBase::RefreshTarvolinDB()
{
    DateTime = Clock::Now();
    Renames->Close();
    Renames->Open();
    Variables->Close();
    Variables->Open();
}

void TDataBase::ShowInformation(const QString& text) const
{
    if (InformationHandler)
        InformationHandler(text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
