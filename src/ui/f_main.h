#pragma once

// The main window: target-object tree, Baustein list, requirements grid, detail panel,
// measures and routing slip around one open project. It reaches the data only through
// the four repositories of the application context and learns the mode only through
// IsRemote. The window's code is split along its seams:
//   f_main.cpp           creation, binding to the context, closing
//   f_main_layout.cpp    the controls, menus, tool bar and status bar
//   f_main_state.cpp     predicates, enabling, title, status texts and progress
//   f_main_projects.cpp  the project commands
//   f_main_catalog.cpp   the catalog, its import and the Baustein list
//   f_main_targets.cpp   the target-object tree
//   f_main_session.cpp   the remembered selection
// The command handlers catch every std::exception (a failed local query) and show it.

#include "IsmsDomain.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;

class TMainForm : public QMainWindow
{
    Q_OBJECT

  public:
    explicit TMainForm(QWidget *AParent = nullptr);
    ~TMainForm() override;

    TAppContext *AppContext() const { return FContext; }
    // Binds the window to the context (never owned) and activates it.
    void SetAppContext(TAppContext *AContext);

    const TProject &ActiveProject() const { return FActiveProject; }
    const TTargetObject &ActiveTarget() const { return FActiveTarget; }
    int ActiveBausteinId() const { return FActiveBausteinId; }

    // Shows AText in the message panel for ADurationMs, then the text before it returns.
    void ShowTransientStatus(const QString &AText, int ADurationMs);

    // Commands of the menus and the tool bar.
    void DoImportCatalog();
    void DoCreateProject();
    void DoOpenProject();
    void DoCloseProject();
    void DoEditProject();
    void DoDeleteProject();
    void DoRefreshProject();
    void endProgramm();

  protected:
    void closeEvent(QCloseEvent *AEvent) override;

  private:
    // f_main.cpp
    void FormCreate();
    void FormCloseQuery();
    void ActivateWithContext();
    // The relogin handler of server mode: a new login, then the window re-activated.
    bool ReloginAndReactivate();
    void RunCommand(const std::function<void()> &ACommand);
    void BindCommand(QAction *AAction, void (TMainForm::*ACommand)());

    // f_main_layout.cpp
    void BuildWindow();
    void BuildMenus();
    QAction *AddMenuItem(QMenu *AMenu, const QString &AName, const QString &ACaption);
    void BuildToolBar();
    QToolButton *AddToolButton(const QString &AName, const QString &ACaption, void (TMainForm::*ACommand)());
    void BuildStatusBar();
    QWidget *BuildLeftPanel();
    QGroupBox *BuildTargetGroup();
    QGroupBox *BuildBausteinGroup();
    QWidget *BuildCenterPanel();
    QGroupBox *BuildRequirementGroup();
    QWidget *BuildReviewPanel();
    QWidget *BuildDetailPanel();
    QGroupBox *BuildMeasureGroup();
    void BuildContextMenus();

    // f_main_state.cpp
    bool HasProject() const;
    bool IsRemote() const;
    bool CanEditProject() const;
    QString EffectiveRole() const;
    bool IsProjectOwner() const;
    bool CanManageMembers() const;
    bool CanLockModel() const;
    bool CanEditStructure() const;
    bool CanMoveOrDeleteTarget() const;
    bool IsViewer() const;
    void UpdateUiState();
    void UpdateCommandEnabling();
    void DisableUnbuiltControls();
    void UpdateWindowTitle();
    void UpdateModeStatus();
    void UpdateProjectStatus();
    void StatusTimerFired();
    void RefreshProjectProgress();
    void RefreshTargetProgress();
    void UpdateDetailEnabling();
    void ClearRequirementView();

    // f_main_projects.cpp
    void ActivateNewProject(const TProject &AProject, int AScopeId);
    void ActivateOpenedProject(const TProject &AProject);
    void ClearActiveProject();

    // f_main_catalog.cpp
    void ReloadCatalog();
    void LoadBausteinTree();
    QString BausteinNodeCaption(const TBaustein &ABaustein) const;

    // f_main_targets.cpp
    void LoadTargetTree(int APreferredId);
    void InsertTargetNodes(const TTargetObjectList &AObjects);
    int ChooseInitialTarget(const TTargetObjectList &AObjects, int APreferredId);
    bool TargetHasAssignments(int ATargetId);
    int FindTargetWithAssignments(const TTargetObjectList &AObjects);
    QString TargetNodeCaption(const TTargetObject &AObject) const;
    void SelectTarget(int ATargetId);
    void SelectTargetNode(int ATargetId);
    bool IsAssignedBaustein(int ABausteinId) const;

    // f_main_session.cpp
    void SaveSessionState();
    void RestoreLastSelection(int AProjectId, int &APreferredTargetId);

    TAppContext *FContext = nullptr;
    TProject FActiveProject;
    TTargetObject FActiveTarget;
    int FActiveBausteinId = 0;
    int FActiveRequirementId = 0;
    QVector<TBaustein> FCatalogBausteine;
    QVector<TRequirement> FCatalogRequirements;
    // Own assignments of the active target.
    QHash<int, TApplicabilityStatus> FApplicabilityMap;
    QHash<int, TReportSummary> FSummariesByTarget;
    // Why the project's progress could not be computed; empty when it could.
    QString FProgressError;
    QHash<int, int> FLastBausteinByTarget;
    QHash<int, int> FLastRequirementByTarget;
    QTimer *FSessionTimer = nullptr;
    QTimer *FStatusTimer = nullptr;
    QString FStatusPreviousMessage;
    bool FBlockTargetSelection = false;
    bool FDestroying = false;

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
    QAction *mnuViewBaustein = nullptr;
    QAction *mnuCatalogSearch = nullptr;
    QMenu *mnuTargets = nullptr;
    QMenu *mnuBaustein = nullptr;

    // Status bar panels 0 (project and target), 1 (messages) and 2 (mode).
    QLabel *FStatusProject = nullptr;
    QLabel *FStatusMessage = nullptr;
    QLabel *FStatusMode = nullptr;

    // Left side: targets and Bausteine.
    QSplitter *splMain = nullptr;
    QWidget *pnlLeft = nullptr;
    QGroupBox *grpTargets = nullptr;
    QLabel *lblProjectProgress = nullptr;
    QProgressBar *pbProjectProgress = nullptr;
    QTreeWidget *tvTargets = nullptr;
    QGroupBox *grpBausteine = nullptr;
    QLineEdit *edtBausteinSearch = nullptr;
    QLabel *lblStatusFilter = nullptr;
    QCheckBox *chkFilterRequired = nullptr;
    QCheckBox *chkFilterPossible = nullptr;
    QCheckBox *chkFilterNotApplicable = nullptr;
    QCheckBox *chkFilterUndefined = nullptr;
    QCheckBox *chkHighlightRecommendations = nullptr;
    QTreeWidget *tvBausteine = nullptr;

    // Centre: requirements, routing slip, detail and measures.
    QWidget *pnlCenter = nullptr;
    QSplitter *splCenter = nullptr;
    QGroupBox *grpRequirements = nullptr;
    QLabel *lblTargetProgress = nullptr;
    QProgressBar *pbTargetProgress = nullptr;
    QLabel *lblBaustein = nullptr;
    QComboBox *cboAssignedBausteine = nullptr;
    QLabel *lblReqStatusFilter = nullptr;
    QCheckBox *chkReqFilterOpen = nullptr;
    QCheckBox *chkReqFilterPartial = nullptr;
    QCheckBox *chkReqFilterFulfilled = nullptr;
    QCheckBox *chkReqFilterNotApplicable = nullptr;
    QWidget *FReviewPanel = nullptr;
    QLabel *lblReview = nullptr;
    QPushButton *btnReviewSubmit = nullptr;
    QPushButton *btnReviewReturn = nullptr;
    QPushButton *btnReviewAccept = nullptr;
    QComboBox *cboReviewer = nullptr;
    QPushButton *btnReviewHistory = nullptr;
    QTableWidget *sgRequirements = nullptr;
    QWidget *pnlDetail = nullptr;
    QLabel *lblRequirementText = nullptr;
    QTextEdit *reRequirementText = nullptr;
    QLabel *lblStatus = nullptr;
    QComboBox *cboAssessmentStatus = nullptr;
    QLabel *lblResponsible = nullptr;
    QLineEdit *edtResponsible = nullptr;
    QCheckBox *chkHasDueDate = nullptr;
    QDateEdit *dtpDueDate = nullptr;
    QLabel *lblAssessmentNote = nullptr;
    QPushButton *btnExpandNote = nullptr;
    QPlainTextEdit *memAssessmentNote = nullptr;
    QGroupBox *grpMeasures = nullptr;
    QTableWidget *sgMeasures = nullptr;
    QPushButton *btnAddMeasure = nullptr;
    QPushButton *btnEditMeasure = nullptr;
    QPushButton *btnDeleteMeasure = nullptr;
};
