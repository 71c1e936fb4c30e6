/*
 * Merges an imported Grundschutz catalog into the stored bausteine and requirements of the
 * import's catalog version. The constructor does the read-only part. It loads the stored rows of
 * that version into key maps, matches the import against them, and plans which unmatched rows are
 * deleted and which are kept because other tables refer to them. Run then writes: it upserts
 * Bausteine, then requirements, deletes the planned rows and records the version in catalog_meta.
 * StoredBausteinCount, RemovedBausteinIds and KeptObsoleteIds report the plan, so they can be read
 * before Run.
 */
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
    // The key holds the stored Baustein's id, so requirements with the same external id under two
    // Bausteine stay apart.
    return QString::number(ABausteinId) + QChar(0x1F) + AStandard + QChar(0x1F) + AExternalId;
}

} // namespace

TCatalogMerge::TCatalogMerge(const QSqlDatabase &AConnection, const TGrundschutzImportResult &AImportResult)
    : FConnection(AConnection), FImport(AImportResult)
{
    // The order is required: MatchImport reads both key maps, and PlanObsoleteRows reads the
    // matched sets that MatchImport fills.
    LoadStoredBausteine(AImportResult.CatalogVersion);
    LoadStoredRequirements(AImportResult.CatalogVersion);
    MatchImport();
    PlanObsoleteRows();
}

int TCatalogMerge::StoredBausteinCount() const
{
    // Counts the rows loaded at construction; Baustein inserts in Run do not add to
    // FStoredBausteine.
    return int(FStoredBausteine.size());
}

QStringList TCatalogMerge::RemovedBausteinIds() const
{
    // External ids of the Bausteine planned for deletion, in ascending stored id.
    QStringList ids;
    for (const TStoredRow &row : FDeletedBausteine)
        ids << row.ExternalId;
    return ids;
}

void TCatalogMerge::Run()
{
    // Bausteine are written first because WriteRequirement looks up its Baustein's id in
    // FImportedBausteinIds, which WriteBaustein fills. Deletes come last and only touch unmatched
    // rows.
    PrepareWrites();
    for (const TBaustein &baustein : FImport.Bausteine)
        WriteBaustein(baustein);
    for (const TRequirement &requirement : FImport.Requirements)
        WriteRequirement(requirement);
    DeleteObsoleteRows();
    WriteCatalogVersion();
}

QStringList TCatalogMerge::KeptObsoleteIds() const
{
    // Holds requirement and Baustein external ids together, sorted as strings.
    return FKeptObsoleteIds;
}

// Catalog versions live side by side: only the rows of the imported version are
// matched, updated or removed; every other version stays as it is.
void TCatalogMerge::LoadStoredBausteine(const QString &ACatalogVersion)
{
    QSqlQuery query = PrepareStatement(FConnection, u"SELECT id, standard, external_id FROM bausteine WHERE "
                                                    "catalog_version = :ver ORDER BY id"_s);
    query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    ExecPrepared(query);
    while (query.next()) {
        // A Baustein row has no parent, so BausteinId is 0.
        const TStoredRow row{query.value(u"id"_s).toInt(), 0, query.value(u"external_id"_s).toString()};
        // With two stored rows under one key, the later one (higher id) replaces the earlier in
        // the map. The earlier one can then never be matched and is planned like any obsolete row.
        FBausteinIdByKey.insert(BausteinKey(query.value(u"standard"_s).toString(), row.ExternalId), row.Id);
        FStoredBausteine.append(row);
    }
}

void TCatalogMerge::LoadStoredRequirements(const QString &ACatalogVersion)
{
    QSqlQuery query = PrepareStatement(
        FConnection, u"SELECT r.id, r.baustein_id, r.standard, r.external_id FROM requirements r JOIN "
                     "bausteine b ON r.baustein_id = b.id WHERE b.catalog_version = :ver ORDER BY r.id"_s);
    query.bindValue(u":ver"_s, TextParam(ACatalogVersion));
    ExecPrepared(query);
    while (query.next()) {
        const TStoredRow row{query.value(u"id"_s).toInt(), query.value(u"baustein_id"_s).toInt(),
                             query.value(u"external_id"_s).toString()};
        FRequirementIdByKey.insert(
            RequirementKey(row.BausteinId, query.value(u"standard"_s).toString(), row.ExternalId), row.Id);
        FStoredRequirements.append(row);
    }
}

// The stored rows the writes below will update, found the way they find them: a
// requirement through the row of its Baustein in the import.
void TCatalogMerge::MatchImport()
{
    QHash<QString, int> storedIdByBausteinId;
    for (const TBaustein &baustein : FImport.Bausteine) {
        const int id =
            FBausteinIdByKey.value(BausteinKey(StandardTypeToText(baustein.Standard), baustein.ExternalId));
        if (id > 0)
            FMatchedBausteinIds.insert(id);
        // The id is stored even when it is 0. The requirements of a new Baustein then find no
        // stored Baustein and stay unmatched. The map is keyed by external id only, so of two
        // import Bausteine sharing one, the later wins.
        storedIdByBausteinId.insert(baustein.ExternalId, id);
    }
    for (const TRequirement &requirement : FImport.Requirements) {
        // value() yields 0 for an external id no import Baustein carries.
        const int bausteinId = storedIdByBausteinId.value(requirement.BausteinExternalId);
        const int id =
            bausteinId > 0
                ? FRequirementIdByKey.value(RequirementKey(
                      bausteinId, StandardTypeToText(requirement.Standard), requirement.ExternalId))
                : 0;
        if (id > 0)
            FMatchedRequirementIds.insert(id);
    }
}

// Requirements go first: an obsolete Baustein may be deleted only when none of its
// requirements had to be kept, since deleting it would cascade to them.
void TCatalogMerge::PlanObsoleteRows()
{
    // These sets cover whole tables, not just this version. A row counts as used as soon as any
    // assessment, measure, applicability or deviation names it.
    const QSet<int> usedRequirements = ReferencedIds(
        u"SELECT requirement_id FROM requirement_assessments UNION SELECT requirement_id FROM measures"_s);
    const QSet<int> usedBausteine = ReferencedIds(
        u"SELECT baustein_id FROM baustein_applicability UNION SELECT baustein_id FROM baustein_deviations"_s);
    QSet<int> bausteineWithKeptRequirements;
    // For example, stored requirement 7 under Baustein 3 is unmatched and has an assessment. It is
    // kept, and Baustein 3 is then kept too, even if nothing refers to Baustein 3 itself.
    for (const TStoredRow &row : std::as_const(FStoredRequirements)) {
        if (FMatchedRequirementIds.contains(row.Id))
            continue;
        if (usedRequirements.contains(row.Id)) {
            FKeptObsoleteIds << row.ExternalId;
            bausteineWithKeptRequirements.insert(row.BausteinId);
        } else {
            // Requirements need only their id to be deleted; Bausteine keep the whole row so
            // RemovedBausteinIds can report external ids.
            FDeletedRequirementIds << row.Id;
        }
    }
    for (const TStoredRow &row : std::as_const(FStoredBausteine)) {
        if (FMatchedBausteinIds.contains(row.Id))
            continue;
        // An unmatched Baustein finds no requirement through MatchImport, so each of its
        // requirements is either deleted above or keeps it here. Deleting it thus never cascades
        // to a requirement that had to stay.
        if (usedBausteine.contains(row.Id) || bausteineWithKeptRequirements.contains(row.Id))
            FKeptObsoleteIds << row.ExternalId;
        else
            FDeletedBausteine << row;
    }
    FKeptObsoleteIds.sort();
}

void TCatalogMerge::PrepareWrites()
{
    // RETURNING id lets ExecInsert hand back the new row's id, which the key maps then record.
    FInsertBaustein = PrepareStatement(
        FConnection, u"INSERT INTO bausteine (standard, external_id, title, group_name, "
                     "catalog_version) VALUES (:std, :ext, :title, :grp, :ver) RETURNING id"_s);
    // The key columns standard and external_id are never updated, only the descriptive fields.
    FUpdateBaustein = PrepareStatement(
        FConnection,
        u"UPDATE bausteine SET title = :title, group_name = :grp, catalog_version = :ver WHERE id = :id"_s);
    FInsertRequirement = PrepareStatement(
        FConnection,
        u"INSERT INTO requirements (baustein_id, standard, external_id, baustein_external_id, title, text, "
        "level, responsible_role, withdrawn) VALUES (:bid, :std, :ext, :bext, :title, :txt, :lvl, :role, "
        ":wd) RETURNING id"_s);
    FUpdateRequirement = PrepareStatement(
        FConnection, u"UPDATE requirements SET baustein_external_id = :bext, title = :title, text = :txt, "
                     "level = :lvl, responsible_role = :role, withdrawn = :wd WHERE id = :id"_s);
}

// Every Baustein is stored under the import's version; its own CatalogVersion is not used.
void TCatalogMerge::WriteBaustein(const TBaustein &ABaustein)
{
    const QString standard = StandardTypeToText(ABaustein.Standard);
    const QString key = BausteinKey(standard, ABaustein.ExternalId);
    // A missing key reads as 0, which selects the insert branch.
    int id = FBausteinIdByKey.value(key);
    if (id > 0) {
        FUpdateBaustein.bindValue(u":title"_s, TextParam(ABaustein.Title));
        FUpdateBaustein.bindValue(u":grp"_s, TextParam(ABaustein.GroupName));
        FUpdateBaustein.bindValue(u":ver"_s, TextParam(FImport.CatalogVersion));
        FUpdateBaustein.bindValue(u":id"_s, id);
        ExecPrepared(FUpdateBaustein);
    } else {
        FInsertBaustein.bindValue(u":std"_s, standard);
        FInsertBaustein.bindValue(u":ext"_s, TextParam(ABaustein.ExternalId));
        FInsertBaustein.bindValue(u":title"_s, TextParam(ABaustein.Title));
        FInsertBaustein.bindValue(u":grp"_s, TextParam(ABaustein.GroupName));
        FInsertBaustein.bindValue(u":ver"_s, TextParam(FImport.CatalogVersion));
        id = ExecInsert(FInsertBaustein);
        // Recording the new id makes a later import Baustein with the same key update this row
        // instead of inserting a second one.
        FBausteinIdByKey.insert(key, id);
    }
    // Keyed by external id only; a requirement reaches its Baustein through BausteinExternalId.
    FImportedBausteinIds.insert(ABaustein.ExternalId, id);
}

// A requirement whose Baustein is not part of the import is left out.
void TCatalogMerge::WriteRequirement(const TRequirement &ARequirement)
{
    const int bausteinId = FImportedBausteinIds.value(ARequirement.BausteinExternalId);
    if (bausteinId <= 0)
        return;
    const QString standard = StandardTypeToText(ARequirement.Standard);
    const QString key = RequirementKey(bausteinId, standard, ARequirement.ExternalId);
    const int id = FRequirementIdByKey.value(key);
    // The update statement has no :bid, :std or :ext placeholders, so these are bound only for an
    // insert.
    QSqlQuery &statement = id > 0 ? FUpdateRequirement : FInsertRequirement;
    if (id > 0) {
        statement.bindValue(u":id"_s, id);
    } else {
        statement.bindValue(u":bid"_s, bausteinId);
        statement.bindValue(u":std"_s, standard);
        statement.bindValue(u":ext"_s, TextParam(ARequirement.ExternalId));
    }
    statement.bindValue(u":bext"_s, TextParam(ARequirement.BausteinExternalId));
    statement.bindValue(u":title"_s, TextParam(ARequirement.Title));
    statement.bindValue(u":txt"_s, TextParam(ARequirement.Text));
    statement.bindValue(u":lvl"_s, RequirementLevelToText(ARequirement.Level));
    statement.bindValue(u":role"_s, TextParam(ARequirement.ResponsibleRole));
    statement.bindValue(u":wd"_s, FlagParam(ARequirement.Withdrawn));
    if (id > 0)
        ExecPrepared(statement);
    else
        FRequirementIdByKey.insert(key, ExecInsert(statement));
}

void TCatalogMerge::DeleteObsoleteRows()
{
    // Requirements are deleted before Bausteine. A planned Baustein has no requirement left by
    // then, since each was either deleted here or prevented its deletion.
    QSqlQuery deleteRequirement = PrepareStatement(FConnection, u"DELETE FROM requirements WHERE id = :id"_s);
    for (const int id : std::as_const(FDeletedRequirementIds)) {
        deleteRequirement.bindValue(u":id"_s, id);
        ExecPrepared(deleteRequirement);
    }
    QSqlQuery deleteBaustein = PrepareStatement(FConnection, u"DELETE FROM bausteine WHERE id = :id"_s);
    for (const TStoredRow &row : std::as_const(FDeletedBausteine)) {
        deleteBaustein.bindValue(u":id"_s, row.Id);
        ExecPrepared(deleteBaustein);
    }
}

void TCatalogMerge::WriteCatalogVersion()
{
    // catalog_meta holds one row per key, so this keeps only the last imported version.
    QSqlQuery query =
        PrepareStatement(FConnection, u"INSERT INTO catalog_meta (key, value) VALUES (:k, :v) ON "
                                      "CONFLICT(key) DO UPDATE SET value = excluded.value"_s);
    query.bindValue(u":k"_s, u"grundschutz_version"_s);
    query.bindValue(u":v"_s, TextParam(FImport.CatalogVersion));
    ExecPrepared(query);
}

QSet<int> TCatalogMerge::ReferencedIds(const QString &ASql)
{
    QSet<int> ids;
    QSqlQuery query = ExecStatement(FConnection, ASql);
    // Only the first column of each row is read.
    while (query.next())
        ids.insert(query.value(0).toInt());
    return ids;
}
