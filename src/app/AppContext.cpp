#include "AppContext.h"

#include "ApiClient.h"
#include "AppContextRemote.h"
#include "AppPaths.h"
#include "CatalogImporter.h"
#include "CatalogRepository.h"
#include "HttpCatalogRepository.h"
#include "HttpMeasureRepository.h"
#include "HttpNotificationService.h"
#include "HttpProjectRepository.h"
#include "HttpTargetObjectRepository.h"
#include "HttpTeamService.h"
#include "IsmsDatabase.h"
#include "MeasureRepository.h"
#include "ProjectRepository.h"
#include "ShippedCatalog.h"
#include "TargetObjectRepository.h"
#include "TokenStore.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString CCatalogUploadPath = u"/api/v1/admin/catalog/import"_s;
// The server takes no larger upload; a file beyond it is not even read.
constexpr qint64 CMaxUploadBytes = 16 * 1024 * 1024;

bool IsOscalCatalog(const QString &APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return QJsonDocument::fromJson(file.readAll()).object().value(u"catalog").isObject();
}

// Empty when the file a profile refers to may be sent; else why not. A profile comes from
// anywhere and may name any file of the user, directly or through a link; only a catalog,
// read and parsed here, leaves the machine.
QString ReferenceRefusal(const QString &APath)
{
    const QFileInfo file(APath);
    if (file.isSymLink())
        return u"eine symbolische Verknüpfung"_s;
    if (file.size() > CMaxUploadBytes)
        return u"größer als 16 MiB"_s;
    if (!IsOscalCatalog(APath))
        return u"kein OSCAL-Katalog"_s;
    return {};
}

// The file as "file" and, for a profile, each catalog it imports found beside it as
// "reference-1", … under its own name (once, also when imported twice): a stand-in for a
// missing file goes under its name, so that the server reads it as the stand-in and says so.
// A referenced file that is missing is left to the server, which names it; one that may not
// be sent refuses the whole form.
bool CatalogUploadForm(const QString &APath, TUploadForm &AForm, QString &AError)
{
    AForm = TUploadForm{{{u"file"_s, APath, QString()}}, {}};
    QSet<QString> sent;
    for (const TOscalImporter::TReference &reference : TCatalogImporter::ProfileReferences(APath)) {
        const QString name = QFileInfo(reference.Path).fileName();
        if (reference.Path.isEmpty() || sent.contains(name))
            continue;
        if (const QString refusal = ReferenceRefusal(reference.Path); !refusal.isEmpty()) {
            AError =
                u"Die vom Profil verwiesene Datei %1 ist %2 und wird nicht an den Server gesendet."_s.arg(
                    reference.Path, refusal);
            return false;
        }
        sent.insert(name);
        AForm.Files.append({u"reference-%1"_s.arg(AForm.Files.size()), reference.Path, name});
    }
    return true;
}

QStringList FilePaths(const TUploadForm &AForm)
{
    QStringList paths;
    for (const TUploadFile &file : AForm.Files)
        paths << file.FilePath;
    return paths;
}

QStringList JsonStrings(const QJsonValue &AValue)
{
    QStringList texts;
    for (const QJsonValue &text : AValue.toArray())
        texts.append(text.toString());
    return texts;
}

} // namespace

TAppContext::TAppContext() : FCatalogVersion(KompendiumCatalogVersion()) {}

TAppContext::~TAppContext()
{
    ReleaseServices();
}

void TAppContext::ReleaseServices()
{
    // Repositories use the connection, so they go before the database that owns it.
    FNotificationService.reset();
    FTeamService.reset();
    FMeasureRepo.reset();
    FTargetRepo.reset();
    FProjectRepo.reset();
    FLocalCatalog = nullptr;
    FCatalogRepo.reset();
    FApiClient.reset();
    FDatabase.reset();
    FRemote = false;
    FRemoteUser = TServerUser();
}

TAppSettings TAppContext::LoadSettingsForLocalMode()
{
    // Local mode needs nothing of the server session, so a damaged token expiry
    // in the settings file must not keep the user from their local data.
    TAppSettings settings;
    try {
        settings = TAppSettings::Load();
    } catch (const EConvertError &) {
        settings = TAppSettings();
    }
    settings.UseRemote = false;
    return settings;
}

bool TAppContext::InitializeLocal()
{
    QString databasePath;
    try {
        databasePath = DatabasePath();
    } catch (const std::exception &error) {
        ReleaseServices();
        FLastError = QString::fromUtf8(error.what());
        return false;
    }
    return InitializeLocalAt(databasePath);
}

bool TAppContext::InitializeLocalAt(const QString &ADatabasePath, bool AMayCreate)
{
    ReleaseServices();
    FRemote = false;
    FSettings = LoadSettingsForLocalMode();

    FDatabase = std::make_unique<TIsmsDatabase>(ADatabasePath, AMayCreate ? dcCreate : dcExistingOnly);
    if (!FDatabase->Open()) {
        FLastError = FDatabase->LastError();
        return false;
    }
    const QSqlDatabase connection = FDatabase->Connection();
    auto catalog = std::make_unique<TCatalogRepository>(connection);
    FLocalCatalog = catalog.get();
    FCatalogRepo = std::move(catalog);
    FProjectRepo = std::make_unique<TProjectRepository>(connection);
    FTargetRepo = std::make_unique<TTargetObjectRepository>(connection);
    FMeasureRepo = std::make_unique<TMeasureRepository>(connection);
    return true;
}

bool TAppContext::InitializeRemote(const TAppSettings &ASettings)
{
    ReleaseServices();
    FRemote = true;
    FSettings = ASettings;
    FApiClient = std::make_unique<TApiClient>(ASettings.ServerUrl);
    ApplySessionToClient(ASettings);
    FCatalogRepo = std::make_unique<THttpCatalogRepository>(FApiClient.get());
    FProjectRepo = std::make_unique<THttpProjectRepository>(FApiClient.get());
    FTargetRepo = std::make_unique<THttpTargetObjectRepository>(FApiClient.get());
    FMeasureRepo = std::make_unique<THttpMeasureRepository>(FApiClient.get());
    FTeamService = std::make_unique<THttpTeamService>(FApiClient.get());
    FNotificationService = std::make_unique<THttpNotificationService>(FApiClient.get());
    if (FetchRemoteUser())
        return true;
    ReleaseServices();
    return false;
}

bool TAppContext::UpdateRemoteSession(const TAppSettings &ASettings)
{
    if (!FRemote || !FApiClient)
        return false;
    FApiClient->SetBaseUrl(ASettings.ServerUrl);
    ApplySessionToClient(ASettings);
    FSettings = ASettings;
    TTokenStore::SaveSettings(FSettings);
    return FetchRemoteUser();
}

void TAppContext::ApplySessionToClient(const TAppSettings &ASettings)
{
    FApiClient->SetAccessToken(ASettings.AccessToken);
    FApiClient->SetTokenExpiresAt(ASettings.TokenExpiresAt);
    FApiClient->SetInsecureSkipTlsVerify(ASettings.InsecureSkipTlsVerify);
}

bool TAppContext::FetchRemoteUser()
{
    TServerUser user;
    if (!FTeamService->FetchCurrentUser(user)) {
        FLastError = FTeamService->GetLastError();
        return false;
    }
    FRemoteUser = user;
    return true;
}

bool TAppContext::PromptRelogin()
{
    if (!FRemote || !FLoginPrompter)
        return false;
    const std::optional<TAppSettings> chosen = FLoginPrompter(lpmRelogin, FSettings);
    if (!chosen)
        return false;
    return UpdateRemoteSession(*chosen);
}

TSwitchOutcome TAppContext::PromptSwitchUser()
{
    if (!FLoginPrompter)
        return soCancelled;
    TAppSettings initial = TTokenStore::LoadSettings();
    // Forgotten before the dialog opens: whatever the user does there, neither the dialog nor
    // the next start slips back into the session being left.
    initial.AccessToken.clear();
    initial.TokenExpiresAt = 0;
    TTokenStore::SaveSettings(initial);
    const std::optional<TAppSettings> chosen = FLoginPrompter(lpmSwitchUser, initial);
    if (!chosen)
        return soCancelled;
    if (FRemote && FApiClient)
        FApiClient->Logout();
    TTokenStore::SaveSettings(*chosen);
    if (InitializeInChosenMode(*chosen))
        return soSwitched;
    RestoreFromSettings();
    return soFailed;
}

bool TAppContext::InitializeInChosenMode(const TAppSettings &ASettings)
{
    return ASettings.UseRemote ? InitializeRemote(ASettings) : InitializeLocal();
}

void TAppContext::RestoreFromSettings()
{
    // The settings just saved are the user's choice; a second failure leaves no back end.
    const QString failure = FLastError;
    const TAppSettings stored = TTokenStore::LoadSettings();
    ReleaseServices();
    if (stored.UseRemote && stored.HasStoredRemoteSession())
        (void)InitializeRemote(stored);
    else
        (void)InitializeLocal();
    FLastError = failure;
}

void TAppContext::SetReloginHandler(TContextReloginHandler AHandler)
{
    if (FApiClient)
        FApiClient->SetReloginHandler(std::move(AHandler));
}

bool TAppContext::HasReloginHandler() const
{
    return FApiClient && FApiClient->GetReloginHandler();
}

bool TAppContext::IsSessionExpired() const
{
    return FRemote && FApiClient && FApiClient->IsTokenExpired();
}

bool TAppContext::SignIn(TAppSettings &ASettings, const QString &APassword, QString &AError)
{
    TApiClient client(ASettings.ServerUrl);
    client.SetInsecureSkipTlsVerify(ASettings.InsecureSkipTlsVerify);
    if (!client.Login(ASettings.UserEmail, APassword, AError))
        return false;
    ASettings.ServerUrl = client.GetBaseUrl();
    ASettings.AccessToken = client.GetAccessToken();
    ASettings.TokenExpiresAt = client.GetTokenExpiresAt();
    return true;
}

bool TAppContext::ValidateStoredSession(TAppSettings &ASettings)
{
    TApiClient client(ASettings.ServerUrl);
    client.SetAccessToken(ASettings.AccessToken);
    client.SetTokenExpiresAt(ASettings.TokenExpiresAt);
    client.SetInsecureSkipTlsVerify(ASettings.InsecureSkipTlsVerify);
    QString error;
    if (!client.ValidateSession(error))
        return false;
    ASettings.ServerUrl = client.GetBaseUrl();
    return true;
}

bool TAppContext::ServerOffersDirectorySignIn(const TAppSettings &ASettings)
{
    TApiClient client(ASettings.ServerUrl);
    client.SetInsecureSkipTlsVerify(ASettings.InsecureSkipTlsVerify);
    // Asked while the login dialog waits: a server that does not answer soon gets the plain label.
    TApiTimeouts timeouts;
    timeouts.ConnectMs = 3000;
    timeouts.ReadMs = 5000;
    client.SetTimeouts(timeouts);
    int status = 0;
    const TJsonAnswer answer = client.Get(u"/health"_s, status);
    return status == 200 && answer && answer->toObject().value(u"directorySignIn"_s).toBool();
}

TApiClient *RemoteClientOf(const TAppContext &AContext)
{
    return AContext.FApiClient.get();
}

bool TAppContext::EnsureGrundschutzCatalog(const QString &AXmlPath)
{
    if (!FCatalogRepo) {
        FLastError = u"Kein Datenspeicher geöffnet."_s;
        return false;
    }
    if (FCatalogRepo->HasGrundschutzCatalog(FCatalogVersion))
        return true;
    // A store may hold another catalog version, such as Grundschutz++: a server whatever lies on
    // this computer, a local store when there is no Kompendium to import.
    if ((FRemote || !QFileInfo(AXmlPath).isFile()) && AdoptStoredCatalogVersion())
        return true;
    if (FRemote) {
        FLastError = u"Kein IT-Grundschutz-Katalog auf dem Server. Starten Sie den Server mit "
                     "CATALOG_XML_PATH oder importieren Sie die XML-Datei als Admin."_s;
        return false;
    }
    if (QFileInfo(AXmlPath).isFile())
        return ImportCatalogFile(AXmlPath);
    FLastError = u"IT-Grundschutz-Katalog nicht gefunden."_s;
    return false;
}

TProject TAppContext::CreateProjectWithScope(const TProject &AInput, TTargetObject &AScope)
{
    const TProject created = FProjectRepo->CreateProject(AInput.Name, AInput.Description,
                                                         AInput.CatalogVersion, AInput.Visibility);
    if (created.Id == 0) {
        FLastError = u"Projekt konnte nicht erstellt werden: "_s + FProjectRepo->GetLastError();
        return {};
    }
    AScope = FTargetRepo->CreateDefaultScope(created.Id, created.Name);
    if (AScope.Id == 0) {
        FLastError = u"Standard-Zielobjekt konnte nicht erstellt werden."_s;
        return {};
    }
    return created;
}

bool TAppContext::AdoptStoredCatalogVersion()
{
    const QStringList versions = FCatalogRepo->LoadCatalogVersions();
    if (versions.isEmpty())
        return false;
    // The Kompendium first, else the newest Grundschutz++ (dated versions sort by date).
    QString chosen = versions.last();
    for (const QString &version : versions)
        if (IsGrundschutzPlusPlusVersion(version))
            chosen = version;
    FCatalogVersion = versions.contains(KompendiumCatalogVersion()) ? KompendiumCatalogVersion() : chosen;
    return true;
}

bool TAppContext::ImportShippedCatalog()
{
    if (!TShippedCatalog::IsAvailable()) {
        FLastError = u"Der mitgelieferte Katalog Grundschutz++ fehlt: "_s + TShippedCatalog::ProfilePath();
        return false;
    }
    return ImportCatalogFile(TShippedCatalog::ProfilePath());
}

bool TAppContext::ImportCatalogFile(const QString &AXmlPath, const TCatalogRemovalConfirmer &AConfirmRemoval,
                                    const TCatalogUploadConfirmer &AConfirmUpload)
{
    if (!FCatalogRepo) {
        FLastError = u"Kein Datenspeicher geöffnet."_s;
        return false;
    }
    FImportNotes.clear();
    return FRemote ? ImportCatalogFileRemote(AXmlPath, AConfirmRemoval, AConfirmUpload)
                   : ImportCatalogFileLocal(AXmlPath, AConfirmRemoval);
}

// The server parses the files itself; the client checks that there is one and sends a
// profile's catalogs along under their own names, once it has seen that they are catalogs.
bool TAppContext::ImportCatalogFileRemote(const QString &AXmlPath,
                                          const TCatalogRemovalConfirmer &AConfirmRemoval,
                                          const TCatalogUploadConfirmer &AConfirmUpload)
{
    if (!QFileInfo(AXmlPath).isFile()) {
        FLastError = u"Datei nicht gefunden: "_s + AXmlPath;
        return false;
    }
    TUploadForm form;
    if (!CatalogUploadForm(AXmlPath, form, FLastError))
        return false;
    if (AConfirmUpload && !AConfirmUpload(FilePaths(form))) {
        FLastError = u"Das Senden an den Server wurde nicht bestätigt."_s;
        return false;
    }
    int status = 0;
    TJsonAnswer answer = FApiClient->UploadForm(CCatalogUploadPath, form, status);
    const QJsonObject refusal = answer ? answer->toObject() : QJsonObject();
    if (status == 409 && refusal.value(u"error").toString() == u"catalog_removal"_s) {
        const int removed = refusal.value(u"removedBausteine").toInt();
        const int stored = refusal.value(u"storedBausteine").toInt();
        if (!AConfirmRemoval || !AConfirmRemoval(removed, stored)) {
            FLastError = CatalogRemovalText(removed, stored) + u" Der Import wurde nicht bestätigt."_s;
            return false;
        }
        form.Fields.append({u"allowRemoval"_s, QString::number(removed)});
        answer = FApiClient->UploadForm(CCatalogUploadPath, form, status);
    }
    const QJsonObject reply = answer ? answer->toObject() : QJsonObject();
    if (status == 200) {
        FImportedCatalogVersion = reply.value(u"catalogVersion").toString();
        FImportNotes = JsonStrings(reply.value(u"notes"));
        return true;
    }
    // The server explains a refused import in "message"; its "error" is only a code.
    FLastError =
        reply.value(u"message").isString() ? reply.value(u"message").toString() : FApiClient->GetLastError();
    return false;
}

// Parsing comes first and touches no store; the replacement checks again under its
// own lock that it deletes no more than was confirmed.
bool TAppContext::ImportCatalogFileLocal(const QString &AXmlPath,
                                         const TCatalogRemovalConfirmer &AConfirmRemoval)
{
    const TGrundschutzImportResult result = TCatalogImporter::ImportFromFile(AXmlPath);
    if (!result.Success) {
        FLastError = result.ErrorMessage;
        return false;
    }
    int confirmed = 0;
    if (!ConfirmedRemovals(result, AConfirmRemoval, confirmed))
        return false;
    if (!FLocalCatalog->ReplaceGrundschutzCatalog(result, QString(), confirmed)) {
        FLastError = FLocalCatalog->GetLastError();
        return false;
    }
    FCatalogVersion = result.CatalogVersion;
    FImportedCatalogVersion = result.CatalogVersion;
    FImportNotes = result.Notes;
    return true;
}

// False when the import would delete Bausteine and the confirmer does not agree.
bool TAppContext::ConfirmedRemovals(const TGrundschutzImportResult &AResult,
                                    const TCatalogRemovalConfirmer &AConfirmRemoval, int &AConfirmed)
{
    TCatalogReplacementPreview preview;
    try {
        preview = FLocalCatalog->PreviewReplacement(AResult);
    } catch (const std::exception &error) {
        FLastError = QString::fromUtf8(error.what());
        return false;
    }
    const int removed = int(preview.RemovedBausteinIds.size());
    if (removed > 0 && (!AConfirmRemoval || !AConfirmRemoval(removed, preview.StoredBausteine))) {
        FLastError =
            CatalogRemovalText(removed, preview.StoredBausteine) + u" Der Import wurde nicht bestätigt."_s;
        return false;
    }
    AConfirmed = removed;
    return true;
}
