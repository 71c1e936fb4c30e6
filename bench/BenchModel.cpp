/*
 * Builds the benchmark model in a fixed order: a project and its scope, then target objects, then
 * applicability rows, then assessments, then measures. Every choice comes from an object's or
 * row's index, so each run gives the same shape. AModel.Rows records the report rows in the order
 * they arise, and the assessment and measure steps pick rows by their index in it. Everything goes
 * through the four repository base classes. BuildLocalDatabase wires them to one SQLite connection
 * and runs Fill inside a single transaction.
 */
#include "BenchModel.h"

#include "CatalogRepository.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "SqlTransaction.h"
#include "TargetObjectRepository.h"

#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every fifth object takes the next layer; every third of them goes below the newest
// earlier object that may hold it, so that the tree is nested several levels deep.
int ParentFor(const QVector<TTargetObject> &ACreated, const TTargetObject &AScope, TTargetObjectType AType,
              int AIndex)
{
    // Indices 1, 4, 7, … are nested; all others hang directly below the scope. Those same indices
    // also get pnNormal from SetProtectionNeed, since both use AIndex % 3.
    if (AIndex % 3 != 1)
        return AScope.Id;
    // ACreated holds only earlier objects, so the walk from the newest back never sees the object
    // being placed.
    for (auto object = ACreated.crbegin(); object != ACreated.crend(); ++object) {
        if (IsAllowedChildType(object->ObjType, AType))
            return object->Id;
    }
    // If no earlier object may hold AType (as can happen for index 1, with only object 0 before
    // it), the object still goes below the scope.
    return AScope.Id;
}

// Basis only, normal and elevated in turn; elevated needs a raised level to hold.
void SetProtectionNeed(TTargetObject &AObject, int AIndex)
{
    static const TProtectionNeed needs[] = {pnBasisOnly, pnNormal, pnElevated};
    AObject.ProtectionNeed = needs[AIndex % 3];
    if (AObject.ProtectionNeed == pnElevated)
        AObject.Availability = clHigh;
}

// Objects are stored one by one, and the stored copy (carrying its Id) is appended, so ParentFor
// can use those Ids for later objects. On the first failed store it returns false, and ACreated
// keeps only the objects stored before.
bool CreateTargets(TTargetObjectRepositoryBase &ATargets, const TTargetObject &AScope,
                   QVector<TTargetObject> &ACreated, QString &AError)
{
    const QVector<TTargetObjectType> layers = LayerTypes();
    for (int index = 0; index < TBenchModelBuilder::TargetCount; ++index) {
        TTargetObject object;
        object.ProjectId = AScope.ProjectId;
        object.ObjType = layers.at(index % layers.size());
        object.ParentId = ParentFor(ACreated, AScope, object.ObjType, index);
        // The number is index + 1, zero-padded to three digits: index 6 gives "… 007".
        object.Name =
            u"%1 %2"_s.arg(TargetObjectTypeToText(object.ObjType)).arg(index + 1, 3, 10, QLatin1Char('0'));
        SetProtectionNeed(object, index);
        const TTargetObject stored = ATargets.CreateTargetObject(object);
        if (stored.Id == 0) {
            AError = ATargets.GetLastError();
            return false;
        }
        ACreated.append(stored);
    }
    return true;
}

// Eight different Bausteine per object, spread over the whole catalog; the last one as
// possibly relevant. Notes the rows the report will give for them.
bool AssignBausteine(TTargetObjectRepositoryBase &ATargets, const QVector<TTargetObject> &AObjects,
                     const QVector<TBaustein> &ABausteine,
                     const QHash<int, QVector<TRequirement>> &ARequirements, TBenchModel &AModel,
                     QString &AError)
{
    constexpr int perTarget = TBenchModelBuilder::BausteinePerTarget;
    for (int index = 0; index < AObjects.size(); ++index) {
        const TTargetObject &object = AObjects.at(index);
        for (int slot = 0; slot < perTarget; ++slot) {
            // For object 2, slot 1 the catalog index is (2 * 8 + 1 * 13) % size = 29. Within one
            // object the slots step through the catalog 13 apart.
            const TBaustein &baustein = ABausteine.at((index * perTarget + slot * 13) % ABausteine.size());
            // Slot 7 is saved as apPossible; slots 0 to 6 as apRequired.
            const TApplicabilityStatus status = slot == perTarget - 1 ? apPossible : apRequired;
            if (!ATargets.SaveApplicability({AModel.ProjectId, object.Id, baustein.Id, status})) {
                AError = ATargets.GetLastError();
                return false;
            }
            ++AModel.Assignments;
            // Rows are added per object, then slot, then requirement. Row indices follow this
            // order, and IsAssessedRow and PlanMeasures depend on it. A Baustein without
            // requirements adds no rows, and rows count for possible Bausteine too.
            for (const TRequirement &requirement : ARequirements.value(baustein.Id)) {
                if (!requirement.Withdrawn && IsLevelRequired(requirement.Level, object.ProtectionNeed))
                    AModel.Rows.append({object.Id, requirement.Id});
            }
        }
    }
    return true;
}

// Some past (overdue unless settled), some ahead, a third without a date.
TDateTime DueDateFor(int AIndex)
{
    // Case 0 is always before Today(): index 42 gives Today() - 1 - 2. Case 1 is always after it,
    // because an index with AIndex % 3 == 1 is never a multiple of 60: index 43 gives Today() +
    // 43. Zero stands for no date.
    switch (AIndex % 3) {
    case 0: return Today() - 1 - AIndex % 40;
    case 1: return Today() + AIndex % 60;
    default: return 0;
    }
}

QString ResponsibleFor(int AIndex)
{
    // With five entries, every index with AIndex % 5 == 4 gets the empty name.
    static const QStringList names = {u"Meier"_s, u"Schulz"_s, u"Öztürk"_s, u"IT-Betrieb"_s, QString()};
    return names.at(AIndex % names.size());
}

bool AssessTwoThirds(TProjectRepositoryBase &AProjects, TBenchModel &AModel, QString &AError)
{
    static const TAssessmentStatus statuses[] = {asOpen, asPartial, asFulfilled, asNotApplicable};
    // Row 5 is skipped (5 % 3 == 2). Row 6 gets asFulfilled (6 % 4 == 2), "Schulz" and Today() -
    // 7. Because the period-3 skip and the period-4 status are independent, every status occurs.
    for (int index = 0; index < AModel.Rows.size(); ++index) {
        if (!TBenchModelBuilder::IsAssessedRow(index))
            continue;
        TRequirementAssessment assessment;
        assessment.ProjectId = AModel.ProjectId;
        assessment.TargetObjectId = AModel.Rows.at(index).TargetObjectId;
        assessment.RequirementDbId = AModel.Rows.at(index).RequirementId;
        assessment.Status = statuses[index % 4];
        assessment.Responsible = ResponsibleFor(index);
        assessment.DueDate = DueDateFor(index);
        assessment.Note = u"Bewertung %1"_s.arg(index);
        // Any save result other than assOk stops the whole fill.
        if (AProjects.SaveAssessment(assessment).Status != assOk) {
            AError = AProjects.GetLastError();
            return false;
        }
        ++AModel.Assessments;
    }
    return true;
}

// Spread over the rows with a prime step, so that some rows get several measures.
bool PlanMeasures(TMeasureRepositoryBase &AMeasures, const TBenchModel &AModel, QString &AError)
{
    static const TMeasureStatus statuses[] = {msOpen, msInProgress, msDone};
    for (int index = 0; index < TBenchModelBuilder::MeasureCount; ++index) {
        // Needs at least one row, since the index is taken modulo Rows.size(). The product is
        // formed in qsizetype: measure 1 goes to row 7919 % Rows.size().
        const TPlannedRow &row = AModel.Rows.at(qsizetype(index) * 7919 % AModel.Rows.size());
        TMeasure measure;
        measure.ProjectId = AModel.ProjectId;
        measure.TargetObjectId = row.TargetObjectId;
        measure.RequirementDbId = row.RequirementId;
        measure.Title = u"Maßnahme %1"_s.arg(index + 1);
        // The index is shifted by one against the assessments, so a measure's responsible person
        // and due date follow a different rhythm from the row's assessment.
        measure.Responsible = ResponsibleFor(index + 1);
        measure.DueDate = DueDateFor(index + 1);
        measure.Status = statuses[index % 3];
        if (AMeasures.CreateMeasure(measure).Id == 0) {
            AError = AMeasures.GetLastError();
            return false;
        }
    }
    return true;
}

} // namespace

bool TBenchModelBuilder::ImportCatalog(const QString &AXmlPath, TCatalogRepositoryBase &ACatalog,
                                       QString &AError)
{
    // The file is parsed completely before the catalog is touched, so an unreadable or invalid
    // file leaves the catalog as it was.
    const TGrundschutzImportResult result = TGrundschutzImporter::ImportFromFile(AXmlPath);
    if (!result.Success) {
        AError = result.ErrorMessage;
        return false;
    }
    if (!ACatalog.ReplaceGrundschutzCatalog(result, QString())) {
        AError = ACatalog.GetLastError();
        return false;
    }
    return true;
}

bool TBenchModelBuilder::Fill(const TBenchRepositories &ARepositories, TBenchModel &AModel, QString &AError)
{
    // Id 0 means the project was not created. The scope is then not attempted, and both
    // repositories' last errors go into AError together.
    AModel.ProjectId = ARepositories.Project->CreateProject(ProjectName, {}, CatalogVersion, {}).Id;
    const TTargetObject scope = AModel.ProjectId == 0
                                    ? TTargetObject()
                                    : ARepositories.Target->CreateDefaultScope(AModel.ProjectId, ProjectName);
    if (AModel.ProjectId == 0 || scope.Id == 0) {
        AError = u"Projekt oder Informationsverbund nicht angelegt: "_s +
                 ARepositories.Project->GetLastError() + ARepositories.Target->GetLastError();
        return false;
    }
    const QVector<TBaustein> bausteine =
        ARepositories.Catalog->LoadBausteine(stITGrundschutz, CatalogVersion);
    // Requirements are grouped by BausteinDbId once, so AssignBausteine looks them up per Baustein
    // instead of reloading them.
    QHash<int, QVector<TRequirement>> requirements;
    for (const TRequirement &requirement :
         ARepositories.Catalog->LoadAllRequirements(stITGrundschutz, CatalogVersion))
        requirements[requirement.BausteinDbId].append(requirement);
    if (bausteine.isEmpty()) {
        AError = u"Der Katalog %1 hat keine Bausteine."_s.arg(CatalogVersion);
        return false;
    }
    QVector<TTargetObject> objects;
    // The && chain stops at the first failing step. That step has set AError, and AModel keeps
    // what was counted until then.
    return CreateTargets(*ARepositories.Target, scope, objects, AError) &&
           AssignBausteine(*ARepositories.Target, objects, bausteine, requirements, AModel, AError) &&
           AssessTwoThirds(*ARepositories.Project, AModel, AError) &&
           PlanMeasures(*ARepositories.Measure, AModel, AError);
}

bool TBenchModelBuilder::FillInTransaction(QSqlDatabase AConnection, const TBenchRepositories &ARepositories,
                                           TBenchModel &AModel, QString &AError)
{
    // The repositories' own transactions join this one, so the whole model is one commit.
    try {
        TSqlTransaction transaction(AConnection);
        // A failed Fill returns before Commit, so the transaction object leaves scope uncommitted.
        if (!Fill(ARepositories, AModel, AError))
            return false;
        transaction.Commit();
        return true;
    } catch (const EDatabaseError &error) {
        AError = QString::fromUtf8(error.what());
        return false;
    }
}

bool TBenchModelBuilder::BuildLocalDatabase(const QString &ADatabasePath, const QString &AXmlPath,
                                            TBenchModel &AModel, double &ABuildMs, QString &AError)
{
    TIsmsDatabase database(ADatabasePath);
    if (!database.Open()) {
        AError = database.LastError();
        return false;
    }
    const QSqlDatabase connection = database.Connection();
    TCatalogRepository catalog(connection);
    TProjectRepository projects(connection);
    TTargetObjectRepository targets(connection);
    // All four repositories share one connection, so the transaction in FillInTransaction covers
    // their writes.
    TMeasureRepository measures(connection);
    if (!ImportCatalog(AXmlPath, catalog, AError))
        return false;
    // The timer starts after the import, so ABuildMs covers only the model. ABuildMs is set only
    // on success.
    QElapsedTimer timer;
    timer.start();
    if (!FillInTransaction(connection, {&catalog, &projects, &targets, &measures}, AModel, AError))
        return false;
    ABuildMs = double(timer.nsecsElapsed()) / 1e6;
    return true;
}
