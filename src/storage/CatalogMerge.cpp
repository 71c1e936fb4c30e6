#include "CatalogMerge.h"

#include "StorageSql.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// U+001F cannot occur in an identifier, so joined keys cannot collide.
QString BausteinKey(const QString &AStandard, const QString &AExternalId)
{
    return AStandard + QChar(0x1F) + AExternalId;
}

QString RequirementKey(int ABausteinId, const QString &AStandard, const QString &AExternalId)
{
    return QString::number(ABausteinId) + QChar(0x1F) + AStandard + QChar(0x1F) + AExternalId;
}

} // namespace

TCatalogMerge::TCatalogMerge(const QSqlDatabase &AConnection)
    : FConnection(AConnection),
      FInsertBaustein(PrepareStatement(
          AConnection, u"INSERT INTO bausteine (standard, external_id, title, group_name, catalog_version) "
                       "VALUES (:std, :ext, :title, :grp, :ver)"_s)),
      FUpdateBaustein(PrepareStatement(
          AConnection, u"UPDATE bausteine SET title = :title, group_name = :grp, catalog_version = :ver "
                       "WHERE id = :id"_s)),
      FInsertRequirement(PrepareStatement(
          AConnection,
          u"INSERT INTO requirements (baustein_id, standard, external_id, baustein_external_id, title, text, "
          "level, responsible_role, withdrawn) VALUES (:bid, :std, :ext, :bext, :title, :txt, :lvl, :role, "
          ":wd)"_s)),
      FUpdateRequirement(PrepareStatement(
          AConnection, u"UPDATE requirements SET baustein_external_id = :bext, title = :title, text = :txt, "
                       "level = :lvl, responsible_role = :role, withdrawn = :wd WHERE id = :id"_s)),
      FNewRowId(PrepareStatement(AConnection, u"SELECT last_insert_rowid()"_s))
{
}

void TCatalogMerge::Run(const TGrundschutzImportResult &AImportResult)
{
    LoadStoredBausteine(AImportResult.CatalogVersion);
    LoadStoredRequirements();
    for (const TBaustein &Baustein : AImportResult.Bausteine)
        WriteBaustein(Baustein, AImportResult.CatalogVersion);
    for (const TRequirement &Requirement : AImportResult.Requirements)
        WriteRequirement(Requirement);
    RemoveObsoleteRows();
    WriteCatalogVersion(AImportResult.CatalogVersion);
}

QStringList TCatalogMerge::KeptObsoleteIds() const
{
    return FKeptObsoleteIds;
}

// Only one catalog is ever stored, so every stored Baustein belongs to the catalog
// being replaced. Older files may hold one identifier under several versions; the
// row of the imported version is the match, else the oldest row.
void TCatalogMerge::LoadStoredBausteine(const QString &ACatalogVersion)
{
    QSqlQuery Query = ExecStatement(
        FConnection, u"SELECT id, standard, external_id, catalog_version FROM bausteine ORDER BY id"_s);
    while (Query.next()) {
        const TStoredRow Row{Query.value(u"id"_s).toInt(), 0, Query.value(u"external_id"_s).toString()};
        const QString Key = BausteinKey(Query.value(u"standard"_s).toString(), Row.ExternalId);
        if (!FBausteinIdByKey.contains(Key) ||
            Query.value(u"catalog_version"_s).toString() == ACatalogVersion)
            FBausteinIdByKey.insert(Key, Row.Id);
        FStoredBausteine.append(Row);
    }
}

void TCatalogMerge::LoadStoredRequirements()
{
    QSqlQuery Query = ExecStatement(
        FConnection, u"SELECT id, baustein_id, standard, external_id FROM requirements ORDER BY id"_s);
    while (Query.next()) {
        const TStoredRow Row{Query.value(u"id"_s).toInt(), Query.value(u"baustein_id"_s).toInt(),
                             Query.value(u"external_id"_s).toString()};
        FRequirementIdByKey.insert(
            RequirementKey(Row.BausteinId, Query.value(u"standard"_s).toString(), Row.ExternalId), Row.Id);
        FStoredRequirements.append(Row);
    }
}

// Every Baustein is stored under the import's version; its own CatalogVersion is not used.
void TCatalogMerge::WriteBaustein(const TBaustein &ABaustein, const QString &ACatalogVersion)
{
    const QString Standard = StandardTypeToText(ABaustein.Standard);
    const QString Key = BausteinKey(Standard, ABaustein.ExternalId);
    int Id = FBausteinIdByKey.value(Key);
    if (Id > 0) {
        FUpdateBaustein.bindValue(u":title"_s, TextParam(ABaustein.Title));
        FUpdateBaustein.bindValue(u":grp"_s, TextParam(ABaustein.GroupName));
        FUpdateBaustein.bindValue(u":ver"_s, TextParam(ACatalogVersion));
        FUpdateBaustein.bindValue(u":id"_s, Id);
        ExecPrepared(FUpdateBaustein);
    } else {
        FInsertBaustein.bindValue(u":std"_s, Standard);
        FInsertBaustein.bindValue(u":ext"_s, TextParam(ABaustein.ExternalId));
        FInsertBaustein.bindValue(u":title"_s, TextParam(ABaustein.Title));
        FInsertBaustein.bindValue(u":grp"_s, TextParam(ABaustein.GroupName));
        FInsertBaustein.bindValue(u":ver"_s, TextParam(ACatalogVersion));
        ExecPrepared(FInsertBaustein);
        Id = ReadNewRowId();
        FBausteinIdByKey.insert(Key, Id);
    }
    FImportedBausteinIds.insert(ABaustein.ExternalId, Id);
    FCurrentBausteinIds.insert(Id);
}

// A requirement whose Baustein is not part of the import is left out.
void TCatalogMerge::WriteRequirement(const TRequirement &ARequirement)
{
    const int BausteinId = FImportedBausteinIds.value(ARequirement.BausteinExternalId);
    if (BausteinId <= 0)
        return;
    const QString Standard = StandardTypeToText(ARequirement.Standard);
    const QString Key = RequirementKey(BausteinId, Standard, ARequirement.ExternalId);
    int Id = FRequirementIdByKey.value(Key);
    QSqlQuery &Statement = Id > 0 ? FUpdateRequirement : FInsertRequirement;
    if (Id > 0) {
        Statement.bindValue(u":id"_s, Id);
    } else {
        Statement.bindValue(u":bid"_s, BausteinId);
        Statement.bindValue(u":std"_s, Standard);
        Statement.bindValue(u":ext"_s, TextParam(ARequirement.ExternalId));
    }
    Statement.bindValue(u":bext"_s, TextParam(ARequirement.BausteinExternalId));
    Statement.bindValue(u":title"_s, TextParam(ARequirement.Title));
    Statement.bindValue(u":txt"_s, TextParam(ARequirement.Text));
    Statement.bindValue(u":lvl"_s, RequirementLevelToText(ARequirement.Level));
    Statement.bindValue(u":role"_s, TextParam(ARequirement.ResponsibleRole));
    Statement.bindValue(u":wd"_s, FlagParam(ARequirement.Withdrawn));
    ExecPrepared(Statement);
    if (Id <= 0) {
        Id = ReadNewRowId();
        FRequirementIdByKey.insert(Key, Id);
    }
    FCurrentRequirementIds.insert(Id);
}

// Requirements go first: an obsolete Baustein may be deleted only when none of its
// requirements had to be kept, since deleting it would cascade to them.
void TCatalogMerge::RemoveObsoleteRows()
{
    const QSet<int> UsedRequirements = ReferencedIds(
        u"SELECT requirement_id FROM requirement_assessments UNION SELECT requirement_id FROM measures"_s);
    const QSet<int> UsedBausteine = ReferencedIds(
        u"SELECT baustein_id FROM baustein_applicability UNION SELECT baustein_id FROM baustein_deviations"_s);
    QSqlQuery DeleteRequirement = PrepareStatement(FConnection, u"DELETE FROM requirements WHERE id = :id"_s);
    QSqlQuery DeleteBaustein = PrepareStatement(FConnection, u"DELETE FROM bausteine WHERE id = :id"_s);
    QSet<int> BausteineWithKeptRequirements;
    for (const TStoredRow &Row : std::as_const(FStoredRequirements)) {
        if (FCurrentRequirementIds.contains(Row.Id))
            continue;
        if (UsedRequirements.contains(Row.Id)) {
            FKeptObsoleteIds << Row.ExternalId;
            BausteineWithKeptRequirements.insert(Row.BausteinId);
            continue;
        }
        DeleteRequirement.bindValue(u":id"_s, Row.Id);
        ExecPrepared(DeleteRequirement);
    }
    for (const TStoredRow &Row : std::as_const(FStoredBausteine)) {
        if (FCurrentBausteinIds.contains(Row.Id))
            continue;
        if (UsedBausteine.contains(Row.Id) || BausteineWithKeptRequirements.contains(Row.Id)) {
            FKeptObsoleteIds << Row.ExternalId;
            continue;
        }
        DeleteBaustein.bindValue(u":id"_s, Row.Id);
        ExecPrepared(DeleteBaustein);
    }
    FKeptObsoleteIds.sort();
}

void TCatalogMerge::WriteCatalogVersion(const QString &ACatalogVersion)
{
    QSqlQuery Query =
        PrepareStatement(FConnection, u"INSERT INTO catalog_meta (key, value) VALUES (:k, :v) ON "
                                      "CONFLICT(key) DO UPDATE SET value = excluded.value"_s);
    Query.bindValue(u":k"_s, u"grundschutz_version"_s);
    Query.bindValue(u":v"_s, TextParam(ACatalogVersion));
    ExecPrepared(Query);
}

QSet<int> TCatalogMerge::ReferencedIds(const QString &ASql)
{
    QSet<int> Ids;
    QSqlQuery Query = ExecStatement(FConnection, ASql);
    while (Query.next())
        Ids.insert(Query.value(0).toInt());
    return Ids;
}

int TCatalogMerge::ReadNewRowId()
{
    ExecPrepared(FNewRowId);
    const int Id = FNewRowId.next() ? FNewRowId.value(0).toInt() : 0;
    FNewRowId.finish();
    return Id;
}
