#pragma once

// Stored assessments as the server reads them: the columns and one row as a record.

#include "IsmsDomain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

// The columns ReadAssessmentRow reads. With ATable they are qualified by it and the id is
// named AssessmentIdColumn, so that a statement can read them beside another table's.
QString AssessmentColumns(const QString &ATable = {});
inline constexpr const char *AssessmentIdColumn = "assessment_id";

// AIdColumn: the name the row gives the assessment's id.
TRequirementAssessment ReadAssessmentRow(const QSqlRecord &ARow, int AProjectId, int ATargetObjectId,
                                         const QString &AIdColumn = QStringLiteral("id"));
