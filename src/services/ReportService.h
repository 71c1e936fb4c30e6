#pragma once

// The Soll-Ist report: every requirement that applies to the target objects of a
// project, with its assessment, measures and overdue flag, and the progress counts
// and texts built from it. Created per use over the four repositories, which it
// uses but does not own; it keeps nothing between calls.
//
// A single target object's report reads its data per target object: failed loads come
// back as empty results and simply yield fewer rows; only a failed load of assessments
// fails it, since its rows would all read as open. The whole project's report reads
// assignments, assessments and measure counts once for the project, and a failure of any
// of them fails it. Local load operations throw EDatabaseError, which passes through.

#include "RepositoryBase.h"

// What the whole project's report reads besides assessments and measure counts, for
// callers that show the same data in more ways than the report.
struct TReportSource
{
    // The IT-Grundschutz Bausteine and all their requirements of the catalog version.
    QVector<TBaustein> Bausteine;
    QVector<TRequirement> Requirements;
    // In the repository's order.
    QVector<TTargetObject> TargetObjects;
    TProjectApplicability Applicability;
};

class TReportService
{
  public:
    TReportService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                   TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure);

    // ATargetObjectId 0 means every target object of the project. Only assignments stored
    // on a target object itself (required or possible) give rows, narrowed to the levels its
    // protection need calls for; withdrawn requirements never appear. Sorted by target-object
    // name, Baustein identifier and requirement identifier in UTF-16 order.
    // Clears ARows and AErrorMessage first; returns false without rows and with a German
    // message naming what could not be loaded (the target object when only one has rows)
    // and the reason.
    [[nodiscard]] bool BuildSollIstReport(int AProjectId, int ATargetObjectId, const QString &ACatalogVersion,
                                          QVector<TReportRow> &ARows, QString &AErrorMessage);
    // The whole project's report in two steps, so that the caller can use the source for
    // more. Both clear their output and AErrorMessage first and fail as BuildSollIstReport.
    [[nodiscard]] bool LoadSource(int AProjectId, const QString &ACatalogVersion, TReportSource &ASource,
                                  QString &AErrorMessage);
    [[nodiscard]] bool BuildProjectReport(int AProjectId, const TReportSource &ASource,
                                          QVector<TReportRow> &ARows, QString &AErrorMessage);
    // The summaries of the whole project's report; false as BuildSollIstReport.
    [[nodiscard]] bool SummarizeByTargetObjectForProject(int AProjectId, const QString &ACatalogVersion,
                                                         QHash<int, TReportSummary> &ASummaries,
                                                         QString &AErrorMessage);

    static TReportSummary Summarize(const QVector<TReportRow> &ARows);
    // Target-object id -> summary of its rows; objects without rows have no entry.
    static QHash<int, TReportSummary> SummarizeByTargetObject(const QVector<TReportRow> &ARows);
    static int ProgressPercent(const TReportSummary &ASummary);
    // "75% abgeschlossen (6/8 Anforderungen) — 1 offen, 1 teilweise", or
    // "Keine anwendbaren Anforderungen" without requirements.
    static QString FormatSummaryText(const TReportSummary &ASummary);
    // " · 75%, 1 überfällig" for the target-object tree; empty without requirements.
    static QString FormatTreeProgressSuffix(const TReportSummary &ASummary);
    // A set due date lies before AToday (a day count without time). Due today is not past.
    static bool IsPastDue(TDateTime ADueDate, TDateTime AToday);
    // Past due and neither fulfilled nor not applicable.
    static bool IsOverdue(const TRequirementAssessment &AAssessment, TDateTime AToday);
    // Moves one counted requirement in ASummary from its state ABefore to AAfter (status,
    // overdue flag and measures), so that a single change needs no new report.
    static void ReplaceCountedRow(TReportSummary &ASummary, const TReportRow &ABefore,
                                  const TReportRow &AAfter);
    // The status, overdue flag and measure count of a row for AAssessment.
    static TReportRow AssessedRow(const TRequirementAssessment &AAssessment, int AMeasureCount,
                                  TDateTime AToday);

  private:
    struct TReportContext;

    [[nodiscard]] bool AppendTargetRows(TReportContext &AContext, const TTargetObject &ATarget);
    // The whole project with one load each of assignments, assessments and measure counts.
    [[nodiscard]] bool AppendProjectRows(TReportContext &AContext, const TReportSource &ASource);
    static void IndexCatalog(TReportContext &AContext, const QVector<TBaustein> &ABausteine);
    // An empty list (a failed load) leaves the cache empty, so RequirementsOf asks per Baustein.
    static void CacheRequirements(TReportContext &AContext, const QVector<TRequirement> &ARequirements);
    QVector<TReportRow> CatalogRows(TReportContext &AContext, const TTargetObject &ATarget,
                                    const QHash<int, TApplicabilityStatus> &AAssignments);
    const QVector<TRequirement> &RequirementsOf(TReportContext &AContext, int ABausteinId);

    TCatalogRepositoryBase *FCatalog;
    TProjectRepositoryBase *FProject;
    TTargetObjectRepositoryBase *FTarget;
    TMeasureRepositoryBase *FMeasure;
};
