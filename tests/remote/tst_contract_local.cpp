// The repository contract on the local back end: the four SQLite repositories over a
// fresh database file.

#include "CatalogRepository.h"
#include "GrundschutzImporter.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "RepositoryContract.h"
#include "TargetObjectRepository.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

class TLocalContractTest : public TRepositoryContractTest
{
    Q_OBJECT

  protected:
    void OpenStore() override
    {
        QVERIFY(FDir.isValid());
        FDatabase = std::make_unique<TIsmsDatabase>(FDir.filePath(u"isms.db"_s));
        QVERIFY2(FDatabase->Open(), qPrintable(FDatabase->LastError()));
        FCatalog = std::make_unique<TCatalogRepository>(FDatabase->Connection());
        FProjects = std::make_unique<TProjectRepository>(FDatabase->Connection());
        FTargets = std::make_unique<TTargetObjectRepository>(FDatabase->Connection());
        FMeasures = std::make_unique<TMeasureRepository>(FDatabase->Connection());
    }

    // The repositories go before the database whose connection they use.
    void CloseStore() override
    {
        FMeasures.reset();
        FTargets.reset();
        FProjects.reset();
        FCatalog.reset();
        FDatabase.reset();
    }

    TCatalogRepositoryBase &Catalog() override { return *FCatalog; }
    TProjectRepositoryBase &Projects() override { return *FProjects; }
    TTargetObjectRepositoryBase &Targets() override { return *FTargets; }
    TMeasureRepositoryBase &Measures() override { return *FMeasures; }

    TGrundschutzImportResult ImportFor(const QString &AXmlPath) override
    {
        return TGrundschutzImporter::ImportFromFile(AXmlPath);
    }

  private:
    QTemporaryDir FDir;
    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TCatalogRepository> FCatalog;
    std::unique_ptr<TProjectRepository> FProjects;
    std::unique_ptr<TTargetObjectRepository> FTargets;
    std::unique_ptr<TMeasureRepository> FMeasures;
};

QTEST_GUILESS_MAIN(TLocalContractTest)
#include "tst_contract_local.moc"
