#pragma once

// The routing slip ("Laufzettel") of each Baustein on each target object, its history,
// and the review locks derived from it with the domain's rules. A Baustein without a
// stored slip is "in_progress".

#include "ApiAnswer.h"
#include "IsmsDomain.h"

#include <QSqlDatabase>

struct TStoredReview
{
    TBausteinReview Review;
    // The member who submitted last; told about a return or an acceptance.
    int SubmittedBy = 0;
};

TStoredReview LoadReview(const QSqlDatabase &AConnection, int AProjectId, int ATargetObjectId,
                         int ABausteinId);
QVector<TBausteinReview> LoadTargetReviews(const QSqlDatabase &AConnection, int AProjectId,
                                           int ATargetObjectId);
QVector<TBausteinReview> LoadProjectReviews(const QSqlDatabase &AConnection, int AProjectId);
void SaveReview(const QSqlDatabase &AConnection, const TStoredReview &AReview);
void AddReviewEvent(const QSqlDatabase &AConnection, const TBausteinReviewEvent &AEvent);
QVector<TBausteinReviewEvent> LoadReviewEvents(const QSqlDatabase &AConnection, int AProjectId,
                                               int ATargetObjectId, int ABausteinId);

// 409 "review_locked" while the slip keeps Baustein-level data (assignment, deviation)
// or the assessments and measures of one requirement from being changed.
[[nodiscard]] TRefusal RequireBausteinEditable(const QSqlDatabase &AConnection, const TProject &AProject,
                                               int ATargetObjectId, int ABausteinId);
[[nodiscard]] TRefusal RequireRequirementEditable(const QSqlDatabase &AConnection, const TProject &AProject,
                                                  int ATargetObjectId, int ARequirementId);
