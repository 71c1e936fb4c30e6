#include "CatalogRepository.h"

#include "CatalogMerge.h"
#include "SqlTransaction.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GrundschutzStandardText = u"IT-Grundschutz"_s;

// Empty when the merge deletes no more Bausteine than AConfirmedRemovals.
QString RemovalRefusal(const TCatalogMerge &AMerge, int AConfirmedRemovals)
{
    const int removed = int(AMerge.RemovedBausteinIds().size());
    if (removed <= AConfirmedRemovals)
        return {};
    return CatalogRemovalText(removed, AMerge.StoredBausteinCount()) +
           u" Das Entfernen wurde nicht bestätigt; der gespeicherte Katalog bleibt unverändert."_s;
}

TRequirement ReadRequirement(const QSqlQuery &AQuery)
{
    TRequirement requirement;
    requirement.Id = AQuery.value(u"id"_s).toInt();
    requirement.BausteinDbId = AQuery.value(u"baustein_id"_s).toInt();
    requirement.Standard = TextToStandardType(AQuery.value(u"standard"_s).toString());
    requirement.ExternalId = AQuery.value(u"external_id"_s).toString();
    requirement.BausteinExternalId = AQuery.value(u"baustein_external_id"_s).toString();
    requirement.Title = AQuery.value(u"title"_s).toString();
    requirement.Text = AQuery.value(u"text"_s).toString();
    requirement.Level = TextToRequirementLevel(AQuery.value(u"level"_s).toString());
    requirement.ResponsibleRole = AQuery.value(u"responsible_role"_s).toString();
    requirement.Withdrawn = AQuery.value(u"withdrawn"_s).toInt() != 0;
    return requirement;
}

QVector<TRequirement> ReadRequirements(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TRequirement> requirements;
    while (AQuery.next())
        requirements.append(ReadRequirement(AQuery));
    return requirements;
}

} // namespace

TCatalogRepository::TCatalogRepository(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

bool TCatalogRepository::ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                   const QString &ASourceXmlPath)
{
    return ReplaceGrundschutzCatalog(AImportResult, ASourceXmlPath, 0);
}

bool TCatalogRepository::ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                   const QString & /*ASourceXmlPath*/, int AConfirmedRemovals)
{
    if (!AImportResult.Success)
        return false;
    if (const QString problem = CatalogContentProblem(AImportResult); !problem.isEmpty()) {
        FLastError = problem;
        return false;
    }
    QStringList kept;
    QString refusal;
    const bool ok = RunReported(FLastError, [&] {
        TSqlTransaction transaction(FConnection);
        {
            // Counted again under the write lock: the catalog may have changed since the user confirmed.
            TCatalogMerge merge(FConnection, AImportResult);
            refusal = RemovalRefusal(merge, AConfirmedRemovals);
            if (refusal.isEmpty()) {
                merge.Run();
                kept = merge.KeptObsoleteIds();
            }
        }
        // A refusal wrote nothing; ending cleanly keeps an enclosing transaction (the server's) usable.
        transaction.Commit();
    });
    if (ok && !refusal.isEmpty())
        FLastError = refusal;
    else if (ok)
        FKeptObsoleteIds = kept;
    return ok && refusal.isEmpty();
}

TCatalogReplacementPreview
TCatalogRepository::PreviewReplacement(const TGrundschutzImportResult &AImportResult)
{
    const TCatalogMerge merge(FConnection, AImportResult);
    return {merge.StoredBausteinCount(), merge.RemovedBausteinIds()};
}

bool TCatalogRepository::HasGrundschutzCatalog(const QString &ACatalogVersion)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"SELECT COUNT(*) FROM bausteine WHERE standard = :std AND catalog_version = :ver"_s);
    query.bindValue(u":std"_s, GrundschutzStandardText);
    query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    ExecPrepared(query);
    return query.next() && query.value(0).toInt() > 0;
}

QStringList TCatalogRepository::LoadCatalogVersions()
{
    QSqlQuery query = ExecStatement(
        FConnection, u"SELECT DISTINCT catalog_version FROM bausteine ORDER BY catalog_version"_s);
    QStringList versions;
    while (query.next())
        versions.append(query.value(0).toString());
    return versions;
}

QVector<TBaustein> TCatalogRepository::LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion)
{
    QSqlQuery query =
        PrepareStatement(FConnection, u"SELECT id, external_id, title, group_name FROM bausteine WHERE "
                                      "standard = :std AND catalog_version = :ver ORDER BY group_name, "
                                      "external_id"_s);
    query.bindValue(u":std"_s, StandardTypeToText(AStandard));
    query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    ExecPrepared(query);
    QVector<TBaustein> bausteine;
    while (query.next()) {
        TBaustein baustein;
        baustein.Id = query.value(u"id"_s).toInt();
        baustein.Standard = AStandard;
        baustein.ExternalId = query.value(u"external_id"_s).toString();
        baustein.Title = query.value(u"title"_s).toString();
        baustein.GroupName = query.value(u"group_name"_s).toString();
        baustein.CatalogVersion = ACatalogVersion;
        bausteine.append(baustein);
    }
    return bausteine;
}

QVector<TRequirement> TCatalogRepository::LoadRequirements(int ABausteinDbId)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"SELECT id, baustein_id, standard, external_id, baustein_external_id, title, text, level, "
        "responsible_role, withdrawn FROM requirements WHERE baustein_id = :bid ORDER BY external_id"_s);
    query.bindValue(u":bid"_s, ABausteinDbId);
    return ReadRequirements(query);
}

QVector<TRequirement> TCatalogRepository::LoadAllRequirements(TStandardType AStandard,
                                                              const QString &ACatalogVersion)
{
    QSqlQuery query = PrepareStatement(
        FConnection,
        u"SELECT r.id, r.baustein_id, r.standard, r.external_id, r.baustein_external_id, r.title, r.text, "
        "r.level, r.responsible_role, r.withdrawn FROM requirements r JOIN bausteine b ON r.baustein_id = "
        "b.id WHERE r.standard = :std AND b.catalog_version = :ver ORDER BY r.external_id"_s);
    query.bindValue(u":std"_s, StandardTypeToText(AStandard));
    query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    return ReadRequirements(query);
}

QString TCatalogRepository::GetLastError() const
{
    return FLastError;
}

QStringList TCatalogRepository::KeptObsoleteIds() const
{
    return FKeptObsoleteIds;
}
