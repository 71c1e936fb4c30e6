#pragma once

// The project-wide task list: every assessment row of the Soll-Ist report and every
// measure becomes one item, with the review state of its Baustein in server mode.
// Created per use over the four repositories, which it uses but does not own.
// Failed repository loads come back empty and simply give fewer items, except a failed
// load of assessments, which fails as in TReportService; local load operations throw
// EDatabaseError, which passes through.

#include "RepositoryBase.h"

class TCockpitService
{
  public:
    TCockpitService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                    TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure);

    // All items of the project, sorted with SortItems. Clears AItems first; false without
    // items and with the report's message when the assessments cannot be loaded.
    [[nodiscard]] bool BuildItems(int AProjectId, const QString &ACatalogVersion,
                                  QVector<TCockpitItem> &AItems, QString &AErrorMessage);

    // An item per report row and per measure, in that order, without review states.
    // ARequirements (the catalog version's) and ATargets name what a measure refers to.
    static QVector<TCockpitItem> CollectItems(const QVector<TReportRow> &ARows,
                                              const QVector<TMeasure> &AMeasures,
                                              const QVector<TRequirement> &ARequirements,
                                              const QVector<TTargetObject> &ATargets, TDateTime AToday);
    // Overdue first, then by due day (no date last), target-object name, Baustein
    // identifier, assessments before measures, requirement identifier and title; texts
    // compared ignoring the case of ASCII letters.
    static void SortItems(QVector<TCockpitItem> &AItems);
    // The items that pass every test of the filter, in their input order. HideDone only
    // applies while the review filter is crfAll.
    static QVector<TCockpitItem> ApplyFilter(const QVector<TCockpitItem> &AItems,
                                             const TCockpitFilter &AFilter);
    // Submitted and returned count distinct Bausteine per target object, not items.
    static TCockpitSummary Summarize(const QVector<TCockpitItem> &AItems);
    // "3 Einträge – 2 Bewertungen, 1 Maßnahmen", or "Keine offenen Aufgaben" without items.
    static QString FormatSummary(const TCockpitSummary &ASummary);

  private:
    void ApplyReviews(QVector<TCockpitItem> &AItems, int AProjectId);

    TCatalogRepositoryBase *FCatalog;
    TProjectRepositoryBase *FProject;
    TTargetObjectRepositoryBase *FTarget;
    TMeasureRepositoryBase *FMeasure;
};
