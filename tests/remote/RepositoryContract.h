#pragma once

// What every implementation of the four repository interfaces must do, whatever store is
// behind it. A subclass supplies the store (the local SQLite file, or ismsd over the REST
// client) and inherits every test; the windows and services rely on exactly these
// assertions in both modes.
//
// The catalog is the real Kompendium, replaced through the catalog repository itself.
// Every test function gets a fresh project with its information domain (FProject,
// FScope), removed again afterwards through the project repository.

#include "RepositoryBase.h"

#include <QObject>

// The real Kompendium the contract runs on; named here, in a header of every contract test,
// so that a clone without it registers those tests as disabled.
inline QString ContractKompendiumPath()
{
    return QStringLiteral(ISMS_FIXTURES_DIR "/XML_Kompendium_2023.xml");
}

class TRepositoryContractTest : public QObject
{
    Q_OBJECT

  protected:
    // A fresh, empty store behind the four repositories; fails the test case when it cannot.
    virtual void OpenStore() = 0;
    virtual void CloseStore() = 0;
    virtual TCatalogRepositoryBase &Catalog() = 0;
    virtual TProjectRepositoryBase &Projects() = 0;
    virtual TTargetObjectRepositoryBase &Targets() = 0;
    virtual TMeasureRepositoryBase &Measures() = 0;
    // What ReplaceGrundschutzCatalog is handed with the Kompendium's path: the local store
    // needs the parsed records, the server parses the uploaded file itself.
    virtual TGrundschutzImportResult ImportFor(const QString &AXmlPath) = 0;

    // A child of the information domain with every field set from the arguments.
    TTargetObject NewTarget(const QString &AName, TTargetObjectType AType, int AParentId) const;

    TProject FProject;
    TTargetObject FScope;
    // ISMS.1 "Sicherheitsmanagement" and its first requirement.
    TBaustein FBaustein;
    TRequirement FRequirement;

  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void catalogFromKompendium();
    void allRequirementsAreThoseOfEveryBaustein();
    void projectRoundTrip_data();
    void projectRoundTrip();
    void defaultScope();
    void targetObjectRoundTrip_data();
    void targetObjectRoundTrip();
    void deleteRemovesSubtree();
    void applicabilityRoundTrip();
    void deviationRoundTrip_data();
    void deviationRoundTrip();
    void assessmentRoundTrip_data();
    void assessmentRoundTrip();
    void measureRoundTrip_data();
    void measureRoundTrip();

  private:
    void FindIsms1();
};

// Every field of a record as "Name=value" lines, so that a mismatch names the field.
QStringList Fields(const TProject &AProject);
QStringList Fields(const TRequirement &ARequirement);
QStringList Fields(const TTargetObject &ATarget);
QStringList Fields(const TRequirementAssessment &AAssessment);
QStringList Fields(const TMeasure &AMeasure);
