#pragma once

// The main window. It composes one panel per area — the target-object tree
// (TTargetTreePanel), the Baustein list (TBausteinPanel), the requirements with their
// detail and routing slip (TRequirementPanel) — with the menus, the tool bar and the
// status bar. The widget-free TProjectSession decides what the open project's selection
// and data are; each panel binds itself to it and carries its own commands through the
// window's one-command-at-a-time gate. The window keeps the menus, the status bar, the
// gate, opening and closing projects and the session timer. Its code is split along its seams:
//   f_main.cpp            creation, binding to the context, closing
//   f_main_layout.cpp     menus, tool bar, status bar and the panels' places
//   f_main_state.cpp      enabling, title, status texts and progress
//   f_main_projects.cpp   the project commands
//   f_main_catalog.cpp    the catalog and its import
//   f_main_bausteine.cpp  showing the active Baustein and stored assignments the session
//                         announces, the recommendations, the Baustein view and the catalog search
//   f_main_targets.cpp    showing the active target the session announces
//   f_main_review.cpp     the notifications and the jump to the item they or the cockpit name
//   f_main_session.cpp    the server session: its check, renewal, switching the user, members
//   f_main_reports.cpp    the report and cockpit windows
// The command handlers catch every std::exception (a failed local query) and show it.

#include "CommandGate.h"
#include "IsmsDomain.h"
#include "ProjectSession.h"
#include "TargetTreeView.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TAppContext;
class TBausteinPanel;
class TRequirementPanel;
class TStatusPanel;
class TTargetTreePanel;

class TMainForm : public QMainWindow, public TCommandGate
{
    Q_OBJECT

  public:
    explicit TMainForm(QWidget *AParent = nullptr);
    ~TMainForm() override;

    TAppContext *AppContext() const { return FSession->Context(); }
    // Binds the window to the context (never owned) and activates it.
    void SetAppContext(TAppContext *AContext);

    const TSessionState &State() const { return FSession->State(); }
    const TProject &ActiveProject() const { return State().ActiveProject; }
    const TTargetObject &ActiveTarget() const { return State().ActiveTarget; }
    int ActiveBausteinId() const { return State().ActiveBausteinId; }

    void ShowStatus(const QString &AText) override { SetStatusMessage(AText); }
    void ShowTransientStatus(const QString &AText, int ADurationMs) override;
    QString SettledStatus() override;
    // Runs a command after storing what was typed into the detail fields, and shows a
    // failed local query instead of ending the program.
    void RunCommand(const std::function<void()> &ACommand) override;
    void RunFieldEvent(const std::function<void()> &AEvent) override;

    // Commands of the menus, the tool bar and the tree's context menu.
    void DoImportCatalog();
    void DoCreateProject();
    void DoOpenProject();
    void DoCloseProject();
    void DoEditProject();
    void DoDeleteProject();
    void DoRefreshProject();
    void DoApplyRecommendations();
    void DoViewBaustein();
    void DoCatalogSearch();
    // The program, its catalogs and their licences.
    void DoShowAbout();
    void DoShowSollIstReport();
    void DoShowCockpit();
    void DoShowReferenceDocs();
    void DoManageMembers();
    void DoRelogin();
    void DoSwitchUser();
    void endProgramm();

  protected:
    void closeEvent(QCloseEvent *AEvent) override;

  private:
    // f_main.cpp
    void FormCreate();
    void FormCloseQuery();
    void ActivateWithContext();
    void BindCommand(QAction *AAction, void (TMainForm::*ACommand)());

    // f_main_layout.cpp
    void BuildWindow();
    void BuildMenus();
    void BuildFileMenu();
    void BuildProjectMenu();
    void BuildReportAndCatalogMenus();
    void BuildHelpMenu();
    void BuildToolBar();
    QToolButton *AddToolButton(const QString &AName, const QString &ACaption,
                               const std::function<void()> &ACommand);
    void BuildStatusBar();
    QWidget *BuildLeftPanel();
    void ConnectTargetPanel();
    void ConnectRequirementPanel();
    // The window's own reactions to the session, after the panels' ones.
    void ConnectSession();
    void RestoreWindowLayout();
    void SaveWindowLayout();

    // f_main_state.cpp
    void UpdateUiState();
    void UpdateProjectCommands();
    void UpdateTargetCommands();
    void UpdateWindowTitle();
    void UpdateModeStatus();
    void UpdateProjectStatus();
    void SetStatusMessage(const QString &AText);
    void StatusTimerFired();
    // The progress texts of the project, the active target and its tree node from the summaries.
    void ShowProgress();
    void RefreshTargetProgress();

    // f_main_review.cpp
    void ConnectNotifications();
    void ShowNotifications();
    void OpenNotification(const TNotification &ANotification);
    // Shows the target, Baustein and requirement an item of the cockpit or a notification names.
    void NavigateToItem(const TCockpitItem &AItem);

    // f_main_session.cpp
    void InstallReloginHandler();
    void StartSessionTimer();
    void CheckRemoteSession();
    // Stores typed input and the selection, then closes the project.
    void ResetProjectState();

    // f_main_projects.cpp
    void ActivateNewProject(const TProject &AProject, int AScopeId);
    void ActivateOpenedProject(const TProject &AProject);
    void ClearActiveProject();

    // f_main_catalog.cpp
    void ReloadCatalog();
    // Loads the open project's catalog when the window shows another one.
    void FollowProjectCatalog();

    // f_main_bausteine.cpp
    void ConnectBausteinPanel();
    void ShowActiveBaustein();
    void ShowAssignments();
    void ShowUnassignedHint(TApplicabilityStatus AStatus);

    // f_main_targets.cpp
    void SelectTarget(int ATargetId, bool AAllowSwitch);
    void ShowActiveTarget();
    // The status message that the chosen target handed over to the one its assignments come from.
    void ExplainSwitchToSource();
    void ShowAssignmentStatus(int AAssignedCount);

    // Decides what the open project's selection and data are; the window shows it.
    TProjectSession *FSession = nullptr;
    TTargetTreePanel *FTargetPanel = nullptr;
    TBausteinPanel *FBausteinPanel = nullptr;
    TRequirementPanel *FRequirementPanel = nullptr;
    QTimer *FSessionTimer = nullptr;
    QTimer *FStatusTimer = nullptr;
    QString FStatusPreviousMessage;
    bool FDestroying = false;
    // Commands and field events running now; timers start nothing beside them.
    int FCommandDepth = 0;
    bool FReactivateAfterCommand = false;

    // Menus and tool bar.
    QToolBar *ToolBar = nullptr;
    QToolButton *btnToolNewProject = nullptr;
    QToolButton *btnToolOpenProject = nullptr;
    QToolButton *btnToolRefresh = nullptr;
    QToolButton *btnToolAddTarget = nullptr;
    QToolButton *btnToolImportCatalog = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuProject = nullptr;
    QMenu *mnuReports = nullptr;
    QMenu *mnuCatalog = nullptr;
    QAction *mnuImportCatalog = nullptr;
    QAction *mnuNewProject = nullptr;
    QAction *mnuOpenProject = nullptr;
    QAction *mnuCloseProject = nullptr;
    QAction *mnuExit = nullptr;
    QAction *mnuRefreshProject = nullptr;
    QAction *mnuEditProject = nullptr;
    QAction *mnuDeleteProject = nullptr;
    QAction *mnuManageMembers = nullptr;
    QAction *mnuNotifications = nullptr;
    QAction *mnuSwitchUser = nullptr;
    QAction *mnuRelogin = nullptr;
    QAction *mnuAddTarget = nullptr;
    QAction *mnuEditTarget = nullptr;
    QAction *mnuMoveTarget = nullptr;
    QAction *mnuDeleteTarget = nullptr;
    QAction *mnuLockTarget = nullptr;
    QAction *mnuApplyRecommendations = nullptr;
    QAction *mnuSollIst = nullptr;
    QAction *mnuCockpit = nullptr;
    QAction *mnuReferenceDocs = nullptr;
    QAction *mnuViewBaustein = nullptr;
    QAction *mnuCatalogSearch = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuAbout = nullptr;

    // Status bar panels 0 (project and target), 1 (messages) and 2 (mode).
    TStatusPanel *FStatusProject = nullptr;
    TStatusPanel *FStatusMessage = nullptr;
    TStatusPanel *FStatusMode = nullptr;

    QSplitter *splMain = nullptr;
    QWidget *pnlLeft = nullptr;
};
