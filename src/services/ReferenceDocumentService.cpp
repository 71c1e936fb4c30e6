#include "ReferenceDocumentService.h"

#include "CatalogVersions.h"
#include "CockpitService.h"
#include "InheritanceService.h"
#include "ReportService.h"

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

// What one build reads, and the target objects of its scope in document order.
struct TReferenceModel
{
    TProject Project;
    QString Scope;
    TReportSource Source;
    QVector<TReportRow> Rows;
    QVector<TMeasure> Measures;
    QHash<int, TTargetObject> TargetById;
    QHash<int, TBaustein> BausteinById;
    QVector<TTargetObject> Targets;
    // Target object id -> position in Targets; objects outside the scope have none.
    QHash<int, int> RankById;
};

namespace {

// The information domain before its layers, the layers in display order.
int LayerRank(TTargetObjectType AType)
{
    return AType == totScope ? -1 : int(LayerTypes().indexOf(AType));
}

// By layer, then by name; ids only decide between namesakes, which keep the order of creation.
bool DocumentOrder(const TTargetObject &A, const TTargetObject &B)
{
    const int layerA = LayerRank(A.ObjType);
    const int layerB = LayerRank(B.ObjType);
    if (layerA != layerB)
        return layerA < layerB;
    if (A.Name != B.Name)
        return A.Name < B.Name;
    return A.Id < B.Id;
}

QString YesNo(bool AValue)
{
    return AValue ? u"Ja"_s : u"Nein"_s;
}

TReferenceDocument NewDocument(const QString &ACode, const QString &ATitle, const QStringList &AColumns)
{
    TReferenceDocument document;
    document.Code = ACode;
    document.Title = ATitle;
    document.FileStem = QString(ACode).remove(u'.') + u'-' + ATitle;
    document.Columns = AColumns;
    return document;
}

void SelectScope(TReferenceModel &AModel, int ATargetObjectId)
{
    const QVector<TTargetObject> &all = AModel.Source.TargetObjects;
    for (const TTargetObject &target : all) {
        if (ATargetObjectId == 0 || IsSelfOrDescendant(all, ATargetObjectId, target.Id))
            AModel.Targets.append(target);
    }
    std::sort(AModel.Targets.begin(), AModel.Targets.end(), DocumentOrder);
    for (int rank = 0; rank < AModel.Targets.size(); ++rank)
        AModel.RankById.insert(AModel.Targets.at(rank).Id, rank);
    AModel.Scope = ATargetObjectId == 0 ? u"Gesamtes Projekt"_s
                                        : u"Zielobjekt „%1“ mit allen untergeordneten Zielobjekten"_s.arg(
                                              AModel.TargetById.value(ATargetObjectId).Name);
}

TReferenceDocument StructureAnalysis(const TReferenceModel &AModel)
{
    TReferenceDocument document =
        NewDocument(u"A.1"_s, u"Strukturanalyse"_s,
                    {u"Schicht"_s, u"Typ"_s, u"Name"_s, u"Beschreibung"_s, u"Übergeordnetes Zielobjekt"_s});
    for (const TTargetObject &target : AModel.Targets)
        document.Rows.append(
            {{LayerCaption(target.ObjType), TargetObjectTypeToText(target.ObjType), target.Name,
              target.Description, AModel.TargetById.value(target.ParentId).Name}});
    return document;
}

TReferenceDocument ProtectionNeeds(const TReferenceModel &AModel)
{
    TReferenceDocument document =
        NewDocument(u"A.2"_s, u"Schutzbedarfsfeststellung"_s,
                    {u"Zielobjekt"_s, u"Typ"_s, u"Vertraulichkeit"_s, u"Integrität"_s, u"Verfügbarkeit"_s,
                     u"Schutzbedarf (Maximumprinzip)"_s, u"Vererbt"_s, u"Geerbt von"_s, u"Begründung"_s});
    for (const TTargetObject &target : AModel.Targets) {
        const bool inherited = TakesParentProtection(target);
        const TTargetObject source = ProtectionSource(AModel.Source.TargetObjects, target);
        document.Rows.append(
            {{target.Name, TargetObjectTypeToText(target.ObjType), CiaLevelToText(target.Confidentiality),
              CiaLevelToText(target.Integrity), CiaLevelToText(target.Availability),
              ProtectionNeedToText(target.ProtectionNeed), YesNo(inherited),
              source.Id != target.Id ? source.Name : QString(), target.ProtectionNeedNote}});
    }
    return document;
}

struct TAssignment
{
    TBaustein Baustein;
    TApplicabilityStatus Status = apUndefined;
    // The ancestor's name for an inherited assignment.
    QString SourceName;
};

// The own assignments and the inherited ones of ATarget, by Baustein identifier; assignments
// of Bausteine outside the catalog version are left out, as the report leaves them out.
QVector<TAssignment> AssignmentsOf(const TReferenceModel &AModel, const TTargetObject &ATarget)
{
    const QVector<TTargetObject> &all = AModel.Source.TargetObjects;
    const TApplicabilityMap own = AModel.Source.Applicability.value(ATarget.Id);
    QHash<int, TApplicabilityMap> ancestorMaps;
    for (const TTargetObject &ancestor : TInheritanceService::AncestorChain(all, ATarget))
        ancestorMaps.insert(ancestor.Id, AModel.Source.Applicability.value(ancestor.Id));
    QVector<TAssignment> assignments;
    for (auto entry = own.cbegin(); entry != own.cend(); ++entry) {
        if (entry.value() != apUndefined && AModel.BausteinById.contains(entry.key()))
            assignments.append({AModel.BausteinById.value(entry.key()), entry.value(), {}});
    }
    for (const TInheritedBaustein &inherited :
         TInheritanceService::CollectInherited(all, ATarget, own, ancestorMaps)) {
        if (AModel.BausteinById.contains(inherited.BausteinDbId))
            assignments.append({AModel.BausteinById.value(inherited.BausteinDbId), inherited.Status,
                                AModel.TargetById.value(inherited.SourceTargetId).Name});
    }
    std::sort(assignments.begin(), assignments.end(), [](const TAssignment &A, const TAssignment &B) {
        return A.Baustein.ExternalId < B.Baustein.ExternalId;
    });
    return assignments;
}

// The justification column stays empty until the deviation notes are added.
TReferenceDocument Modeling(const TReferenceModel &AModel, QVector<std::pair<int, int>> &AKeys)
{
    TReferenceDocument document = NewDocument(
        u"A.3"_s, u"Modellierung"_s,
        {u"Zielobjekt"_s, u"Baustein"_s, u"Titel"_s, u"Anwendbarkeit"_s, u"Geerbt von"_s, u"Begründung"_s});
    for (const TTargetObject &target : AModel.Targets) {
        for (const TAssignment &assignment : AssignmentsOf(AModel, target)) {
            document.Rows.append(
                {{target.Name, assignment.Baustein.ExternalId, assignment.Baustein.Title,
                  ApplicabilityStatusToText(assignment.Status), assignment.SourceName, QString()}});
            AKeys.append({target.Id, assignment.Baustein.Id});
        }
    }
    return document;
}

// The report's rows of the target objects in scope, in document order of their target
// objects and, within one, in the report's order.
QVector<const TReportRow *> RowsInScope(const TReferenceModel &AModel)
{
    QVector<QVector<const TReportRow *>> rowsByRank(AModel.Targets.size());
    for (const TReportRow &row : AModel.Rows) {
        const auto rank = AModel.RankById.constFind(row.TargetObjectId);
        if (rank != AModel.RankById.constEnd())
            rowsByRank[*rank].append(&row);
    }
    QVector<const TReportRow *> rows;
    rows.reserve(AModel.Rows.size());
    for (const QVector<const TReportRow *> &ofTarget : rowsByRank)
        rows += ofTarget;
    return rows;
}

// Due dates repeat across thousands of rows; each day is formatted once.
class TDateTexts
{
  public:
    const QString &operator()(TDateTime ADate)
    {
        auto text = FTexts.find(ADate);
        if (text == FTexts.end())
            text = FTexts.insert(ADate, DateToGermanText(ADate));
        return *text;
    }

  private:
    QHash<TDateTime, QString> FTexts;
};

TReferenceDocument Check(const QVector<const TReportRow *> &ARows, TDateTexts &ADateTexts)
{
    TReferenceDocument document =
        NewDocument(u"A.4"_s, u"IT-Grundschutz-Check"_s,
                    {u"Zielobjekt"_s, u"Baustein"_s, u"Anforderung"_s, u"Titel"_s, u"Stufe"_s, u"Status"_s,
                     u"Verantwortlich"_s, u"Frist"_s, u"Umsetzung"_s});
    document.Rows.reserve(ARows.size());
    for (const TReportRow *row : ARows)
        document.Rows.append({{row->TargetObjectName, row->BausteinExternalId, row->RequirementExternalId,
                               row->RequirementTitle, row->Level, AssessmentStatusToText(row->Status),
                               row->Responsible, ADateTexts(row->DueDate), row->Note},
                              row->Overdue});
    return document;
}

TReferenceDocument RiskAnalysis()
{
    TReferenceDocument document = NewDocument(u"A.5"_s, u"Risikoanalyse"_s, {});
    document.NotGeneratedReason =
        u"Nicht erstellt: Das Modell enthält noch keine Risikoanalyse. Sie ist gesondert zu erstellen."_s;
    return document;
}

bool IsUnfulfilled(const TReportRow &ARow)
{
    return ARow.Status == asOpen || ARow.Status == asPartial;
}

// Open work only, as the cockpit lists it. The cockpit's order puts it by due date, since
// every open item past its date is overdue and comes first.
TReferenceDocument RealizationPlan(const TReferenceModel &AModel, const QVector<const TReportRow *> &ARows,
                                   TDateTexts &ADateTexts)
{
    TReferenceDocument document =
        NewDocument(u"A.6"_s, u"Realisierungsplan"_s,
                    {u"Art"_s, u"Zielobjekt"_s, u"Baustein"_s, u"Anforderung"_s, u"Titel"_s, u"Status"_s,
                     u"Verantwortlich"_s, u"Frist"_s, u"Überfällig"_s});
    QVector<TReportRow> unfulfilled;
    for (const TReportRow *row : ARows) {
        if (IsUnfulfilled(*row))
            unfulfilled.append(*row);
    }
    QVector<TMeasure> open;
    std::copy_if(AModel.Measures.cbegin(), AModel.Measures.cend(), std::back_inserter(open),
                 [&AModel](const TMeasure &AMeasure) {
                     return AMeasure.Status != msDone && AModel.RankById.contains(AMeasure.TargetObjectId);
                 });
    // A measure's Baustein comes from the catalog's requirements; the rows of settled
    // requirements add nothing the plan shows, so they stay out.
    QVector<TCockpitItem> items = TCockpitService::CollectItems(unfulfilled, open, AModel.Source.Requirements,
                                                                AModel.Source.TargetObjects, Today());
    TCockpitService::SortItems(items);
    document.Rows.reserve(items.size());
    for (const TCockpitItem &item : items)
        document.Rows.append({{CockpitKindToText(item.Kind), item.TargetObjectName, item.BausteinExternalId,
                               item.RequirementExternalId, item.Title, item.StatusText, item.Responsible,
                               ADateTexts(item.DueDate), YesNo(item.Overdue)},
                              item.Overdue});
    return document;
}

} // namespace

TReferenceDocumentService::TReferenceDocumentService(TCatalogRepositoryBase *ACatalog,
                                                     TProjectRepositoryBase *AProject,
                                                     TTargetObjectRepositoryBase *ATarget,
                                                     TMeasureRepositoryBase *AMeasure)
    : FCatalog(ACatalog), FProject(AProject), FTarget(ATarget), FMeasure(AMeasure)
{
}

bool TReferenceDocumentService::Build(int AProjectId, int ATargetObjectId, TReferenceDocumentSet &ASet,
                                      QString &AErrorMessage)
{
    ASet = TReferenceDocumentSet();
    AErrorMessage.clear();
    TReferenceModel model;
    if (!LoadModel(AProjectId, ATargetObjectId, model, AErrorMessage))
        return false;
    QVector<std::pair<int, int>> modelingKeys;
    TReferenceDocument modeling = Modeling(model, modelingKeys);
    if (!AddJustifications(AProjectId, modelingKeys, modeling, AErrorMessage))
        return false;
    const QVector<const TReportRow *> rows = RowsInScope(model);
    TDateTexts dateTexts;
    ASet.ProjectName = model.Project.Name;
    ASet.CatalogVersion = ProjectCatalogVersion(model.Project);
    ASet.Scope = model.Scope;
    ASet.CreatedAt = Now();
    ASet.Documents = {
        StructureAnalysis(model), ProtectionNeeds(model), modeling,
        Check(rows, dateTexts),   RiskAnalysis(),         RealizationPlan(model, rows, dateTexts)};
    return true;
}

QString TReferenceDocumentService::DocumentSummary(const TReferenceDocument &ADocument)
{
    const QString name = ADocument.Code + u' ' + ADocument.Title;
    if (!ADocument.NotGeneratedReason.isEmpty())
        return name + u": "_s + ADocument.NotGeneratedReason;
    return u"%1: %2 Einträge"_s.arg(name).arg(ADocument.Rows.size());
}

bool TReferenceDocumentService::LoadModel(int AProjectId, int ATargetObjectId, TReferenceModel &AModel,
                                          QString &AErrorMessage)
{
    if (!FindProject(AProjectId, AModel, AErrorMessage))
        return false;
    TReportService report(FCatalog, FProject, FTarget, FMeasure);
    if (!report.LoadSource(AProjectId, ProjectCatalogVersion(AModel.Project), AModel.Source, AErrorMessage))
        return false;
    for (const TTargetObject &target : AModel.Source.TargetObjects)
        AModel.TargetById.insert(target.Id, target);
    if (ATargetObjectId != 0 && !AModel.TargetById.contains(ATargetObjectId)) {
        AErrorMessage = u"Zielobjekt %1 gehört nicht zum Projekt %2."_s.arg(ATargetObjectId).arg(AProjectId);
        return false;
    }
    for (const TBaustein &baustein : AModel.Source.Bausteine)
        AModel.BausteinById.insert(baustein.Id, baustein);
    SelectScope(AModel, ATargetObjectId);
    if (!report.BuildProjectReport(AProjectId, AModel.Source, AModel.Rows, AErrorMessage))
        return false;
    AModel.Measures = FMeasure->LoadProjectMeasures(AProjectId);
    return true;
}

bool TReferenceDocumentService::FindProject(int AProjectId, TReferenceModel &AModel, QString &AErrorMessage)
{
    for (const TProject &project : FProject->LoadProjects()) {
        if (project.Id == AProjectId) {
            AModel.Project = project;
            return true;
        }
    }
    AErrorMessage = u"Projekt %1 nicht gefunden."_s.arg(AProjectId);
    return false;
}

bool TReferenceDocumentService::AddJustifications(int AProjectId, const QVector<std::pair<int, int>> &AKeys,
                                                  TReferenceDocument &AModeling, QString &AErrorMessage)
{
    QHash<int, QVector<int>> bausteinIdsByTarget;
    for (const auto &[targetId, bausteinId] : AKeys)
        bausteinIdsByTarget[targetId].append(bausteinId);
    const std::optional<TProjectDeviations> deviations =
        FTarget->LoadProjectDeviations(AProjectId, bausteinIdsByTarget);
    if (!deviations) {
        AErrorMessage = u"Die Abweichungen konnten nicht geladen werden: %1"_s.arg(FTarget->GetLastError());
        return false;
    }
    const int justification = int(AModeling.Columns.size()) - 1;
    for (qsizetype index = 0; index < AKeys.size(); ++index) {
        const auto &[targetId, bausteinId] = AKeys.at(index);
        AModeling.Rows[index].Cells[justification] = deviations->value(targetId).value(bausteinId);
    }
    return true;
}
