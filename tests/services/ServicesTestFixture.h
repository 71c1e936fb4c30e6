#pragma once

// A real local database in a temporary folder with a small hand-made catalog, for
// the tests of the services that read through the repositories.
//
// Catalog "2023":
//   SYS.1.1 "Allgemeiner Server": A1 Basis, A2 Standard, A3 Erhöht, A4 without level,
//           A5 Basis but withdrawn, A10 Basis (sorts between A1 and A2 in text order)
//   APP.1   "Client-Anwendungen": A1 Basis, A2 Standard
//   NET.1   "Netzarchitektur": A1 Basis (assigned nowhere unless a test does)

#include "CatalogRepository.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "TargetObjectRepository.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TServicesTestFixture
{
  public:
    TServicesTestFixture() : FDatabase(FFolder.filePath(QStringLiteral("isms.db"))) {}

    // The repositories use the database's connection and must go before it.
    ~TServicesTestFixture()
    {
        Catalog.reset();
        Project.reset();
        Target.reset();
        Measure.reset();
    }
    Q_DISABLE_COPY_MOVE(TServicesTestFixture)

    // Opens the database, imports the catalog and creates the projects; false on any failure.
    bool Open()
    {
        if (!FFolder.isValid() || !FDatabase.Open())
            return false;
        // Every setup write would otherwise wait for the disk; a test file needs no durability.
        QSqlQuery(FDatabase.Connection()).exec(QStringLiteral("PRAGMA synchronous = OFF"));
        Catalog = std::make_unique<TCatalogRepository>(FDatabase.Connection());
        Project = std::make_unique<TProjectRepository>(FDatabase.Connection());
        Measure = std::make_unique<TMeasureRepository>(FDatabase.Connection());
        if (!Target)
            Target = std::make_unique<TTargetObjectRepository>(FDatabase.Connection());
        return ImportCatalog() && CreateProjects();
    }

    QSqlDatabase Connection() const { return FDatabase.Connection(); }

    int BausteinId(const QString &AExternalId) const { return FBausteinIds.value(AExternalId); }
    int RequirementId(const QString &AExternalId) const { return FRequirementIds.value(AExternalId); }

    // A direct child of the information domain; pnBasisOnly, pnNormal or pnElevated.
    TTargetObject AddTarget(const QString &AName, TTargetObjectType AType, TProtectionNeed ANeed,
                            int AProjectId = 0)
    {
        TTargetObject Object;
        Object.ProjectId = AProjectId > 0 ? AProjectId : ProjectId;
        Object.ParentId = AProjectId > 0 ? 0 : ScopeId;
        Object.ObjType = AType;
        Object.Name = AName;
        Object.ProtectionNeed = ANeed;
        if (ANeed == pnElevated)
            Object.Confidentiality = clHigh;
        const TTargetObject Stored = Target->CreateTargetObject(Object);
        if (Stored.Id == 0)
            qFatal("target object not stored: %s", qPrintable(Target->GetLastError()));
        return Stored;
    }

    void Assign(int ATargetId, const QString &ABausteinExternalId, TApplicabilityStatus AStatus)
    {
        if (!Target->SaveApplicability({ProjectId, ATargetId, BausteinId(ABausteinExternalId), AStatus}))
            qFatal("assignment not stored: %s", qPrintable(Target->GetLastError()));
    }

    void Assess(int ATargetId, const QString &ARequirementExternalId, TAssessmentStatus AStatus,
                const QString &AResponsible = {}, TDateTime ADueDate = 0)
    {
        TRequirementAssessment Assessment;
        Assessment.ProjectId = ProjectId;
        Assessment.TargetObjectId = ATargetId;
        Assessment.RequirementDbId = RequirementId(ARequirementExternalId);
        Assessment.Status = AStatus;
        Assessment.Responsible = AResponsible;
        Assessment.DueDate = ADueDate;
        if (Project->SaveAssessment(Assessment).Status != assOk)
            qFatal("assessment not stored: %s", qPrintable(Project->GetLastError()));
    }

    TMeasure AddMeasure(int ATargetId, const QString &ARequirementExternalId, const QString &ATitle,
                        TMeasureStatus AStatus = msOpen, TDateTime ADueDate = 0,
                        const QString &AResponsible = {})
    {
        TMeasure Measure;
        Measure.ProjectId = ProjectId;
        Measure.TargetObjectId = ATargetId;
        Measure.RequirementDbId = RequirementId(ARequirementExternalId);
        Measure.Title = ATitle;
        Measure.Status = AStatus;
        Measure.DueDate = ADueDate;
        Measure.Responsible = AResponsible;
        const TMeasure Stored = this->Measure->CreateMeasure(Measure);
        if (Stored.Id == 0)
            qFatal("measure not stored: %s", qPrintable(this->Measure->GetLastError()));
        return Stored;
    }

    std::unique_ptr<TCatalogRepository> Catalog;
    std::unique_ptr<TProjectRepository> Project;
    // Tests may put a subclass here before Open.
    std::unique_ptr<TTargetObjectRepository> Target;
    std::unique_ptr<TMeasureRepository> Measure;
    int ProjectId = 0;
    int ScopeId = 0;
    int OtherProjectId = 0;

  private:
    static TRequirement MakeRequirement(const QString &ABaustein, const QString &ASuffix,
                                        TRequirementLevel ALevel, bool AWithdrawn = false)
    {
        TRequirement Requirement;
        Requirement.ExternalId = ABaustein + QStringLiteral(".") + ASuffix;
        Requirement.BausteinExternalId = ABaustein;
        Requirement.Title = QStringLiteral("Titel ") + Requirement.ExternalId;
        Requirement.Text = QStringLiteral("Der Server MUSS geschützt werden.");
        Requirement.Level = ALevel;
        Requirement.Withdrawn = AWithdrawn;
        return Requirement;
    }

    static TBaustein MakeBaustein(const QString &AExternalId, const QString &ATitle)
    {
        TBaustein Baustein;
        Baustein.ExternalId = AExternalId;
        Baustein.Title = ATitle;
        Baustein.GroupName = AExternalId.section(QLatin1Char('.'), 0, 0);
        Baustein.CatalogVersion = QStringLiteral("2023");
        return Baustein;
    }

    bool ImportCatalog()
    {
        TGrundschutzImportResult Import;
        Import.CatalogVersion = QStringLiteral("2023");
        Import.Success = true;
        const QString Sys = QStringLiteral("SYS.1.1");
        const QString App = QStringLiteral("APP.1");
        const QString Net = QStringLiteral("NET.1");
        Import.Bausteine = {MakeBaustein(Sys, QStringLiteral("Allgemeiner Server")),
                            MakeBaustein(App, QStringLiteral("Client-Anwendungen")),
                            MakeBaustein(Net, QStringLiteral("Netzarchitektur"))};
        Import.Requirements = {MakeRequirement(Sys, QStringLiteral("A1"), rlBasis),
                               MakeRequirement(Sys, QStringLiteral("A2"), rlStandard),
                               MakeRequirement(Sys, QStringLiteral("A3"), rlErhoeht),
                               MakeRequirement(Sys, QStringLiteral("A4"), rlUnknown),
                               MakeRequirement(Sys, QStringLiteral("A5"), rlBasis, true),
                               MakeRequirement(Sys, QStringLiteral("A10"), rlBasis),
                               MakeRequirement(App, QStringLiteral("A1"), rlBasis),
                               MakeRequirement(App, QStringLiteral("A2"), rlStandard),
                               MakeRequirement(Net, QStringLiteral("A1"), rlBasis)};
        if (!Catalog->ReplaceGrundschutzCatalog(Import, {}))
            return false;
        for (const TBaustein &Baustein : Catalog->LoadBausteine(stITGrundschutz, QStringLiteral("2023")))
            FBausteinIds.insert(Baustein.ExternalId, Baustein.Id);
        for (const TRequirement &Requirement :
             Catalog->LoadAllRequirements(stITGrundschutz, QStringLiteral("2023")))
            FRequirementIds.insert(Requirement.ExternalId, Requirement.Id);
        return FBausteinIds.size() == 3 && FRequirementIds.size() == Import.Requirements.size();
    }

    bool CreateProjects()
    {
        ProjectId = Project->CreateProject(QStringLiteral("Projekt"), {}, QStringLiteral("2023"), {}).Id;
        ScopeId = Target->CreateDefaultScope(ProjectId, QStringLiteral("Projekt")).Id;
        OtherProjectId = Project->CreateProject(QStringLiteral("Anderes"), {}, QStringLiteral("2023"), {}).Id;
        return ProjectId > 0 && ScopeId > 0 && OtherProjectId > 0;
    }

    QTemporaryDir FFolder;
    TIsmsDatabase FDatabase;
    QHash<QString, int> FBausteinIds;
    QHash<QString, int> FRequirementIds;
};
