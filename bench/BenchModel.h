#pragma once

// The large model of the benchmarks: one project whose information domain holds 300
// target objects of all five layers, nested, with mixed protection needs, 8 assigned
// Bausteine each, assessments on two thirds of the report rows and 2,000 measures. It is
// built through the four repository interfaces, so that it goes into a local database
// or onto a server alike.

#include "RepositoryBase.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

using namespace Qt::Literals::StringLiterals;

// The repositories a model is built through; never owned.
struct TBenchRepositories
{
    TCatalogRepositoryBase *Catalog = nullptr;
    TProjectRepositoryBase *Project = nullptr;
    TTargetObjectRepositoryBase *Target = nullptr;
    TMeasureRepositoryBase *Measure = nullptr;
};

// One row of the whole-project report as the model builder foresees it.
struct TPlannedRow
{
    int TargetObjectId = 0;
    int RequirementId = 0;
};

struct TBenchModel
{
    int ProjectId = 0;
    int Assignments = 0;
    int Assessments = 0;
    QVector<TPlannedRow> Rows;
};

class TBenchModelBuilder
{
  public:
    static constexpr int TargetCount = 300;
    static constexpr int BausteinePerTarget = 8;
    static constexpr int MeasureCount = 2000;
    static inline const QString CatalogVersion = u"2023"_s;
    static inline const QString ProjectName = u"Rechenzentrum Benchmark"_s;

    TBenchModelBuilder() = delete;

    // Whether Fill assessed the row of AModel.Rows at AIndex: two thirds are, every third is not.
    static bool IsAssessedRow(qsizetype AIndex) { return AIndex % 3 != 2; }

    // Imports the Kompendium XML into the catalog; false with the reason.
    static bool ImportCatalog(const QString &AXmlPath, TCatalogRepositoryBase &ACatalog, QString &AError);
    // Creates the project and everything in it through the repositories; false with the reason.
    static bool Fill(const TBenchRepositories &ARepositories, TBenchModel &AModel, QString &AError);
    // Fill in one transaction of a local connection: thousands of single commits would
    // only measure the disk.
    static bool FillInTransaction(QSqlDatabase AConnection, const TBenchRepositories &ARepositories,
                                  TBenchModel &AModel, QString &AError);
    // The catalog and the model in the local database file ADatabasePath, through the
    // local repositories; ABuildMs gets the time of the model alone.
    static bool BuildLocalDatabase(const QString &ADatabasePath, const QString &AXmlPath, TBenchModel &AModel,
                                   double &ABuildMs, QString &AError);
};
