#pragma once

// The one object that owns the active storage back end for the whole run.
// Windows and services reach data only through the four repository properties and,
// in server mode, the team and notification services, all typed as the abstract
// interfaces, and learn the mode only through IsRemote. Signing in and checking a
// session go through the context too, so no window touches the remote layer.
// The context owns the database, the repositories and the services; callers never free
// them and must not keep them across a re-initialisation, which replaces them.
// No widgets here: dialogs are asked for through callbacks installed by the GUI.

#include "AppSettings.h"
#include "IsmsDomain.h"
#include "RepositoryBase.h"

#include <functional>
#include <memory>
#include <optional>

class TApiClient;
class TCatalogRepository;
class TIsmsDatabase;
class TNotificationServiceBase;
class TTeamServiceBase;

// Why the context asks for a login while the program runs.
enum TLoginPromptMode { lpmRelogin, lpmSwitchUser };
// What became of a switch of user or mode: done, cancelled in the dialog, or failed (LastError).
enum TSwitchOutcome { soSwitched, soCancelled, soFailed };

// Shows the login dialog (the GUI) or asks otherwise (the command line) and returns the
// settings of the new session, or nothing when the user cancelled. AInitial are the
// settings to start from. Called on the caller's thread, possibly from within a request.
using TLoginPrompter =
    std::function<std::optional<TAppSettings>(TLoginPromptMode AMode, const TAppSettings &AInitial)>;
// Handed to the REST client: true when a new session is in place (see TApiClient).
using TContextReloginHandler = std::function<bool()>;
// Asked before a catalog import deletes ARemoved of the AStored Bausteine stored now
// (those missing from the file that no project data refers to); true goes on.
using TCatalogRemovalConfirmer = std::function<bool(int ARemoved, int AStored)>;
// Asked before a server-mode catalog import sends anything, with the paths of the files it
// would send (the chosen file first, then the catalogs a profile imports); true sends them.
using TCatalogUploadConfirmer = std::function<bool(const QStringList &AFiles)>;

class TAppContext
{
  public:
    TAppContext();
    ~TAppContext();
    TAppContext(const TAppContext &) = delete;
    TAppContext &operator=(const TAppContext &) = delete;

    // Switches to local mode on the database file in the per-user data folder.
    [[nodiscard]] bool InitializeLocal();
    // Same, on the given database file (used by the command line and tests). Unless
    // AMayCreate, a missing or empty file or one without this program's tables is
    // refused and left as it is.
    [[nodiscard]] bool InitializeLocalAt(const QString &ADatabasePath, bool AMayCreate = true);

    // Frees the back end: the database is closed and the repositories are gone, so that
    // a caller may remove a database file it had the context create.
    void Close() { ReleaseServices(); }

    // Switches to server mode with these settings and asks the server for the signed-in
    // user. On failure nothing of server mode is left and LastError says why.
    [[nodiscard]] bool InitializeRemote(const TAppSettings &ASettings);
    // Gives the existing client a new address, token and expiry, saves the settings and
    // asks for the user again; the repositories stay.
    [[nodiscard]] bool UpdateRemoteSession(const TAppSettings &ASettings);
    // Asks the login prompter for a new login of the same session (server mode only).
    [[nodiscard]] bool PromptRelogin();
    // Signs out: the stored session is forgotten at once, whatever the user chooses next, so
    // that the next start does not sign in silently as the user who left. Then asks the login
    // prompter for another user or mode and initialises in that mode; when that fails,
    // restores a usable mode from the stored settings. Cancelled, the session of this run
    // stays until the program ends. Once the user has chosen, the server is asked to revoke
    // the session being left, without waiting for it (TApiClient::Logout).
    [[nodiscard]] TSwitchOutcome PromptSwitchUser();
    void SetLoginPrompter(TLoginPrompter APrompter) { FLoginPrompter = std::move(APrompter); }
    // Handed to the current client; must be set again after every InitializeRemote.
    void SetReloginHandler(TContextReloginHandler AHandler);
    // The current client has a handler (it is kept across UpdateRemoteSession).
    bool HasReloginHandler() const;
    bool IsRemoteAdmin() const { return FRemote && FRemoteUser.IsAdmin; }
    // Server mode whose token is missing or runs out within the minute.
    bool IsSessionExpired() const;

    // Signs in at ASettings' server and address with ASettings.UserEmail and the password
    // exactly as typed; on success ASettings carries the token, its expiry and the address
    // the server was found at. AError is the German reason of a failure.
    [[nodiscard]] static bool SignIn(TAppSettings &ASettings, const QString &APassword, QString &AError);
    // Whether the session stored in ASettings is still accepted by its server; on success
    // ASettings.ServerUrl is the address the server was found at.
    [[nodiscard]] static bool ValidateStoredSession(TAppSettings &ASettings);
    // Whether the server at ASettings' address signs people in through the organisation's
    // directory (then a login may be an account name); false when it cannot be asked.
    [[nodiscard]] static bool ServerOffersDirectorySignIn(const TAppSettings &ASettings);

    // Makes sure a catalog of CatalogVersion() exists, importing AXmlPath when needed.
    // A server, or locally a store without that file at hand, holding another catalog
    // version (Grundschutz++) makes that version the context's one.
    [[nodiscard]] bool EnsureGrundschutzCatalog(const QString &AXmlPath);
    // A Kompendium XML or an OSCAL catalog or profile; locally CatalogVersion() becomes
    // the imported version, which new projects then work on. Locally the file is parsed
    // first; an import that would delete stored Bausteine of its version goes on only
    // when AConfirmRemoval agrees, without a confirmer it is refused. In server mode the
    // file is uploaded, a profile with the catalogs it imports found beside it; when the
    // server answers that the replacement would delete Bausteine, AConfirmRemoval is asked
    // with the server's numbers and the upload is sent again with that many confirmed.
    // A profile's references leave the machine only as OSCAL catalogs: one that names
    // another file (say /etc/passwd), a symbolic link or a file larger than the server takes
    // is refused with its path, and nothing is sent. AConfirmUpload, when given, is asked
    // with the files before they are sent. Never throws; LastError says why it failed.
    [[nodiscard]] bool ImportCatalogFile(const QString &AXmlPath,
                                         const TCatalogRemovalConfirmer &AConfirmRemoval = {},
                                         const TCatalogUploadConfirmer &AConfirmUpload = {});
    // The Grundschutz++ profile that comes with the program (TShippedCatalog).
    [[nodiscard]] bool ImportShippedCatalog();

    // A new project with its default scope, as the window and the command line create it;
    // Id 0 with the German reason in LastError when either cannot be stored.
    TProject CreateProjectWithScope(const TProject &AInput, TTargetObject &AScope);

    QString CatalogVersion() const { return FCatalogVersion; }
    // The version the latest successful ImportCatalogFile stored, also in server mode.
    QString ImportedCatalogVersion() const { return FImportedCatalogVersion; }
    // What the importer said about the latest successful ImportCatalogFile (e.g. which file
    // it read in place of a missing one), also in server mode; to be shown with the success.
    QStringList ImportNotes() const { return FImportNotes; }
    bool IsRemote() const { return FRemote; }
    QString LastError() const { return FLastError; }
    TServerUser RemoteUser() const { return FRemoteUser; }
    TAppSettings Settings() const { return FSettings; }

    TCatalogRepositoryBase *CatalogRepository() const { return FCatalogRepo.get(); }
    TProjectRepositoryBase *ProjectRepository() const { return FProjectRepo.get(); }
    TTargetObjectRepositoryBase *TargetObjectRepository() const { return FTargetRepo.get(); }
    TMeasureRepositoryBase *MeasureRepository() const { return FMeasureRepo.get(); }
    // Server mode only; null in local mode.
    TTeamServiceBase *TeamService() const { return FTeamService.get(); }
    TNotificationServiceBase *NotificationService() const { return FNotificationService.get(); }

  private:
    friend TApiClient *RemoteClientOf(const TAppContext &AContext);

    void ReleaseServices();
    bool AdoptStoredCatalogVersion();
    bool ImportCatalogFileLocal(const QString &AXmlPath, const TCatalogRemovalConfirmer &AConfirmRemoval);
    bool ConfirmedRemovals(const TGrundschutzImportResult &AResult,
                           const TCatalogRemovalConfirmer &AConfirmRemoval, int &AConfirmed);
    bool ImportCatalogFileRemote(const QString &AXmlPath, const TCatalogRemovalConfirmer &AConfirmRemoval,
                                 const TCatalogUploadConfirmer &AConfirmUpload);
    bool FetchRemoteUser();
    void ApplySessionToClient(const TAppSettings &ASettings);
    bool InitializeInChosenMode(const TAppSettings &ASettings);
    void RestoreFromSettings();
    static TAppSettings LoadSettingsForLocalMode();

    std::unique_ptr<TIsmsDatabase> FDatabase;
    std::unique_ptr<TApiClient> FApiClient;
    std::unique_ptr<TCatalogRepositoryBase> FCatalogRepo;
    // FCatalogRepo in local mode, for what only the local catalog offers; not owned.
    TCatalogRepository *FLocalCatalog = nullptr;
    std::unique_ptr<TProjectRepositoryBase> FProjectRepo;
    std::unique_ptr<TTargetObjectRepositoryBase> FTargetRepo;
    std::unique_ptr<TMeasureRepositoryBase> FMeasureRepo;
    std::unique_ptr<TTeamServiceBase> FTeamService;
    std::unique_ptr<TNotificationServiceBase> FNotificationService;
    QString FCatalogVersion;
    QString FImportedCatalogVersion;
    QStringList FImportNotes;
    QString FLastError;
    bool FRemote = false;
    TServerUser FRemoteUser;
    TAppSettings FSettings;
    TLoginPrompter FLoginPrompter;
};
