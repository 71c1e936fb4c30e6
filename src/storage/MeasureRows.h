#pragma once

// One row mapping of measures for the local repository and the server's store alike: the
// columns, their order, one row as a record, and the values a write binds. The server's rows
// carry a version that every change raises; local rows have none and read as version 0.

#include "IsmsDomain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

// The columns ReadMeasureRow reads.
QString MeasureColumns();
// MeasureColumns and the version, for the server's store.
QString VersionedMeasureColumns();
// Measures with a due date first, by date, then those without; equal dates by title, then
// in the order they were created.
QString MeasureOrder();

TMeasure ReadMeasureRow(const QSqlRecord &ARow);
// Runs the prepared query and reads every row it gives.
QVector<TMeasure> ReadMeasureRows(QSqlQuery &AQuery);
// Binds :title, :desc, :resp, :due and :status.
void BindMeasureValues(QSqlQuery &AQuery, const TMeasure &AMeasure);
