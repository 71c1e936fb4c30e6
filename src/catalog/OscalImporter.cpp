#include "OscalImporter.h"

#include "CatalogVersions.h"
#include "DomainTexts.h"
#include "FailureReasons.h"
#include "OscalCatalogWalker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// The largest of the BSI's files has 4 MB; a document far beyond that is no catalog. The
// same holds for a profile and the files it imports together.
constexpr qint64 MaxDocumentBytes = 64LL * 1024 * 1024;
// Enough to tell which identifiers a refusal means, short enough for a message box.
constexpr int NamedIdsInRefusal = 10;
constexpr int TitleCharsInRefusal = 80;

// QJsonDocument keeps every value as an entry of its own and every object and array as a
// container of a few hundred bytes, and takes seconds for a few million of them. The BSI's
// Kernel catalog has 15,000 containers (TImportBudget::MaxElements) among 48,000 values; a
// file with many more is refused before it is parsed.
constexpr qint64 MaxJsonValues = 1000000;

void RefuseOversized(qint64 ASize, const QString &APath)
{
    if (ASize > MaxDocumentBytes)
        throw TOscalImportFailure{u"Die Datei ist zu groß für einen Katalog: "_s + APath};
}

// Counts objects and arrays, and values as the commas and containers that begin them,
// outside strings.
void RefuseTooManyValues(const QByteArray &AContent, const QString &APath)
{
    qint64 containers = 0;
    qint64 values = 0;
    bool inString = false;
    bool escaped = false;
    for (const char character : AContent) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (character == '\\')
                escaped = true;
            else if (character == '"')
                inString = false;
        } else if (character == '"') {
            inString = true;
        } else if (character == '{' || character == '[') {
            ++containers;
            ++values;
        } else if (character == ',') {
            ++values;
        }
    }
    if (containers > TImportBudget::MaxElements || values > MaxJsonValues)
        throw TOscalImportFailure{
            u"Die Datei %1 enthält mehr als %2 JSON-Objekte und -Listen oder mehr als %3 Werte; so viele hat "
            u"kein Katalog."_s.arg(APath, QString::number(TImportBudget::MaxElements),
                                   QString::number(MaxJsonValues))};
}

QJsonObject ParseDocument(QByteArray AContent, const QString &APath)
{
    RefuseOversized(AContent.size(), APath);
    RefuseTooManyValues(AContent, APath);
    // Editors on Windows like to start a UTF-8 file with a byte-order mark; JSON has none.
    if (AContent.startsWith("\xEF\xBB\xBF"))
        AContent.remove(0, 3);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(AContent, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw TOscalImportFailure{u"Die Datei %1 ist kein gültiges JSON (%2 bei Zeichen %3)."_s.arg(
            APath, GermanFailureReason(parseError.errorString()), QString::number(parseError.offset))};
    if (!document.isObject())
        throw TOscalImportFailure{u"Die Datei ist weder ein OSCAL-Katalog noch ein OSCAL-Profil: "_s + APath};
    return document.object();
}

QByteArray ReadContent(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        throw TOscalImportFailure{u"Datei konnte nicht geöffnet werden: "_s + APath};
    RefuseOversized(file.size(), APath);
    return file.readAll();
}

QJsonObject Metadata(const QJsonObject &ADocument)
{
    return ADocument.value(u"metadata").toObject();
}

QString Title(const QJsonObject &ADocument)
{
    return TrimControl(Metadata(ADocument).value(u"title").toString());
}

// The day of the document's version stamp, else of its last change or publication.
QDate DocumentDate(const QJsonObject &ADocument, const QString &APath)
{
    const QJsonObject metadata = Metadata(ADocument);
    for (const QStringView key : {u"version", u"last-modified", u"published"}) {
        const QDate date = QDate::fromString(metadata.value(key).toString().left(10), u"yyyy-MM-dd"_s);
        if (date.isValid())
            return date;
    }
    throw TOscalImportFailure{u"Das OSCAL-Dokument nennt kein Datum: "_s + APath};
}

TStandardType StandardOfCatalog(const QJsonObject &ACatalog)
{
    return Title(ACatalog).contains(u"27001"_s) ? stISO27001 : stITGrundschutz;
}

void ImportCatalog(const QJsonObject &ACatalog, const QString &APath, TImportBudget &ABudget,
                   TGrundschutzImportResult &AResult)
{
    AResult.CatalogVersion = OscalDocumentVersion(Title(ACatalog), DocumentDate(ACatalog, APath));
    TOscalCatalogWalker(ACatalog, StandardOfCatalog(ACatalog), {}, ABudget).Walk(TOscalSelection(), AResult);
}

// One catalog file of a profile with what its imports select from it.
struct TCatalogImport
{
    QString Path;
    TOscalSelection Selection;
};

// One profile and the files its imports refer to.
class TProfileResolver
{
  public:
    TProfileResolver(const QJsonObject &AProfile, const QString &APath, const TOscalReferenceFiles &AFiles)
        : FProfile(AProfile), FFolder(QFileInfo(APath).absoluteDir()), FFiles(AFiles),
          FResourceLinks(ResourceLinks(AProfile))
    {
    }

    void Import(TImportBudget &ABudget, TGrundschutzImportResult &AResult)
    {
        const QHash<QString, QString> values = ParameterValues();
        for (const TCatalogImport &import : CatalogImports(AResult)) {
            RefuseWhenCancelled(ABudget);
            const QByteArray content = ReadContent(import.Path);
            if (ABudget.InputBytes() + content.size() > MaxDocumentBytes)
                throw TOscalImportFailure{
                    u"Die vom Profil verwiesenen Dateien sind zusammen zu groß für einen Katalog: "_s +
                    QFileInfo(import.Path).fileName()};
            ABudget.AddInput(content.size());
            const QJsonObject catalog = ParseDocument(content, import.Path).value(u"catalog").toObject();
            if (catalog.isEmpty())
                throw TOscalImportFailure{u"Die vom Profil verwiesene Datei ist kein OSCAL-Katalog: "_s +
                                          import.Path};
            TOscalCatalogWalker walker(catalog, StandardOfCatalog(catalog), values, ABudget);
            walker.Walk(import.Selection, AResult);
            const QStringList missing = walker.MissingIds(import.Selection);
            if (!missing.isEmpty())
                throw TOscalImportFailure{
                    u"Das Profil verlangt Anforderungen, die der Katalog %1 nicht enthält: %2"_s.arg(
                        QFileInfo(import.Path).fileName(), missing.join(u", "_s))};
        }
    }

    QList<TOscalImporter::TReference> References() const
    {
        QList<TOscalImporter::TReference> references;
        for (const QJsonValue &entry : FProfile.value(u"imports").toArray()) {
            try {
                const QString reference = ReferencedPath(entry.toObject().value(u"href").toString());
                references.append({QFileInfo(reference).fileName(), FoundFile(reference).Path});
            } catch (const TOscalImportFailure &) {
                // A source without a file names nothing that could be sent along.
            }
        }
        return references;
    }

  private:
    // The file found for a reference; a stand-in read in place of the missing one is named.
    struct TFoundFile
    {
        QString Path;
        QString StandIn;
    };

    // "#uuid" of a back-matter resource -> the path its first link gives.
    static QHash<QString, QString> ResourceLinks(const QJsonObject &AProfile)
    {
        QHash<QString, QString> links;
        const QJsonArray resources = AProfile.value(u"back-matter").toObject().value(u"resources").toArray();
        for (const QJsonValue &entry : resources) {
            const QJsonObject resource = entry.toObject();
            const QJsonArray rlinks = resource.value(u"rlinks").toArray();
            const QString uuid = u'#' + resource.value(u"uuid").toString();
            if (!rlinks.isEmpty() && !links.contains(uuid))
                links.insert(uuid, rlinks.first().toObject().value(u"href").toString());
        }
        return links;
    }

    // The files the imports read, each once, in the order of their first import.
    QList<TCatalogImport> CatalogImports(TGrundschutzImportResult &AResult) const
    {
        const QJsonArray imports = FProfile.value(u"imports").toArray();
        if (imports.size() > TOscalImporter::MaxProfileImports)
            throw TOscalImportFailure{u"Das Profil hat %1 Importe; mehr als %2 werden nicht gelesen."_s.arg(
                QString::number(imports.size()), QString::number(TOscalImporter::MaxProfileImports))};
        QList<TCatalogImport> catalogs;
        QHash<QString, qsizetype> indexOfFile;
        for (const QJsonValue &entry : imports) {
            const QJsonObject import = entry.toObject();
            const QString path = ImportedFile(ReferencedPath(import.value(u"href").toString()), AResult);
            const TOscalSelection selection = Selection(import, path);
            const QString file = QFileInfo(path).canonicalFilePath();
            const auto known = indexOfFile.constFind(file);
            if (known != indexOfFile.cend()) {
                catalogs[known.value()].Selection.Add(selection);
                continue;
            }
            indexOfFile.insert(file, catalogs.size());
            catalogs.append({path, selection});
        }
        return catalogs;
    }

    // "set-parameters" of the profile's modifications; several values read as one list.
    QHash<QString, QString> ParameterValues() const
    {
        QHash<QString, QString> values;
        const QJsonArray settings = FProfile.value(u"modify").toObject().value(u"set-parameters").toArray();
        for (const QJsonValue &entry : settings) {
            const QJsonObject setting = entry.toObject();
            QStringList texts;
            for (const QJsonValue &value : setting.value(u"values").toArray())
                texts.append(value.toString());
            if (!texts.isEmpty())
                values.insert(setting.value(u"param-id").toString(), texts.join(u", "_s));
        }
        return values;
    }

    // "#uuid" names a back-matter resource whose first link gives the path.
    QString ReferencedPath(const QString &AHref) const
    {
        if (!AHref.startsWith(u'#'))
            return AHref;
        const auto link = FResourceLinks.constFind(AHref);
        if (link == FResourceLinks.cend())
            throw TOscalImportFailure{u"Das Profil verweist auf eine Quelle ohne Datei: "_s + AHref};
        return link.value();
    }

    // The referenced file itself, else the stand-in for its name; an empty path when
    // neither is there.
    TFoundFile FoundFile(const QString &AReference) const
    {
        const QString name = QFileInfo(AReference).fileName();
        const QString path = FileNamed(AReference, name);
        if (!path.isEmpty())
            return {path, QString()};
        const QString standIn = FFiles.StandIns.value(name);
        if (standIn.isEmpty())
            return {};
        const QString standInPath = FileNamed(AReference, standIn);
        return {standInPath, standInPath.isEmpty() ? QString() : QFileInfo(standIn).fileName()};
    }

    // The file given for AName, else the one of that name in the folder AReference points
    // into when files beside the profile count; empty when there is none.
    QString FileNamed(const QString &AReference, const QString &AName) const
    {
        const QString given = FFiles.Given.value(AName);
        if (!given.isEmpty())
            return QFileInfo(given).isAbsolute() && QFileInfo(given).isFile() ? given : QString();
        if (!FFiles.BesideProfile)
            return {};
        const QDir folder = QFileInfo(FFolder.absoluteFilePath(AReference)).absoluteDir();
        const QString path = QDir::cleanPath(folder.absoluteFilePath(AName));
        return QFileInfo(path).isFile() ? path : QString();
    }

    QString ImportedFile(const QString &AReference, TGrundschutzImportResult &AResult) const
    {
        const TFoundFile found = FoundFile(AReference);
        const QString name = QFileInfo(AReference).fileName();
        if (!found.StandIn.isEmpty()) {
            const QString note =
                u"Die vom Profil verwiesene Datei %1 fehlt; an ihrer Stelle wurde %2 gelesen."_s.arg(
                    name, found.StandIn);
            if (!AResult.Notes.contains(note))
                AResult.Notes.append(note);
        }
        if (!found.Path.isEmpty())
            return found.Path;
        if (!FFiles.BesideProfile)
            throw TOscalImportFailure{
                u"Die vom Profil verwiesene Datei fehlt: %1 (nicht mitgesendet)"_s.arg(name)};
        throw TOscalImportFailure{u"Die vom Profil verwiesene Datei fehlt: %1 (erwartet unter %2)"_s.arg(
            name, QDir::cleanPath(FFolder.absoluteFilePath(AReference)))};
    }

    static TOscalSelection Selection(const QJsonObject &AImport, const QString &APath)
    {
        TOscalSelection selection;
        if (AImport.contains(u"include-all"))
            return selection;
        if (!AImport.contains(u"include-controls"))
            throw TOscalImportFailure{u"Das Profil wählt aus %1 nichts aus (weder include-all noch "
                                      u"include-controls)."_s.arg(QFileInfo(APath).fileName())};
        selection.All = false;
        for (const QJsonValue &entry : AImport.value(u"include-controls").toArray()) {
            const QJsonObject choice = entry.toObject();
            const bool withChildren = choice.value(u"with-child-controls").toString() == u"yes";
            for (const QJsonValue &id : choice.value(u"with-ids").toArray()) {
                selection.Ids.insert(id.toString());
                if (withChildren)
                    selection.WithChildControls.insert(id.toString());
            }
        }
        return selection;
    }

    QJsonObject FProfile;
    QDir FFolder;
    TOscalReferenceFiles FFiles;
    QHash<QString, QString> FResourceLinks;
};

QString ProfileVersion(const QJsonObject &AProfile, const QString &APath)
{
    const QString title = Title(AProfile);
    const QDate date = DocumentDate(AProfile, APath);
    return title.contains(u"Grundschutz++"_s) ? GrundschutzPlusPlusVersion(date)
                                              : OscalDocumentVersion(title, date);
}

// The first few of AIds, for a message.
QString NamedIds(const QStringList &AIds)
{
    QString named = AIds.mid(0, NamedIdsInRefusal).join(u", "_s);
    if (AIds.size() > NamedIdsInRefusal)
        named += u", …"_s;
    return named;
}

QString Excerpt(const QString &ATitle)
{
    return ATitle.size() > TitleCharsInRefusal ? ATitle.left(TitleCharsInRefusal) + u'…' : ATitle;
}

// The store and every project's data find a record by its identifier: one without an
// identifier could never be found again, and of two with the same one the second would
// replace the first.
template <class TRecord>
void RefuseUnclearIds(const QVector<TRecord> &ARecords, const QString &AOne, const QString &AMany)
{
    QSet<QString> seen;
    QStringList repeated;
    for (const TRecord &record : ARecords) {
        if (TrimControl(record.ExternalId).isEmpty())
            throw TOscalImportFailure{u"%1 hat keine Kennung: „%2“."_s.arg(AOne, Excerpt(record.Title))};
        if (seen.contains(record.ExternalId) && !repeated.contains(record.ExternalId))
            repeated.append(record.ExternalId);
        seen.insert(record.ExternalId);
    }
    if (!repeated.isEmpty())
        throw TOscalImportFailure{u"Mehrere %1 haben dieselbe Kennung: %2."_s.arg(AMany, NamedIds(repeated))};
}

void ImportDocument(const QByteArray &AContent, const QString &AFilePath, const TOscalReferenceFiles &AFiles,
                    const TImportBudget::TCancelCheck &ACancelCheck, TGrundschutzImportResult &AResult)
{
    const QJsonObject root = ParseDocument(AContent, AFilePath);
    if (root.value(u"catalog").isObject()) {
        TImportBudget budget(AContent.size(), u"die Datei"_s, ACancelCheck);
        ImportCatalog(root.value(u"catalog").toObject(), AFilePath, budget, AResult);
    } else if (root.value(u"profile").isObject()) {
        const QJsonObject profile = root.value(u"profile").toObject();
        AResult.CatalogVersion = ProfileVersion(profile, AFilePath);
        TImportBudget budget(AContent.size(), u"das Profil mit seinen Katalogen"_s, ACancelCheck);
        TProfileResolver(profile, AFilePath, AFiles).Import(budget, AResult);
    } else {
        throw TOscalImportFailure{u"Die Datei ist weder ein OSCAL-Katalog noch ein OSCAL-Profil: "_s +
                                  AFilePath};
    }
    if (AResult.Bausteine.isEmpty() || AResult.Requirements.isEmpty())
        throw TOscalImportFailure{u"Die Datei enthält keine Anforderungen: "_s + AFilePath};
    RefuseUnclearIds(AResult.Bausteine, u"Ein Baustein"_s, u"Bausteine"_s);
    RefuseUnclearIds(AResult.Requirements, u"Eine Anforderung"_s, u"Anforderungen"_s);
}

// Runs AImport; on failure the result holds the German reason and no records.
template <class TImport> TGrundschutzImportResult GuardedImport(TImport AImport)
{
    TGrundschutzImportResult result;
    try {
        AImport(result);
        result.Success = true;
        return result;
    } catch (const TOscalImportFailure &failure) {
        result.ErrorMessage = failure.Message;
    } catch (const std::exception &e) {
        // Only running out of memory gets here.
        result.ErrorMessage =
            u"Der Katalog konnte nicht gelesen werden: "_s + QString::fromLocal8Bit(e.what());
    }
    result.Bausteine.clear();
    result.Requirements.clear();
    result.Notes.clear();
    return result;
}

} // namespace

TGrundschutzImportResult TOscalImporter::ImportFromFile(const QString &AFilePath,
                                                        const TOscalReferenceFiles &AFiles,
                                                        const TImportBudget::TCancelCheck &ACancelCheck)
{
    return GuardedImport([&](TGrundschutzImportResult &AResult) {
        ImportDocument(ReadContent(AFilePath), AFilePath, AFiles, ACancelCheck, AResult);
    });
}

TGrundschutzImportResult TOscalImporter::ImportFromBytes(QByteArray AContent, const QString &AFilePath,
                                                         const TOscalReferenceFiles &AFiles)
{
    return GuardedImport(
        [&](TGrundschutzImportResult &AResult) { ImportDocument(AContent, AFilePath, AFiles, {}, AResult); });
}

QList<TOscalImporter::TReference> TOscalImporter::ProfileReferences(const QString &AFilePath,
                                                                    const TOscalReferenceFiles &AFiles)
{
    try {
        const QJsonObject profile =
            ParseDocument(ReadContent(AFilePath), AFilePath).value(u"profile").toObject();
        return TProfileResolver(profile, AFilePath, AFiles).References();
    } catch (const TOscalImportFailure &) {
        return {};
    } catch (const std::exception &) {
        return {};
    }
}
