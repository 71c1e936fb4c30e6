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

#include <exception>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The largest of the BSI's files has 4 MB; a document far beyond that is no catalog.
constexpr qint64 MaxDocumentBytes = 64LL * 1024 * 1024;

struct TImportFailure
{
    QString Message;
};

void RefuseOversized(qint64 ASize, const QString &APath)
{
    if (ASize > MaxDocumentBytes)
        throw TImportFailure{u"Die Datei ist zu groß für einen Katalog: "_s + APath};
}

QJsonObject ParseDocument(QByteArray AContent, const QString &APath)
{
    RefuseOversized(AContent.size(), APath);
    // Editors on Windows like to start a UTF-8 file with a byte-order mark; JSON has none.
    if (AContent.startsWith("\xEF\xBB\xBF"))
        AContent.remove(0, 3);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(AContent, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw TImportFailure{u"Die Datei %1 ist kein gültiges JSON (%2 bei Zeichen %3)."_s.arg(
            APath, GermanFailureReason(parseError.errorString()), QString::number(parseError.offset))};
    if (!document.isObject())
        throw TImportFailure{u"Die Datei ist weder ein OSCAL-Katalog noch ein OSCAL-Profil: "_s + APath};
    return document.object();
}

QJsonObject ReadDocument(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        throw TImportFailure{u"Datei konnte nicht geöffnet werden: "_s + APath};
    RefuseOversized(file.size(), APath);
    return ParseDocument(file.readAll(), APath);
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
    throw TImportFailure{u"Das OSCAL-Dokument nennt kein Datum: "_s + APath};
}

TStandardType StandardOfCatalog(const QJsonObject &ACatalog)
{
    return Title(ACatalog).contains(u"27001"_s) ? stISO27001 : stITGrundschutz;
}

void ImportCatalog(const QJsonObject &ACatalog, const QString &APath, TGrundschutzImportResult &AResult)
{
    AResult.CatalogVersion = OscalDocumentVersion(Title(ACatalog), DocumentDate(ACatalog, APath));
    TOscalCatalogWalker(ACatalog, StandardOfCatalog(ACatalog), {}).Walk(TOscalSelection(), AResult);
}

// One profile and the files its imports refer to.
class TProfileResolver
{
  public:
    TProfileResolver(const QJsonObject &AProfile, const QString &APath,
                     const TOscalImporter::TReplacements &AReplacements,
                     TOscalImporter::TReferenceSource ASource)
        : FProfile(AProfile), FFolder(QFileInfo(APath).absoluteDir()), FReplacements(AReplacements),
          FSource(ASource)
    {
    }

    void Import(TGrundschutzImportResult &AResult)
    {
        const QHash<QString, QString> values = ParameterValues();
        for (const QJsonValue &entry : FProfile.value(u"imports").toArray()) {
            const QJsonObject import = entry.toObject();
            const QString path = ImportedFile(ReferencedPath(import.value(u"href").toString()));
            const QJsonObject catalog = ReadDocument(path).value(u"catalog").toObject();
            if (catalog.isEmpty())
                throw TImportFailure{u"Die vom Profil verwiesene Datei ist kein OSCAL-Katalog: "_s + path};
            const TOscalSelection selection = Selection(import, path);
            TOscalCatalogWalker walker(catalog, StandardOfCatalog(catalog), values);
            walker.Walk(selection, AResult);
            const QStringList missing = walker.MissingIds(selection);
            if (!missing.isEmpty())
                throw TImportFailure{
                    u"Das Profil verlangt Anforderungen, die der Katalog %1 nicht enthält: %2"_s.arg(
                        QFileInfo(path).fileName(), missing.join(u", "_s))};
        }
    }

    QList<TOscalImporter::TReference> References() const
    {
        QList<TOscalImporter::TReference> references;
        for (const QJsonValue &entry : FProfile.value(u"imports").toArray()) {
            try {
                const QString reference = ReferencedPath(entry.toObject().value(u"href").toString());
                references.append({QFileInfo(reference).fileName(), FoundFile(reference)});
            } catch (const TImportFailure &) {
                // A source without a file names nothing that could be sent along.
            }
        }
        return references;
    }

  private:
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
        const QString uuid = AHref.mid(1);
        const QJsonArray resources = FProfile.value(u"back-matter").toObject().value(u"resources").toArray();
        for (const QJsonValue &entry : resources) {
            const QJsonObject resource = entry.toObject();
            if (resource.value(u"uuid").toString() != uuid)
                continue;
            const QJsonArray links = resource.value(u"rlinks").toArray();
            if (!links.isEmpty())
                return links.first().toObject().value(u"href").toString();
        }
        throw TImportFailure{u"Das Profil verweist auf eine Quelle ohne Datei: "_s + AHref};
    }

    // AReference as the profile gives it; empty when no file stands for it.
    QString FoundFile(const QString &AReference) const
    {
        if (FSource == TOscalImporter::rsReplacementsOnly) {
            const QString replacement = FReplacements.value(QFileInfo(AReference).fileName());
            return QFileInfo(replacement).isAbsolute() && QFileInfo(replacement).isFile() ? replacement
                                                                                          : QString();
        }
        const QString path = QDir::cleanPath(FFolder.absoluteFilePath(AReference));
        const QFileInfo referenced(path);
        if (referenced.isFile())
            return path;
        const QString replacement = FReplacements.value(referenced.fileName());
        if (!replacement.isEmpty()) {
            const QString replacementPath =
                QDir::cleanPath(referenced.absoluteDir().absoluteFilePath(replacement));
            if (QFileInfo(replacementPath).isFile())
                return replacementPath;
        }
        return {};
    }

    QString ImportedFile(const QString &AReference) const
    {
        const QString found = FoundFile(AReference);
        if (!found.isEmpty())
            return found;
        const QString name = QFileInfo(AReference).fileName();
        if (FSource == TOscalImporter::rsReplacementsOnly)
            throw TImportFailure{
                u"Die vom Profil verwiesene Datei fehlt: %1 (nicht mitgesendet)"_s.arg(name)};
        throw TImportFailure{u"Die vom Profil verwiesene Datei fehlt: %1 (erwartet unter %2)"_s.arg(
            name, QDir::cleanPath(FFolder.absoluteFilePath(AReference)))};
    }

    static TOscalSelection Selection(const QJsonObject &AImport, const QString &APath)
    {
        TOscalSelection selection;
        if (AImport.contains(u"include-all"))
            return selection;
        if (!AImport.contains(u"include-controls"))
            throw TImportFailure{u"Das Profil wählt aus %1 nichts aus (weder include-all noch "
                                 u"include-controls)."_s.arg(QFileInfo(APath).fileName())};
        selection.All = false;
        for (const QJsonValue &entry : AImport.value(u"include-controls").toArray()) {
            const QJsonObject choice = entry.toObject();
            for (const QJsonValue &id : choice.value(u"with-ids").toArray())
                selection.Ids.insert(id.toString());
            if (choice.value(u"with-child-controls").toString() == u"yes")
                selection.WithChildControls = true;
        }
        return selection;
    }

    QJsonObject FProfile;
    QDir FFolder;
    TOscalImporter::TReplacements FReplacements;
    TOscalImporter::TReferenceSource FSource;
};

QString ProfileVersion(const QJsonObject &AProfile, const QString &APath)
{
    const QString title = Title(AProfile);
    const QDate date = DocumentDate(AProfile, APath);
    return title.contains(u"Grundschutz++"_s) ? GrundschutzPlusPlusVersion(date)
                                              : OscalDocumentVersion(title, date);
}

void ImportDocument(const QJsonObject &ARoot, const QString &AFilePath,
                    const TOscalImporter::TReplacements &AReplacements,
                    TOscalImporter::TReferenceSource ASource, TGrundschutzImportResult &AResult)
{
    if (ARoot.value(u"catalog").isObject()) {
        ImportCatalog(ARoot.value(u"catalog").toObject(), AFilePath, AResult);
    } else if (ARoot.value(u"profile").isObject()) {
        const QJsonObject profile = ARoot.value(u"profile").toObject();
        AResult.CatalogVersion = ProfileVersion(profile, AFilePath);
        TProfileResolver(profile, AFilePath, AReplacements, ASource).Import(AResult);
    } else {
        throw TImportFailure{u"Die Datei ist weder ein OSCAL-Katalog noch ein OSCAL-Profil: "_s + AFilePath};
    }
    if (AResult.Bausteine.isEmpty() || AResult.Requirements.isEmpty())
        throw TImportFailure{u"Die Datei enthält keine Anforderungen: "_s + AFilePath};
}

// Runs AImport; on failure the result holds the German reason and no records.
template <class TImport> TGrundschutzImportResult GuardedImport(TImport AImport)
{
    TGrundschutzImportResult result;
    try {
        AImport(result);
        result.Success = true;
        return result;
    } catch (const TImportFailure &failure) {
        result.ErrorMessage = failure.Message;
    } catch (const std::exception &e) {
        // Only running out of memory gets here.
        result.ErrorMessage =
            u"Der Katalog konnte nicht gelesen werden: "_s + QString::fromLocal8Bit(e.what());
    }
    result.Bausteine.clear();
    result.Requirements.clear();
    return result;
}

} // namespace

TGrundschutzImportResult TOscalImporter::ImportFromFile(const QString &AFilePath,
                                                        const TReplacements &AReplacements,
                                                        TReferenceSource ASource)
{
    return GuardedImport([&](TGrundschutzImportResult &AResult) {
        ImportDocument(ReadDocument(AFilePath), AFilePath, AReplacements, ASource, AResult);
    });
}

TGrundschutzImportResult TOscalImporter::ImportFromBytes(QByteArray AContent, const QString &AFilePath,
                                                         const TReplacements &AReplacements)
{
    return GuardedImport([&](TGrundschutzImportResult &AResult) {
        ImportDocument(ParseDocument(std::move(AContent), AFilePath), AFilePath, AReplacements,
                       rsBesideProfile, AResult);
    });
}

QList<TOscalImporter::TReference> TOscalImporter::ProfileReferences(const QString &AFilePath,
                                                                    const TReplacements &AReplacements)
{
    try {
        const QJsonObject profile = ReadDocument(AFilePath).value(u"profile").toObject();
        return TProfileResolver(profile, AFilePath, AReplacements, rsBesideProfile).References();
    } catch (const TImportFailure &) {
        return {};
    } catch (const std::exception &) {
        return {};
    }
}
