// The frame of the main window: menus, tool bar, status bar, and where the panels sit.

#include "f_main.h"

#include "BausteinPanel.h"
#include "ControlBuilders.h"
#include "Mnemonics.h"
#include "RequirementPanel.h"
#include "StatusPanel.h"
#include "TargetCommands.h"
#include "TargetTreePanel.h"
#include "UiFonts.h"
#include "WindowLayoutStore.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Width and height in pixels the window opens with when no stored geometry can be used.
constexpr QSize describedSize{1400, 850};
// Least width in pixels of every tool button made by AddToolButton.
constexpr int toolButtonWidth = 122;
} // namespace

// Menus, tool bar, status bar and panels are all built before the Connect calls, because
// ConnectTargetPanel binds the target menu items and the Connect methods hand the session to
// panels that must already exist.
void TMainForm::BuildWindow()
{
    setWindowTitle(u"ISMS Werkzeug"_s);
    setFont(DefaultUiFont());
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();

    // Children cannot collapse, so dragging the handle never hides the tree or the requirements;
    // each side keeps at least its minimum width.
    splMain = Named(new QSplitter(Qt::Horizontal, this), u"splMain"_s);
    splMain->setHandleWidth(4);
    splMain->setChildrenCollapsible(false);
    splMain->addWidget(BuildLeftPanel());
    FRequirementPanel = new TRequirementPanel(splMain);
    splMain->addWidget(FRequirementPanel);
    // Stretch factor 1 on index 1 only: when the window grows, the requirement panel takes the
    // extra width and the left panel keeps its size.
    splMain->setStretchFactor(1, 1);
    // The described 320 px are the least width; captions with their protection need want more.
    splMain->setSizes({420, 980});
    setCentralWidget(splMain);
    ConnectTargetPanel();
    ConnectBausteinPanel();
    ConnectRequirementPanel();
    ConnectNotifications();
    ConnectSession();
}

// The described size where the screen has room for it; a 1366 × 768 screen gets all it has.
void TMainForm::RestoreWindowLayout()
{
    const TWindowLayout layout = TWindowLayoutStore::Load();
    // The fallback runs when nothing was stored or restoreGeometry rejects the stored bytes, for
    // instance geometry from another screen setup.
    if (layout.Geometry.isEmpty() || !restoreGeometry(layout.Geometry)) {
        // Without a screen the described size itself serves as the available area, so the window
        // opens at 1400 × 850.
        const QRect available = screen() ? screen()->availableGeometry() : QRect(QPoint(), describedSize);
        // A margin of 16 × 40 is kept off the available area; with 1366 × 728 available the window
        // gets 1366 − 16 by 728 − 40, which is 1350 × 688, and a large screen keeps 1400 × 850.
        resize(describedSize.boundedTo(available.size() - QSize(16, 40)));
        // Subtracting the window's own centre from the area's centre gives the top-left corner
        // that centres the window.
        move(available.center() - rect().center());
    }
    // Splitter states are restored only when stored, so a first start keeps the 420 / 980 split
    // set in BuildWindow.
    if (!layout.MainSplitter.isEmpty())
        splMain->restoreState(layout.MainSplitter);
    if (!layout.CenterSplitter.isEmpty())
        FRequirementPanel->restoreState(layout.CenterSplitter);
}

void TMainForm::SaveWindowLayout()
{
    // Geometry and both splitter states are stored together, in the same structure that
    // RestoreWindowLayout loads.
    TWindowLayoutStore::Save(
        TWindowLayout{saveGeometry(), splMain->saveState(), FRequirementPanel->saveState()});
}

void TMainForm::BuildMenus()
{
    menuBar()->setObjectName(u"MainMenu"_s);
    BuildFileMenu();
    BuildProjectMenu();
    BuildReportAndCatalogMenus();
    BuildHelpMenu();
    // Mnemonics are assigned for four menus; the help menu keeps its captions as built.
    for (QMenu *menu : {mnuFile, mnuProject, mnuReports, mnuCatalog})
        AssignMnemonics(menu);
}

void TMainForm::BuildFileMenu()
{
    mnuFile = Named(menuBar()->addMenu(u"&Datei"_s), u"mnuFile"_s);
    mnuImportCatalog = NewMenuItem(mnuFile, u"mnuImportCatalog"_s, u"IT-Grundschutz XML importieren…"_s);
    mnuNewProject = NewMenuItem(mnuFile, u"mnuNewProject"_s, u"Neues Projekt…"_s);
    mnuOpenProject = NewMenuItem(mnuFile, u"mnuOpenProject"_s, u"Projekt öffnen…"_s);
    mnuCloseProject = NewMenuItem(mnuFile, u"mnuCloseProject"_s, u"Projekt schließen"_s);
    mnuFile->addSeparator();
    mnuExit = NewMenuItem(mnuFile, u"mnuExit"_s, u"Beenden"_s);
    BindCommand(mnuImportCatalog, &TMainForm::DoImportCatalog);
    BindCommand(mnuNewProject, &TMainForm::DoCreateProject);
    BindCommand(mnuOpenProject, &TMainForm::DoOpenProject);
    BindCommand(mnuCloseProject, &TMainForm::DoCloseProject);
    BindCommand(mnuExit, &TMainForm::endProgramm);
}

void TMainForm::BuildProjectMenu()
{
    mnuProject = Named(menuBar()->addMenu(u"&Projekt"_s), u"mnuProject"_s);
    mnuRefreshProject = NewMenuItem(mnuProject, u"mnuRefreshProject"_s, u"Aktualisieren"_s);
    // F5 refreshes the project from anywhere in the window, the same command as the tool bar
    // button.
    mnuRefreshProject->setShortcut(QKeySequence(Qt::Key_F5));
    mnuProject->addSeparator();
    mnuEditProject = NewMenuItem(mnuProject, u"mnuEditProject"_s, u"Projekteigenschaften…"_s);
    mnuDeleteProject = NewMenuItem(mnuProject, u"mnuDeleteProject"_s, u"Projekt löschen…"_s);
    mnuManageMembers = NewMenuItem(mnuProject, u"mnuManageMembers"_s, u"Projektmitglieder…"_s);
    mnuNotifications = NewMenuItem(mnuProject, u"mnuNotifications"_s, u"Mitteilungen…"_s);
    mnuSwitchUser = NewMenuItem(mnuProject, u"mnuSwitchUser"_s, u"Abmelden / Benutzer wechseln…"_s);
    mnuRelogin = NewMenuItem(mnuProject, u"mnuRelogin"_s, u"Server-Sitzung erneuern…"_s);
    mnuProject->addSeparator();
    // The five target items get no command here: ConnectTargetPanel binds them to the target
    // panel's commands once that panel exists.
    mnuAddTarget = NewMenuItem(mnuProject, u"mnuAddTarget"_s, u"Zielobjekt hinzufügen…"_s);
    mnuEditTarget = NewMenuItem(mnuProject, u"mnuEditTarget"_s, u"Zielobjekt bearbeiten…"_s);
    mnuMoveTarget = NewMenuItem(mnuProject, u"mnuMoveTarget"_s, u"Zielobjekt verschieben…"_s);
    mnuDeleteTarget = NewMenuItem(mnuProject, u"mnuDeleteTarget"_s, u"Zielobjekt löschen…"_s);
    mnuLockTarget = NewMenuItem(mnuProject, u"mnuLockTarget"_s, u"Modell festziehen"_s);
    mnuProject->addSeparator();
    mnuApplyRecommendations =
        NewMenuItem(mnuProject, u"mnuApplyRecommendations"_s, u"Baustein-Empfehlungen übernehmen…"_s);
    // Each item runs its TMainForm method through BindCommand; items created without a call here
    // get their behaviour elsewhere.
    BindCommand(mnuRefreshProject, &TMainForm::DoRefreshProject);
    BindCommand(mnuEditProject, &TMainForm::DoEditProject);
    BindCommand(mnuDeleteProject, &TMainForm::DoDeleteProject);
    BindCommand(mnuManageMembers, &TMainForm::DoManageMembers);
    BindCommand(mnuSwitchUser, &TMainForm::DoSwitchUser);
    BindCommand(mnuRelogin, &TMainForm::DoRelogin);
    BindCommand(mnuApplyRecommendations, &TMainForm::DoApplyRecommendations);
}

void TMainForm::BuildReportAndCatalogMenus()
{
    mnuReports = Named(menuBar()->addMenu(u"&Berichte"_s), u"mnuReports"_s);
    mnuSollIst = NewMenuItem(mnuReports, u"mnuSollIst"_s, u"Soll-Ist-Übersicht…"_s);
    mnuCockpit = NewMenuItem(mnuReports, u"mnuCockpit"_s, u"Aufgaben-Cockpit…"_s);
    // Ctrl+Shift+A opens the cockpit; Ctrl+Shift+F below opens the full-text search.
    mnuCockpit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    BindCommand(mnuSollIst, &TMainForm::DoShowSollIstReport);
    mnuReferenceDocs = NewMenuItem(mnuReports, u"mnuReferenceDocs"_s, u"Referenzdokumente…"_s);
    BindCommand(mnuCockpit, &TMainForm::DoShowCockpit);
    BindCommand(mnuReferenceDocs, &TMainForm::DoShowReferenceDocs);

    mnuCatalog = Named(menuBar()->addMenu(u"&Katalog"_s), u"mnuCatalog"_s);
    mnuViewBaustein = NewMenuItem(mnuCatalog, u"mnuViewBaustein"_s, u"Baustein anzeigen…"_s);
    mnuCatalogSearch = NewMenuItem(mnuCatalog, u"mnuCatalogSearch"_s, u"Volltextsuche…"_s);
    mnuCatalogSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    BindCommand(mnuViewBaustein, &TMainForm::DoViewBaustein);
    BindCommand(mnuCatalogSearch, &TMainForm::DoCatalogSearch);
}

void TMainForm::BuildHelpMenu()
{
    mnuHelp = Named(menuBar()->addMenu(u"&Hilfe"_s), u"mnuHelp"_s);
    mnuAbout = NewMenuItem(mnuHelp, u"mnuAbout"_s, u"Über ISMS Werkzeug…"_s);
    BindCommand(mnuAbout, &TMainForm::DoShowAbout);
}

QToolButton *TMainForm::AddToolButton(const QString &AName, const QString &ACaption,
                                      const std::function<void()> &ACommand)
{
    // Buttons show text only, so the caption alone decides their width above the least width.
    auto *button = Named(new QToolButton(ToolBar), AName);
    button->setText(ACaption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The described width is the least one: a longer caption widens the button.
    button->setMinimumWidth(toolButtonWidth);
    ToolBar->addWidget(button);
    // A click runs its command through RunCommand, the same path the target panel's recommendation
    // request takes in ConnectTargetPanel.
    connect(button, &QToolButton::clicked, this, [this, ACommand] { RunCommand(ACommand); });
    return button;
}

void TMainForm::BuildToolBar()
{
    ToolBar = Named(addToolBar(u"Werkzeugleiste"_s), u"ToolBar"_s);
    // The tool bar cannot be moved, so the frame keeps the same order of bars from start to start.
    ToolBar->setMovable(false);
    btnToolNewProject =
        AddToolButton(u"btnToolNewProject"_s, u"Neues Projekt"_s, [this] { DoCreateProject(); });
    btnToolOpenProject =
        AddToolButton(u"btnToolOpenProject"_s, u"Projekt öffnen"_s, [this] { DoOpenProject(); });
    btnToolRefresh = AddToolButton(u"btnToolRefresh"_s, u"Aktualisieren"_s, [this] { DoRefreshProject(); });
    // FTargetPanel is read only when the button is clicked, so it can be built later in
    // BuildLeftPanel.
    btnToolAddTarget = AddToolButton(u"btnToolAddTarget"_s, u"Zielobjekt hinzufügen"_s,
                                     [this] { FTargetPanel->Commands()->AddTarget(); });
    btnToolImportCatalog =
        AddToolButton(u"btnToolImportCatalog"_s, u"Katalog importieren"_s, [this] { DoImportCatalog(); });
}

void TMainForm::BuildStatusBar()
{
    statusBar()->setObjectName(u"StatusBar"_s);
    FStatusProject = new TStatusPanel(u"pnlStatusProject"_s, statusBar());
    FStatusMessage = new TStatusPanel(u"pnlStatusMessage"_s, statusBar());
    FStatusMode = new TStatusPanel(u"pnlStatusMode"_s, statusBar());
    // The described widths (500, 450, 350) share the bar in that ratio.
    statusBar()->addWidget(FStatusProject, 10);
    statusBar()->addWidget(FStatusMessage, 9);
    statusBar()->addWidget(FStatusMode, 7);
}

QWidget *TMainForm::BuildLeftPanel()
{
    pnlLeft = Named(new QWidget(this), u"pnlLeft"_s);
    // The left panel never gets narrower than 320 px, which the splitter honours since its
    // children cannot collapse.
    pnlLeft->setMinimumWidth(320);
    FTargetPanel = new TTargetTreePanel(pnlLeft);
    FBausteinPanel = new TBausteinPanel(pnlLeft);
    auto *layout = new QVBoxLayout(pnlLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch factors share the left panel's height evenly between the target tree and the
    // Baustein list.
    layout->addWidget(FTargetPanel, 1);
    layout->addWidget(FBausteinPanel, 1);
    return pnlLeft;
}

void TMainForm::ConnectSession()
{
    // The session announces changes and the window answers them; the panels themselves do not
    // listen here.
    connect(FSession, &TProjectSession::activeTargetChanged, this, &TMainForm::ShowActiveTarget);
    connect(FSession, &TProjectSession::activeBausteinChanged, this, &TMainForm::ShowActiveBaustein);
    // The applicability status of the chosen Baustein goes along, so that ShowUnassignedHint can
    // pick its text.
    connect(FSession, &TProjectSession::unassignedBausteinChosen, this, &TMainForm::ShowUnassignedHint);
    connect(FSession, &TProjectSession::assignmentsChanged, this, &TMainForm::ShowAssignments);
    connect(FSession, &TProjectSession::progressChanged, this, &TMainForm::ShowProgress);
}

void TMainForm::ConnectRequirementPanel()
{
    FRequirementPanel->SetSession(FSession, this);
}

void TMainForm::ConnectTargetPanel()
{
    FTargetPanel->SetSession(FSession, this);
    TTargetCommands *commands = FTargetPanel->Commands();
    // Each pair joins a menu action to a member of TTargetCommands, which Bind then connects on
    // the panel's command object.
    for (const auto &[item, command] : {std::pair{mnuAddTarget, &TTargetCommands::AddTarget},
                                        std::pair{mnuEditTarget, &TTargetCommands::EditTarget},
                                        std::pair{mnuMoveTarget, &TTargetCommands::MoveTarget},
                                        std::pair{mnuDeleteTarget, &TTargetCommands::DeleteTarget},
                                        std::pair{mnuLockTarget, &TTargetCommands::ToggleModelLock}})
        commands->Bind(item, command);
    // A recommendation request from the tree runs the same DoApplyRecommendations as the project
    // menu item, through RunCommand.
    connect(FTargetPanel, &TTargetTreePanel::RecommendationsRequested, this,
            [this] { RunCommand([this] { DoApplyRecommendations(); }); });
}
