#pragma once

// One row mapping of stored assessments for the local repository and the server's store
// alike: the columns, one row as a record, and the values a write binds. The server's rows
// carry a version that every change raises; local rows have none and read as version 0.

#include "IsmsDomain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

// The columns ReadAssessmentRow reads. With ATable they are qualified by it and the id is
// named AssessmentIdColumn, so that a statement can read them beside another table's.
QString AssessmentColumns(const QString &ATable = {});
// AssessmentColumns and the version, for the server's store.
QString VersionedAssessmentColumns(const QString &ATable = {});
inline constexpr const char *AssessmentIdColumn = "assessment_id";

// AIdColumn: the name the row gives the assessment's id.
TRequirementAssessment ReadAssessmentRow(const QSqlRecord &ARow, int AProjectId, int ATargetObjectId,
                                         const QString &AIdColumn = QStringLiteral("id"));
// Binds :status, :note, :resp and :due.
void BindAssessmentValues(QSqlQuery &AQuery, const TRequirementAssessment &AAssessment);
