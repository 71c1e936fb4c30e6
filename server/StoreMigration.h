#pragma once

// "ismsd migrate": copies a whole store - usually a SQLite file - into an empty one,
// usually a PostgreSQL database, so that a team moves its data without retyping it.
// Both stores are first brought to the current schema. Every table is copied row by
// row with its ids (users with their password hashes, tokens, projects, members,
// target objects, assignments, deviations, assessments with their versions, measures,
// reviews and their history, notifications, the catalog), in one transaction on the
// target; identity counters then continue after the highest id. Afterwards the row
// counts of both stores are compared.
//
// A target that already holds any row is refused, and so is a source with a table the
// copy does not know, so that nothing is merged or left behind silently.

#include <QString>
#include <QVector>

struct TTableCount
{
    QString Table;
    int Rows = 0;
};

class TStoreMigration
{
  public:
    TStoreMigration(const QString &ASource, const QString &ATarget);

    // False with a German reason; the target is unchanged then.
    [[nodiscard]] bool Run(QString &AError);
    // The rows copied per table, in the order they were copied.
    QVector<TTableCount> Copied() const { return FCopied; }

  private:
    QString FSource;
    QString FTarget;
    QVector<TTableCount> FCopied;
};
