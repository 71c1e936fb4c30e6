#pragma once

// Plain value records and enumerations shared by every layer. Records are copied
// by value; lists are ordered QVectors. Enumerations are stored and exchanged as
// their German texts (see DomainTexts.h), never as numbers.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>

// Local-time day count since 1899-12-30; the fraction is the time of day. 0 = no date.
using TDateTime = double;

// Raised by the ISO date readers for text that is not ISO 8601.
class EConvertError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

enum TStandardType { stITGrundschutz, stISO27001 };
enum TAssessmentStatus { asOpen, asPartial, asFulfilled, asNotApplicable };
enum TApplicabilityStatus { apUndefined, apRequired, apPossible, apNotApplicable };
enum TProtectionNeed { pnBasisOnly, pnNormal, pnElevated };
enum TCiaLevel { clNormal, clHigh, clVeryHigh };
enum TTargetObjectType { totScope, totProcess, totApplication, totITSystem, totNetwork, totInfrastructure };
enum TRequirementLevel { rlUnknown, rlBasis, rlStandard, rlErhoeht };
enum TMeasureStatus { msOpen, msInProgress, msDone };
enum TCockpitKind { ckAssessment, ckMeasure };
enum TCockpitKindFilter { ckfAll, ckfAssessments, ckfMeasures };
enum TCockpitDueFilter { cdfAll, cdfOverdue, cdfThisWeek, cdfHasDate, cdfNoDate };
enum TCockpitReviewFilter { crfAll, crfSubmitted, crfReturned, crfAssignedToMe, crfUnassigned };
enum TBausteinRecommendationTier { brtCore, brtSupplementary };
enum TAssessmentSaveStatus { assOk, assVersionConflict, assForbidden, assReviewLocked, assFailed };
enum TMeasureSaveStatus { mssOk, mssVersionConflict, mssForbidden, mssReviewLocked, mssFailed };
enum TReviewSaveStatus { rssOk, rssForbidden, rssNoteRequired, rssInvalid, rssFailed };
enum TProjectRole { prUnknown, prOwner, prEditor, prReviewer, prViewer };

struct TProject
{
    int Id = 0;
    QString Name;
    QString Description;
    QString CatalogVersion;
    QString Visibility;
    QString Role;
    bool IsMember = false;
    bool WorkflowEnabled = false;
    TDateTime CreatedAt = 0;
    TDateTime UpdatedAt = 0;
};

struct TTargetObject
{
    int Id = 0;
    int ProjectId = 0;
    int ParentId = 0;
    TTargetObjectType ObjType = totScope;
    TProtectionNeed ProtectionNeed = pnBasisOnly;
    TCiaLevel Confidentiality = clNormal;
    TCiaLevel Integrity = clNormal;
    TCiaLevel Availability = clNormal;
    bool InheritProtectionNeed = false;
    QString ProtectionNeedNote;
    QString Name;
    QString Description;
    bool ModelLocked = false;
};

struct TTargetMoveDestination
{
    int ParentId = 0;
    QString Caption;
};

struct TBaustein
{
    int Id = 0;
    TStandardType Standard = stITGrundschutz;
    QString ExternalId;
    QString Title;
    QString GroupName;
    QString CatalogVersion;
};

struct TRequirement
{
    int Id = 0;
    int BausteinDbId = 0;
    TStandardType Standard = stITGrundschutz;
    QString ExternalId;
    QString BausteinExternalId;
    QString Title;
    QString Text;
    TRequirementLevel Level = rlUnknown;
    QString ResponsibleRole;
    bool Withdrawn = false;
};

struct TRequirementAssessment
{
    int Id = 0;
    int ProjectId = 0;
    int TargetObjectId = 0;
    int RequirementDbId = 0;
    TAssessmentStatus Status = asOpen;
    QString Note;
    QString Responsible;
    TDateTime DueDate = 0;
    int MeasureCount = 0;
    int Version = 0;
};

// The record of a requirement never assessed: status open, nothing entered, version 0.
inline TRequirementAssessment UnassessedRecord(int AProjectId, int ATargetObjectId, int ARequirementDbId)
{
    TRequirementAssessment assessment;
    assessment.ProjectId = AProjectId;
    assessment.TargetObjectId = ATargetObjectId;
    assessment.RequirementDbId = ARequirementDbId;
    return assessment;
}

// A whole project's stored data at once, keyed by target object id, so that the
// whole-project report needs one load per kind instead of one per target object.
// Target object id -> Baustein id -> status.
using TProjectApplicability = QHash<int, QHash<int, TApplicabilityStatus>>;
// Target object id -> requirement id -> assessment.
using TProjectAssessments = QHash<int, QHash<int, TRequirementAssessment>>;
// Target object id -> requirement id -> number of measures.
using TProjectMeasureCounts = QHash<int, QHash<int, int>>;
// Target object id -> Baustein id -> deviation note.
using TProjectDeviations = QHash<int, QHash<int, QString>>;

struct TMeasure
{
    int Id = 0;
    int ProjectId = 0;
    int TargetObjectId = 0;
    int RequirementDbId = 0;
    QString Title;
    QString Description;
    QString Responsible;
    TDateTime DueDate = 0;
    TMeasureStatus Status = msOpen;
    int Version = 0;
};

struct TBausteinApplicability
{
    int ProjectId = 0;
    int TargetObjectId = 0;
    int BausteinDbId = 0;
    TApplicabilityStatus Status = apUndefined;
};

struct TInheritedBaustein
{
    int BausteinDbId = 0;
    TApplicabilityStatus Status = apUndefined;
    int SourceTargetId = 0;
    QString SourceCaption;
};

struct TGrundschutzImportResult
{
    QString CatalogVersion;
    QVector<TBaustein> Bausteine;
    QVector<TRequirement> Requirements;
    QString ErrorMessage;
    bool Success = false;
    // What the user should know about a successful import, e.g. a file read in place of
    // a missing one; empty on failure.
    QStringList Notes;
};

struct TReportRow
{
    int TargetObjectId = 0;
    QString TargetObjectName;
    int BausteinDbId = 0;
    QString BausteinExternalId;
    QString BausteinTitle;
    int RequirementDbId = 0;
    QString RequirementExternalId;
    QString RequirementTitle;
    QString Level;
    TApplicabilityStatus Applicability = apUndefined;
    TAssessmentStatus Status = asOpen;
    QString Responsible;
    TDateTime DueDate = 0;
    int MeasureCount = 0;
    bool Overdue = false;
    // The assessment's implementation note; the report's own views leave it out.
    QString Note;
};

struct TReportSummary
{
    int TotalRequirements = 0;
    int OpenCount = 0;
    int PartialCount = 0;
    int FulfilledCount = 0;
    int NotApplicableCount = 0;
    int OverdueCount = 0;
    int MeasureCount = 0;
};

// One line of a reference document: its cells as the document shows them.
struct TReferenceRow
{
    QStringList Cells;
    // Shown in red, like an overdue row of the report.
    bool Overdue = false;
};

// One reference document of a certification audit ("A.1 Strukturanalyse"): a table of
// texts, or the statement why it is not generated.
struct TReferenceDocument
{
    QString Code;
    QString Title;
    // The file name without extension, "A1-Strukturanalyse".
    QString FileStem;
    QStringList Columns;
    QVector<TReferenceRow> Rows;
    // Set only for a document that is not generated.
    QString NotGeneratedReason;
};

// The reference documents A.1 to A.6 of one project or subtree, in that order, with what
// each of them states in its head.
struct TReferenceDocumentSet
{
    QString ProjectName;
    QString CatalogVersion;
    QString Scope;
    TDateTime CreatedAt = 0;
    QVector<TReferenceDocument> Documents;
};

struct TCockpitItem
{
    TCockpitKind Kind = ckAssessment;
    int TargetObjectId = 0;
    QString TargetObjectName;
    int BausteinDbId = 0;
    QString BausteinExternalId;
    int RequirementDbId = 0;
    QString RequirementExternalId;
    QString Title;
    QString StatusText;
    QString Responsible;
    TDateTime DueDate = 0;
    bool Overdue = false;
    int MeasureId = 0;
    TAssessmentStatus AssessmentStatus = asOpen;
    TMeasureStatus MeasureStatus = msOpen;
    QString ReviewState;
    int AssignedReviewerId = 0;
    QString AssignedReviewerName;
};

struct TCockpitFilter
{
    TCockpitKindFilter Kind = ckfAll;
    TCockpitDueFilter Due = cdfAll;
    TCockpitReviewFilter Review = crfAll;
    bool HideDone = false;
    bool MineOnly = false;
    int CurrentUserId = 0;
    QString CurrentUserName;
    QString CurrentUserEmail;
    QString ResponsibleNeedle;
};

struct TCockpitSummary
{
    int TotalCount = 0;
    int AssessmentCount = 0;
    int MeasureCount = 0;
    int OverdueCount = 0;
    int DueThisWeekCount = 0;
    int SubmittedCount = 0;
    int ReturnedCount = 0;
};

struct TBausteinRecommendation
{
    int BausteinDbId = 0;
    QString ExternalId;
    QString Title;
    QString GroupName;
    TBausteinRecommendationTier Tier = brtCore;
    TApplicabilityStatus SuggestedStatus = apUndefined;
    QString Reason;
};

struct TBausteinRecommendationSelection
{
    int BausteinDbId = 0;
    TApplicabilityStatus Status = apUndefined;
};

struct TSessionSelection
{
    int TargetObjectId = 0;
    int BausteinId = 0;
    int RequirementId = 0;
};

struct TAssessmentSaveResult
{
    TAssessmentSaveStatus Status = assFailed;
    TRequirementAssessment Assessment;
};

struct TMeasureSaveResult
{
    TMeasureSaveStatus Status = mssFailed;
    TMeasure Measure;
};

struct TBausteinReview
{
    int ProjectId = 0;
    int TargetObjectId = 0;
    int BausteinId = 0;
    QString State;
    QString ReviewNote;
    QVector<int> ReturnedRequirementIds;
    int AssignedReviewerId = 0;
    QString AssignedReviewerName;
};

struct TBausteinReviewEvent
{
    int Id = 0;
    int ProjectId = 0;
    int TargetObjectId = 0;
    int BausteinId = 0;
    QString Action;
    QString FromState;
    QString ToState;
    QString Note;
    QVector<int> ReturnedRequirementIds;
    int ActorId = 0;
    QString ActorName;
    TDateTime CreatedAt = 0;
};

struct TReviewSaveResult
{
    TReviewSaveStatus Status = rssFailed;
    TBausteinReview Review;
};

struct TServerUser
{
    int Id = 0;
    QString Email;
    QString DisplayName;
    bool IsAdmin = false;
};

struct TProjectMember
{
    int UserId = 0;
    QString Email;
    QString DisplayName;
    QString Role;
};

struct TNotification
{
    int Id = 0;
    int UserId = 0;
    int ProjectId = 0;
    QString ProjectName;
    int TargetObjectId = 0;
    int BausteinId = 0;
    QString Kind;
    QString Title;
    QString Body;
    QString LinkPath;
    TDateTime ReadAt = 0;
    TDateTime CreatedAt = 0;
    bool Unread = false;
};

using TTargetObjectList = QVector<TTargetObject>;
