#pragma once

// The reference documents that a certification audit on the basis of IT-Grundschutz asks
// for, built from the model of a project or of one target object and everything below it:
// A.1 Strukturanalyse, A.2 Schutzbedarfsfeststellung, A.3 Modellierung, A.4
// IT-Grundschutz-Check and A.6 Realisierungsplan. A.5 Risikoanalyse has no data in the
// model; the set holds it as a document that says so. Created per use over the four
// repositories, which it uses but does not own.
//
// The data comes with one load per kind for the whole project, also in server mode, and
// every document has a fixed order that depends on the data only, never on ids or hash
// order: the same model gives the same documents, locally and on a server, apart from
// the time of creation. Local load operations throw EDatabaseError, which passes through.

#include "RepositoryBase.h"

#include <utility>

// What one build has loaded; defined where the documents are built.
struct TReferenceModel;

class TReferenceDocumentService
{
  public:
    TReferenceDocumentService(TCatalogRepositoryBase *ACatalog, TProjectRepositoryBase *AProject,
                              TTargetObjectRepositoryBase *ATarget, TMeasureRepositoryBase *AMeasure);

    // ATargetObjectId 0 means the whole project, any other id that target object and all
    // below it; the documents use the project's own catalog version. Clears ASet and
    // AErrorMessage first; returns false with a German message for an unknown project or
    // target object and when a load fails.
    [[nodiscard]] bool Build(int AProjectId, int ATargetObjectId, TReferenceDocumentSet &ASet,
                             QString &AErrorMessage);

    // "A.1 Strukturanalyse: 12 Einträge", or the code and title with the reason why a
    // document is not generated.
    static QString DocumentSummary(const TReferenceDocument &ADocument);

  private:
    [[nodiscard]] bool LoadModel(int AProjectId, int ATargetObjectId, TReferenceModel &AModel,
                                 QString &AErrorMessage);
    [[nodiscard]] bool FindProject(int AProjectId, TReferenceModel &AModel, QString &AErrorMessage);
    // The deviation notes of AKeys (target object and Baustein of each row of the
    // Modellierung, in row order) as the rows' justification.
    [[nodiscard]] bool AddJustifications(int AProjectId, const QVector<std::pair<int, int>> &AKeys,
                                         TReferenceDocument &AModeling, QString &AErrorMessage);

    TCatalogRepositoryBase *FCatalog;
    TProjectRepositoryBase *FProject;
    TTargetObjectRepositoryBase *FTarget;
    TMeasureRepositoryBase *FMeasure;
};
