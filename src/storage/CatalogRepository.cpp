#include "CatalogRepository.h"

#include "CatalogMerge.h"
#include "SqlTransaction.h"
#include "StorageSql.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString GrundschutzStandardText = u"IT-Grundschutz"_s;

TRequirement ReadRequirement(const QSqlQuery &AQuery)
{
    TRequirement Requirement;
    Requirement.Id = AQuery.value(u"id"_s).toInt();
    Requirement.BausteinDbId = AQuery.value(u"baustein_id"_s).toInt();
    Requirement.Standard = TextToStandardType(AQuery.value(u"standard"_s).toString());
    Requirement.ExternalId = AQuery.value(u"external_id"_s).toString();
    Requirement.BausteinExternalId = AQuery.value(u"baustein_external_id"_s).toString();
    Requirement.Title = AQuery.value(u"title"_s).toString();
    Requirement.Text = AQuery.value(u"text"_s).toString();
    Requirement.Level = TextToRequirementLevel(AQuery.value(u"level"_s).toString());
    Requirement.ResponsibleRole = AQuery.value(u"responsible_role"_s).toString();
    Requirement.Withdrawn = AQuery.value(u"withdrawn"_s).toInt() != 0;
    return Requirement;
}

QVector<TRequirement> ReadRequirements(QSqlQuery &AQuery)
{
    ExecPrepared(AQuery);
    QVector<TRequirement> Requirements;
    while (AQuery.next())
        Requirements.append(ReadRequirement(AQuery));
    return Requirements;
}

} // namespace

TCatalogRepository::TCatalogRepository(const QSqlDatabase &AConnection) : FConnection(AConnection) {}

bool TCatalogRepository::ReplaceGrundschutzCatalog(const TGrundschutzImportResult &AImportResult,
                                                   const QString & /*ASourceXmlPath*/)
{
    if (!AImportResult.Success)
        return false;
    QStringList Kept;
    const bool Ok = RunReported(FLastError, [&] {
        TSqlTransaction Transaction(FConnection);
        {
            TCatalogMerge Merge(FConnection);
            Merge.Run(AImportResult);
            Kept = Merge.KeptObsoleteIds();
        }
        Transaction.Commit();
    });
    if (Ok)
        FKeptObsoleteIds = Kept;
    return Ok;
}

bool TCatalogRepository::HasGrundschutzCatalog(const QString &ACatalogVersion)
{
    QSqlQuery Query = PrepareStatement(
        FConnection, u"SELECT COUNT(*) FROM bausteine WHERE standard = :std AND catalog_version = :ver"_s);
    Query.bindValue(u":std"_s, GrundschutzStandardText);
    Query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    ExecPrepared(Query);
    return Query.next() && Query.value(0).toInt() > 0;
}

QVector<TBaustein> TCatalogRepository::LoadBausteine(TStandardType AStandard, const QString &ACatalogVersion)
{
    QSqlQuery Query =
        PrepareStatement(FConnection, u"SELECT id, external_id, title, group_name FROM bausteine WHERE "
                                      "standard = :std AND catalog_version = :ver ORDER BY group_name, "
                                      "external_id"_s);
    Query.bindValue(u":std"_s, StandardTypeToText(AStandard));
    Query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    ExecPrepared(Query);
    QVector<TBaustein> Bausteine;
    while (Query.next()) {
        TBaustein Baustein;
        Baustein.Id = Query.value(u"id"_s).toInt();
        Baustein.Standard = AStandard;
        Baustein.ExternalId = Query.value(u"external_id"_s).toString();
        Baustein.Title = Query.value(u"title"_s).toString();
        Baustein.GroupName = Query.value(u"group_name"_s).toString();
        Baustein.CatalogVersion = ACatalogVersion;
        Bausteine.append(Baustein);
    }
    return Bausteine;
}

QVector<TRequirement> TCatalogRepository::LoadRequirements(int ABausteinDbId)
{
    QSqlQuery Query = PrepareStatement(
        FConnection,
        u"SELECT id, baustein_id, standard, external_id, baustein_external_id, title, text, level, "
        "responsible_role, withdrawn FROM requirements WHERE baustein_id = :bid ORDER BY external_id"_s);
    Query.bindValue(u":bid"_s, ABausteinDbId);
    return ReadRequirements(Query);
}

QVector<TRequirement> TCatalogRepository::LoadAllRequirements(TStandardType AStandard,
                                                              const QString &ACatalogVersion)
{
    QSqlQuery Query = PrepareStatement(
        FConnection,
        u"SELECT r.id, r.baustein_id, r.standard, r.external_id, r.baustein_external_id, r.title, r.text, "
        "r.level, r.responsible_role, r.withdrawn FROM requirements r JOIN bausteine b ON r.baustein_id = "
        "b.id WHERE r.standard = :std AND b.catalog_version = :ver ORDER BY r.external_id"_s);
    Query.bindValue(u":std"_s, StandardTypeToText(AStandard));
    Query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    return ReadRequirements(Query);
}

QString TCatalogRepository::GetLastError() const
{
    return FLastError;
}

QStringList TCatalogRepository::KeptObsoleteIds() const
{
    return FKeptObsoleteIds;
}
