/*
 * Gives the service tests a real database file in a temporary folder, opened through
 * TIsmsDatabase, with four repositories that share its connection. Open must run first: it opens
 * the file, creates the repositories, keeps any Target repository a test placed beforehand,
 * imports the fixed catalog, and creates the two projects and the first project's default scope.
 * The import also fills two maps from external id to database id, which BausteinId and
 * RequirementId read. The helpers write through the repositories into ProjectId and stop the whole
 * test process with qFatal when a write is refused.
 */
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

using namespace Qt::Literals::StringLiterals;

class TServicesTestFixture
{
  public:
    // FFolder is declared before FDatabase, so the temporary folder already exists when this
    // initializer asks it for a file path; swapping the two declarations would build the database
    // from an unconstructed QTemporaryDir.
    TServicesTestFixture() : FDatabase(FFolder.filePath(u"isms.db"_s)) {}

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
        // An invalid folder means the temporary directory could not be created; the short-circuit
        // then skips opening the database altogether.
        if (!FFolder.isValid() || !FDatabase.Open())
            return false;
        // Every setup write would otherwise wait for the disk; a test file needs no durability.
        QSqlQuery(FDatabase.Connection()).exec(u"PRAGMA synchronous = OFF"_s);
        // The repositories are built only after the database has opened, so they receive a
        // connection that is already open; Catalog, Project and Measure are replaced on every
        // call.
        Catalog = std::make_unique<TCatalogRepository>(FDatabase.Connection());
        Project = std::make_unique<TProjectRepository>(FDatabase.Connection());
        Measure = std::make_unique<TMeasureRepository>(FDatabase.Connection());
        // Only a missing Target gets the default repository, so a subclass placed here before Open
        // keeps answering the service.
        if (!Target)
            Target = std::make_unique<TTargetObjectRepository>(FDatabase.Connection());
        // The && stops at the first failure, so a failed import creates no projects and ProjectId,
        // ScopeId and OtherProjectId stay 0.
        return ImportCatalog() && CreateProjects();
    }

    QSqlDatabase Connection() const { return FDatabase.Connection(); }

    // QHash::value returns 0 for an external id that was never imported, for example one outside
    // the three Bausteine, and the helpers pass that 0 on without a check.
    int BausteinId(const QString &AExternalId) const { return FBausteinIds.value(AExternalId); }
    int RequirementId(const QString &AExternalId) const { return FRequirementIds.value(AExternalId); }

    // A direct child of the information domain; pnBasisOnly, pnNormal or pnElevated.
    TTargetObject AddTarget(const QString &AName, TTargetObjectType AType, TProtectionNeed ANeed,
                            int AProjectId = 0)
    {
        TTargetObject object;
        // With an explicit project id the object goes to the top level of that project with
        // ParentId 0, because ScopeId belongs to ProjectId only; for example AddTarget(...,
        // OtherProjectId) yields ParentId 0, while the default call hangs the object under the
        // scope.
        object.ProjectId = AProjectId > 0 ? AProjectId : ProjectId;
        object.ParentId = AProjectId > 0 ? 0 : ScopeId;
        object.ObjType = AType;
        object.Name = AName;
        object.ProtectionNeed = ANeed;
        // Only the elevated need also sets confidentiality to high; the other needs keep the
        // record's default.
        if (ANeed == pnElevated)
            object.Confidentiality = clHigh;
        const TTargetObject stored = Target->CreateTargetObject(object);
        // Id 0 means the row was not stored; qFatal ends the whole test run instead of failing one
        // test function, so later steps never work on a missing object.
        if (stored.Id == 0)
            qFatal("target object not stored: %s", qPrintable(Target->GetLastError()));
        return stored;
    }

    void Assign(int ATargetId, const QString &ABausteinExternalId, TApplicabilityStatus AStatus)
    {
        // The brace list fills the applicability record in field order (project, target object,
        // Baustein database id, status), always for ProjectId.
        if (!Target->SaveApplicability({ProjectId, ATargetId, BausteinId(ABausteinExternalId), AStatus}))
            qFatal("assignment not stored: %s", qPrintable(Target->GetLastError()));
    }

    void Assess(int ATargetId, const QString &ARequirementExternalId, TAssessmentStatus AStatus,
                const QString &AResponsible = {}, TDateTime ADueDate = 0)
    {
        TRequirementAssessment assessment;
        assessment.ProjectId = ProjectId;
        assessment.TargetObjectId = ATargetId;
        assessment.RequirementDbId = RequirementId(ARequirementExternalId);
        assessment.Status = AStatus;
        assessment.Responsible = AResponsible;
        assessment.DueDate = ADueDate;
        // Any status other than assOk counts as a failed write.
        if (Project->SaveAssessment(assessment).Status != assOk)
            qFatal("assessment not stored: %s", qPrintable(Project->GetLastError()));
    }

    TMeasure AddMeasure(int ATargetId, const QString &ARequirementExternalId, const QString &ATitle,
                        TMeasureStatus AStatus = msOpen, TDateTime ADueDate = 0,
                        const QString &AResponsible = {})
    {
        TMeasure measure;
        measure.ProjectId = ProjectId;
        measure.TargetObjectId = ATargetId;
        measure.RequirementDbId = RequirementId(ARequirementExternalId);
        measure.Title = ATitle;
        measure.Status = AStatus;
        measure.DueDate = ADueDate;
        measure.Responsible = AResponsible;
        const TMeasure stored = this->Measure->CreateMeasure(measure);
        if (stored.Id == 0)
            qFatal("measure not stored: %s", qPrintable(this->Measure->GetLastError()));
        return stored;
    }

    std::unique_ptr<TCatalogRepository> Catalog;
    std::unique_ptr<TProjectRepository> Project;
    // Tests may put a subclass here before Open.
    std::unique_ptr<TTargetObjectRepository> Target;
    std::unique_ptr<TMeasureRepository> Measure;
    // These ids are set by CreateProjects and stay 0 until Open has succeeded.
    int ProjectId = 0;
    int ScopeId = 0;
    int OtherProjectId = 0;

  private:
    static TRequirement MakeRequirement(const QString &ABaustein, const QString &ASuffix,
                                        TRequirementLevel ALevel, bool AWithdrawn = false)
    {
        TRequirement requirement;
        // Joins the Baustein id and suffix, for example "SYS.1.1" and "A10" give "SYS.1.1.A10"
        // with title "Titel SYS.1.1.A10"; the cockpit tests find items by these titles.
        requirement.ExternalId = ABaustein + u"."_s + ASuffix;
        requirement.BausteinExternalId = ABaustein;
        requirement.Title = u"Titel "_s + requirement.ExternalId;
        requirement.Text = u"Der Server MUSS geschützt werden."_s;
        requirement.Level = ALevel;
        requirement.Withdrawn = AWithdrawn;
        return requirement;
    }

    static TBaustein MakeBaustein(const QString &AExternalId, const QString &ATitle)
    {
        TBaustein baustein;
        baustein.ExternalId = AExternalId;
        baustein.Title = ATitle;
        // The group is the part before the first dot, for example "SYS.1.1" gives "SYS".
        baustein.GroupName = AExternalId.section(QLatin1Char('.'), 0, 0);
        baustein.CatalogVersion = u"2023"_s;
        return baustein;
    }

    // Builds the import result in memory, hands it to the catalog repository, then reads the
    // stored rows back to learn the database ids the database assigned.
    bool ImportCatalog()
    {
        TGrundschutzImportResult import;
        import.CatalogVersion = u"2023"_s;
        import.Success = true;
        const QString sys = u"SYS.1.1"_s;
        const QString app = u"APP.1"_s;
        const QString net = u"NET.1"_s;
        import.Bausteine = {MakeBaustein(sys, u"Allgemeiner Server"_s),
                            MakeBaustein(app, u"Client-Anwendungen"_s),
                            MakeBaustein(net, u"Netzarchitektur"_s)};
        import.Requirements = {
            MakeRequirement(sys, u"A1"_s, rlBasis),       MakeRequirement(sys, u"A2"_s, rlStandard),
            MakeRequirement(sys, u"A3"_s, rlErhoeht),     MakeRequirement(sys, u"A4"_s, rlUnknown),
            MakeRequirement(sys, u"A5"_s, rlBasis, true), MakeRequirement(sys, u"A10"_s, rlBasis),
            MakeRequirement(app, u"A1"_s, rlBasis),       MakeRequirement(app, u"A2"_s, rlStandard),
            MakeRequirement(net, u"A1"_s, rlBasis)};
        if (!Catalog->ReplaceGrundschutzCatalog(import, {}))
            return false;
        for (const TBaustein &baustein : Catalog->LoadBausteine(stITGrundschutz, u"2023"_s))
            FBausteinIds.insert(baustein.ExternalId, baustein.Id);
        for (const TRequirement &requirement : Catalog->LoadAllRequirements(stITGrundschutz, u"2023"_s))
            FRequirementIds.insert(requirement.ExternalId, requirement.Id);
        // Expects 3 Bausteine and all 9 requirements back; the external ids are keys, so two rows
        // with the same id would collapse into one entry and make Open fail.
        return FBausteinIds.size() == 3 && FRequirementIds.size() == import.Requirements.size();
    }

    bool CreateProjects()
    {
        // The second project gets no scope, so objects placed in it by AddTarget sit at its top
        // level.
        ProjectId = Project->CreateProject(u"Projekt"_s, {}, u"2023"_s, {}).Id;
        ScopeId = Target->CreateDefaultScope(ProjectId, u"Projekt"_s).Id;
        OtherProjectId = Project->CreateProject(u"Anderes"_s, {}, u"2023"_s, {}).Id;
        return ProjectId > 0 && ScopeId > 0 && OtherProjectId > 0;
    }

    QTemporaryDir FFolder;
    TIsmsDatabase FDatabase;
    QHash<QString, int> FBausteinIds;
    QHash<QString, int> FRequirementIds;
};
