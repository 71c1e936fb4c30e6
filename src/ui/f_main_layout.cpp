// The controls of the main window, built in code with their documented names.

#include "f_main.h"

#include "DomainTexts.h"
#include "UiFonts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Shared tooltip for the Baustein status label and its four filter check boxes, applied through
// SetHint.
const QString CBausteinFilterHint =
    u"Begrenzt die Bausteinliste auf die gewählten Stati. Ohne Haken werden alle Bausteine angezeigt. "
    "Mehrere Stati können kombiniert werden."_s;
const QString CRequirementFilterHint =
    u"Begrenzt die Anforderungstabelle auf die gewählten Stati. Ohne Haken werden alle "
    "Anforderungen angezeigt. "
    "Mehrere Stati können kombiniert werden."_s;

// Sets the Qt object name and returns the same pointer with its own static type. This lets a
// control be created, named and stored in a typed member in one expression, as every builder below
// does.
template <typename TControl> TControl *Named(TControl *AControl, const QString &AName)
{
    AControl->setObjectName(AName);
    return AControl;
}

// Passes the parent to the constructor, so Qt's parent ownership deletes the label together with
// its parent; the check box and button helpers below work the same way.
QLabel *NewLabel(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QLabel(AText, AParent), AName);
}

QCheckBox *NewCheckBox(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QCheckBox(AText, AParent), AName);
}

QPushButton *NewButton(const QString &AName, const QString &AText, QWidget *AParent)
{
    return Named(new QPushButton(AText, AParent), AName);
}

// The range 0 to 100 treats the value as a percentage. The bar starts hidden, and nothing in this
// file makes it visible.
QProgressBar *NewProgressBar(const QString &AName, QWidget *AParent)
{
    auto *bar = Named(new QProgressBar(AParent), AName);
    bar->setRange(0, 100);
    bar->setVisible(false);
    return bar;
}

// The tree has no header and no in-place editing. CustomContextMenu makes a right click emit
// customContextMenuRequested instead of showing Qt's default menu, which leaves room for the menus
// built in BuildContextMenus.
QTreeWidget *NewTree(const QString &AName, QWidget *AParent)
{
    auto *tree = Named(new QTreeWidget(AParent), AName);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

// One fixed header row, whole rows selected, columns the user may resize.
QTableWidget *NewGrid(const QString &AName, const QStringList &AHeaders, const QVector<int> &AWidths,
                      QWidget *AParent)
{
    // Starts with zero rows, and the column count comes from the headers. Widths are applied by
    // index only for as many entries as AWidths holds, so columns without a width entry keep Qt's
    // default width.
    auto *grid = Named(new QTableWidget(0, AHeaders.size(), AParent), AName);
    grid->setHorizontalHeaderLabels(AHeaders);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    // Each row is 20 pixels high, because the hidden row header still sets the default section
    // size.
    grid->verticalHeader()->setDefaultSectionSize(20);
    for (int column = 0; column < AWidths.size(); ++column)
        grid->setColumnWidth(column, AWidths.at(column));
    return grid;
}

// Gives every control in the list the same tooltip, so hovering the label or any of the check
// boxes shows one explanation.
void SetHint(const QList<QWidget *> &AControls, const QString &AHint)
{
    for (QWidget *control : AControls)
        control->setToolTip(AHint);
}
} // namespace

// Builds the whole window. The menus, tool bar and status bar come first, then the splitter with
// both panels. BuildContextMenus runs last because it parents its menus to tvTargets and
// tvBausteine, which exist only after the panels are built.
void TMainForm::BuildWindow()
{
    setWindowTitle(u"ISMS Werkzeug"_s);
    setFont(DefaultUiFont());
    resize(1400, 850);
    // Centers the window on the available screen area, which is why the resize must come first.
    // For example, an available area of 1920x1040 at the origin has its center at (959,519), and
    // the 1400x850 rect has its center at (699,424), so the window moves to (260,95). The check
    // skips this step when no screen is known.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();

    splMain = Named(new QSplitter(Qt::Horizontal, this), u"splMain"_s);
    splMain->setHandleWidth(4);
    splMain->addWidget(BuildLeftPanel());
    splMain->addWidget(BuildCenterPanel());
    // Stretch factor 1 on the center panel gives it all extra width. The starting sizes 320 + 1080
    // add up to the 1400-pixel width of the window.
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({320, 1080});
    setCentralWidget(splMain);
    BuildContextMenus();
}

// Adds a captioned action with an object name. The context menu builders ignore the returned
// pointer and keep only the name.
QAction *TMainForm::AddMenuItem(QMenu *AMenu, const QString &AName, const QString &ACaption)
{
    auto *action = Named(AMenu->addAction(ACaption), AName);
    return action;
}

// Creates the four top-level menus and stores every action in a member so other code can reach it.
void TMainForm::BuildMenus()
{
    menuBar()->setObjectName(u"MainMenu"_s);
    mnuFile = Named(menuBar()->addMenu(u"Datei"_s), u"mnuFile"_s);
    mnuImportCatalog = AddMenuItem(mnuFile, u"mnuImportCatalog"_s, u"IT-Grundschutz XML importieren…"_s);
    mnuNewProject = AddMenuItem(mnuFile, u"mnuNewProject"_s, u"Neues Projekt…"_s);
    mnuOpenProject = AddMenuItem(mnuFile, u"mnuOpenProject"_s, u"Projekt öffnen…"_s);
    mnuCloseProject = AddMenuItem(mnuFile, u"mnuCloseProject"_s, u"Projekt schließen"_s);
    mnuFile->addSeparator();
    mnuExit = AddMenuItem(mnuFile, u"mnuExit"_s, u"Beenden"_s);

    mnuProject = Named(menuBar()->addMenu(u"Projekt"_s), u"mnuProject"_s);
    mnuRefreshProject = AddMenuItem(mnuProject, u"mnuRefreshProject"_s, u"Aktualisieren"_s);
    // F5 triggers the refresh.
    mnuRefreshProject->setShortcut(QKeySequence(Qt::Key_F5));
    mnuProject->addSeparator();
    mnuEditProject = AddMenuItem(mnuProject, u"mnuEditProject"_s, u"Projekteigenschaften…"_s);
    mnuDeleteProject = AddMenuItem(mnuProject, u"mnuDeleteProject"_s, u"Projekt löschen…"_s);
    mnuManageMembers = AddMenuItem(mnuProject, u"mnuManageMembers"_s, u"Projektmitglieder…"_s);
    mnuNotifications = AddMenuItem(mnuProject, u"mnuNotifications"_s, u"Mitteilungen…"_s);
    mnuSwitchUser = AddMenuItem(mnuProject, u"mnuSwitchUser"_s, u"Abmelden / Benutzer wechseln…"_s);
    mnuRelogin = AddMenuItem(mnuProject, u"mnuRelogin"_s, u"Server-Sitzung erneuern…"_s);
    mnuProject->addSeparator();
    mnuAddTarget = AddMenuItem(mnuProject, u"mnuAddTarget"_s, u"Zielobjekt hinzufügen…"_s);
    mnuEditTarget = AddMenuItem(mnuProject, u"mnuEditTarget"_s, u"Zielobjekt bearbeiten…"_s);
    mnuMoveTarget = AddMenuItem(mnuProject, u"mnuMoveTarget"_s, u"Zielobjekt verschieben…"_s);
    mnuDeleteTarget = AddMenuItem(mnuProject, u"mnuDeleteTarget"_s, u"Zielobjekt löschen…"_s);
    mnuLockTarget = AddMenuItem(mnuProject, u"mnuLockTarget"_s, u"Modell festziehen"_s);
    mnuProject->addSeparator();
    mnuApplyRecommendations =
        AddMenuItem(mnuProject, u"mnuApplyRecommendations"_s, u"Baustein-Empfehlungen übernehmen…"_s);

    mnuReports = Named(menuBar()->addMenu(u"Berichte"_s), u"mnuReports"_s);
    mnuSollIst = AddMenuItem(mnuReports, u"mnuSollIst"_s, u"Soll-Ist-Übersicht…"_s);
    mnuCockpit = AddMenuItem(mnuReports, u"mnuCockpit"_s, u"Aufgaben-Cockpit…"_s);
    mnuCockpit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));

    mnuCatalog = Named(menuBar()->addMenu(u"Katalog"_s), u"mnuCatalog"_s);
    mnuViewBaustein = AddMenuItem(mnuCatalog, u"mnuViewBaustein"_s, u"Baustein anzeigen…"_s);
    mnuCatalogSearch = AddMenuItem(mnuCatalog, u"mnuCatalogSearch"_s, u"Volltextsuche…"_s);
    mnuCatalogSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    // These eight actions are tied to TMainForm commands here through BindCommand. Every other
    // action created in this method is left without a handler in this file.
    BindCommand(mnuImportCatalog, &TMainForm::DoImportCatalog);
    BindCommand(mnuNewProject, &TMainForm::DoCreateProject);
    BindCommand(mnuOpenProject, &TMainForm::DoOpenProject);
    BindCommand(mnuCloseProject, &TMainForm::DoCloseProject);
    BindCommand(mnuExit, &TMainForm::endProgramm);
    BindCommand(mnuRefreshProject, &TMainForm::DoRefreshProject);
    BindCommand(mnuEditProject, &TMainForm::DoEditProject);
    BindCommand(mnuDeleteProject, &TMainForm::DoDeleteProject);
}

// Adds a text-only tool button with a fixed width of 122 pixels, so all buttons line up evenly. A
// click goes through RunCommand with a lambda that calls the member function pointer on this form.
QToolButton *TMainForm::AddToolButton(const QString &AName, const QString &ACaption,
                                      void (TMainForm::*ACommand)())
{
    auto *button = Named(new QToolButton(ToolBar), AName);
    button->setText(ACaption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedWidth(122);
    ToolBar->addWidget(button);
    // A null command leaves the button unconnected, as happens for btnToolAddTarget.
    if (ACommand)
        connect(button, &QToolButton::clicked, this,
                [this, ACommand] { RunCommand([this, ACommand] { (this->*ACommand)(); }); });
    return button;
}

void TMainForm::BuildToolBar()
{
    // The tool bar cannot be moved and has a fixed height of 29 pixels, which leaves room for the
    // fixed-size text buttons.
    ToolBar = Named(addToolBar(u"ToolBar"_s), u"ToolBar"_s);
    ToolBar->setMovable(false);
    ToolBar->setFixedHeight(29);
    btnToolNewProject =
        AddToolButton(u"btnToolNewProject"_s, u"Neues Projekt"_s, &TMainForm::DoCreateProject);
    btnToolOpenProject =
        AddToolButton(u"btnToolOpenProject"_s, u"Projekt öffnen"_s, &TMainForm::DoOpenProject);
    btnToolRefresh = AddToolButton(u"btnToolRefresh"_s, u"Aktualisieren"_s, &TMainForm::DoRefreshProject);
    btnToolAddTarget = AddToolButton(u"btnToolAddTarget"_s, u"Zielobjekt hinzufügen"_s, nullptr);
    btnToolImportCatalog =
        AddToolButton(u"btnToolImportCatalog"_s, u"Katalog importieren"_s, &TMainForm::DoImportCatalog);
}

// Three status labels start empty and have minimum widths of 500, 450 and 350 pixels.
void TMainForm::BuildStatusBar()
{
    statusBar()->setObjectName(u"StatusBar"_s);
    FStatusProject = NewLabel(u"pnlStatusProject"_s, QString(), statusBar());
    FStatusProject->setMinimumWidth(500);
    FStatusMessage = NewLabel(u"pnlStatusMessage"_s, QString(), statusBar());
    FStatusMessage->setMinimumWidth(450);
    FStatusMode = NewLabel(u"pnlStatusMode"_s, QString(), statusBar());
    FStatusMode->setMinimumWidth(350);
    statusBar()->addWidget(FStatusProject);
    statusBar()->addWidget(FStatusMessage);
    // Stretch 1 on the mode label gives it whatever width remains beyond the other two labels'
    // minimums.
    statusBar()->addWidget(FStatusMode, 1);
}

// Zero margins let the groups sit flush against the splitter.
QWidget *TMainForm::BuildLeftPanel()
{
    pnlLeft = Named(new QWidget(this), u"pnlLeft"_s);
    auto *layout = new QVBoxLayout(pnlLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildTargetGroup());
    // Stretch 1 hands the Baustein group every pixel of height that the fixed 280-pixel target
    // group does not use.
    layout->addWidget(BuildBausteinGroup(), 1);
    return pnlLeft;
}

QGroupBox *TMainForm::BuildTargetGroup()
{
    grpTargets = Named(new QGroupBox(u"Zielobjekte"_s, pnlLeft), u"grpTargets"_s);
    // The fixed height keeps the target group from competing with the Baustein tree when the
    // window is resized.
    grpTargets->setFixedHeight(280);
    auto *layout = new QVBoxLayout(grpTargets);
    lblProjectProgress = NewLabel(u"lblProjectProgress"_s, u"Kein Projekt geöffnet"_s, grpTargets);
    lblProjectProgress->setWordWrap(true);
    pbProjectProgress = NewProgressBar(u"pbProjectProgress"_s, grpTargets);
    tvTargets = NewTree(u"tvTargets"_s, grpTargets);
    layout->addWidget(lblProjectProgress);
    layout->addWidget(pbProjectProgress);
    // Within the group, the target tree takes all space left after the progress label and bar.
    layout->addWidget(tvTargets, 1);
    return grpTargets;
}

QGroupBox *TMainForm::BuildBausteinGroup()
{
    grpBausteine = Named(new QGroupBox(u"IT-Grundschutz Bausteine"_s, pnlLeft), u"grpBausteine"_s);
    auto *layout = new QVBoxLayout(grpBausteine);
    edtBausteinSearch = Named(new QLineEdit(grpBausteine), u"edtBausteinSearch"_s);
    edtBausteinSearch->setPlaceholderText(u"Bausteine durchsuchen…"_s);
    edtBausteinSearch->setClearButtonEnabled(true);
    // The tooltip breaks its line with \r\n.
    edtBausteinSearch->setToolTip(u"Filtert die Bausteinliste.\r\nFür eine Volltextsuche über alle "
                                  "Anforderungen: Katalog → Volltextsuche… (Strg+Umschalt+F)"_s);
    lblStatusFilter = NewLabel(u"lblStatusFilter"_s, u"Status"_s, grpBausteine);
    chkFilterRequired = NewCheckBox(u"chkFilterRequired"_s, u"Benötigt"_s, grpBausteine);
    chkFilterPossible = NewCheckBox(u"chkFilterPossible"_s, u"Möglicherweise"_s, grpBausteine);
    chkFilterNotApplicable = NewCheckBox(u"chkFilterNotApplicable"_s, u"Nicht relevant"_s, grpBausteine);
    chkFilterUndefined = NewCheckBox(u"chkFilterUndefined"_s, u"Undefiniert"_s, grpBausteine);
    SetHint(
        {lblStatusFilter, chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined},
        CBausteinFilterHint);
    chkHighlightRecommendations =
        NewCheckBox(u"chkHighlightRecommendations"_s, u"Empfehlungen hervorheben"_s, grpBausteine);
    // Recommendation highlighting is switched on from the start.
    chkHighlightRecommendations->setChecked(true);
    chkHighlightRecommendations->setToolTip(u"★ Kern-Empfehlung, ○ ergänzende Empfehlung"_s);
    tvBausteine = NewTree(u"tvBausteine"_s, grpBausteine);

    // Puts the status label at row 0, column 0, and arranges the four check boxes in two rows
    // across columns 1 and 2, under the search field.
    auto *filters = new QGridLayout;
    filters->addWidget(lblStatusFilter, 0, 0);
    filters->addWidget(chkFilterRequired, 0, 1);
    filters->addWidget(chkFilterPossible, 0, 2);
    filters->addWidget(chkFilterNotApplicable, 1, 1);
    filters->addWidget(chkFilterUndefined, 1, 2);
    layout->addWidget(edtBausteinSearch);
    layout->addLayout(filters);
    layout->addWidget(chkHighlightRecommendations);
    layout->addWidget(tvBausteine, 1);
    return grpBausteine;
}

QWidget *TMainForm::BuildCenterPanel()
{
    pnlCenter = Named(new QWidget(this), u"pnlCenter"_s);
    // The vertical splitter holds the requirement group on top and the detail panel below. Stretch
    // factor 1 gives extra height to the detail panel.
    auto *layout = new QVBoxLayout(pnlCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    splCenter = Named(new QSplitter(Qt::Vertical, pnlCenter), u"splCenter"_s);
    splCenter->setHandleWidth(4);
    splCenter->addWidget(BuildRequirementGroup());
    splCenter->addWidget(BuildDetailPanel());
    splCenter->setStretchFactor(1, 1);
    // 280 for the grid area plus 32 for the routing slip.
    splCenter->setSizes({312, 500});
    layout->addWidget(splCenter);
    return pnlCenter;
}

QGroupBox *TMainForm::BuildRequirementGroup()
{
    grpRequirements = Named(new QGroupBox(u"Anforderungen"_s, pnlCenter), u"grpRequirements"_s);
    auto *layout = new QVBoxLayout(grpRequirements);
    lblTargetProgress = NewLabel(u"lblTargetProgress"_s, QString(), grpRequirements);
    lblTargetProgress->setWordWrap(true);
    // Reserves the height of two text lines for the wrapped progress text.
    lblTargetProgress->setMinimumHeight(2 * lblTargetProgress->fontMetrics().height());
    pbTargetProgress = NewProgressBar(u"pbTargetProgress"_s, grpRequirements);

    lblBaustein = NewLabel(u"lblBaustein"_s, u"Baustein"_s, grpRequirements);
    cboAssignedBausteine = Named(new QComboBox(grpRequirements), u"cboAssignedBausteine"_s);
    cboAssignedBausteine->setMinimumWidth(360);
    lblReqStatusFilter = NewLabel(u"lblReqStatusFilter"_s, u"Status"_s, grpRequirements);
    chkReqFilterOpen = NewCheckBox(u"chkReqFilterOpen"_s, u"Offen"_s, grpRequirements);
    chkReqFilterPartial = NewCheckBox(u"chkReqFilterPartial"_s, u"Teilweise"_s, grpRequirements);
    chkReqFilterFulfilled = NewCheckBox(u"chkReqFilterFulfilled"_s, u"Erfüllt"_s, grpRequirements);
    chkReqFilterNotApplicable = NewCheckBox(u"chkReqFilterNotApplicable"_s, u"Entfällt"_s, grpRequirements);
    SetHint({lblReqStatusFilter, chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled,
             chkReqFilterNotApplicable},
            CRequirementFilterHint);
    auto *row = new QHBoxLayout;
    // Each element is cast to QWidget* because a braced initializer list needs a single element
    // type to be deduced.
    for (QWidget *control :
         {static_cast<QWidget *>(lblBaustein), static_cast<QWidget *>(cboAssignedBausteine),
          static_cast<QWidget *>(lblReqStatusFilter), static_cast<QWidget *>(chkReqFilterOpen),
          static_cast<QWidget *>(chkReqFilterPartial), static_cast<QWidget *>(chkReqFilterFulfilled),
          static_cast<QWidget *>(chkReqFilterNotApplicable)})
        row->addWidget(control);
    row->addStretch(1);

    // Eight headers and eight widths, one for each column.
    sgRequirements = NewGrid(u"sgRequirements"_s,
                             {u"ID"_s, u"Stufe"_s, u"Rolle"_s, u"Status"_s, u"Umsetzung durch"_s, u"Frist"_s,
                              u"Maßnahmen"_s, u"Anforderung"_s},
                             {90, 60, 90, 80, 120, 80, 70, 200}, grpRequirements);
    // Because the last section stretches, the Anforderung column fills whatever width remains, so
    // its 200-pixel entry acts only as the starting width.
    sgRequirements->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(lblTargetProgress);
    layout->addWidget(pbTargetProgress);
    layout->addLayout(row);
    // From top to bottom: progress text, progress bar, filter row, routing slip panel and finally
    // the grid, which takes the leftover height.
    layout->addWidget(BuildReviewPanel());
    layout->addWidget(sgRequirements, 1);
    return grpRequirements;
}

QWidget *TMainForm::BuildReviewPanel()
{
    // The routing slip panel starts hidden and is 28 pixels high, which fits its 25-pixel buttons.
    FReviewPanel = Named(new QWidget(grpRequirements), u"FReviewPanel"_s);
    FReviewPanel->setFixedHeight(28);
    FReviewPanel->setVisible(false);
    lblReview = NewLabel(u"lblReview"_s, u"Laufzettel: In Bearbeitung"_s, FReviewPanel);
    cboReviewer = Named(new QComboBox(FReviewPanel), u"cboReviewer"_s);
    cboReviewer->setFixedWidth(180);
    cboReviewer->setToolTip(u"Weist den Baustein einem Prüfer oder Besitzer zu. Ohne Zuweisung darf "
                            "jeder Prüfer abnehmen."_s);
    btnReviewHistory = NewButton(u"btnReviewHistory"_s, u"Historie"_s, FReviewPanel);
    btnReviewHistory->setFixedSize(80, 25);
    btnReviewHistory->setToolTip(
        u"Zeigt, wer den Baustein wann eingereicht, zurückgegeben oder abgenommen hat."_s);
    btnReviewSubmit = NewButton(u"btnReviewSubmit"_s, u"Einreichen"_s, FReviewPanel);
    btnReviewSubmit->setFixedSize(90, 25);
    btnReviewSubmit->setToolTip(u"Reicht den Baustein zur Prüfung ein. Danach sind Bewertungen und "
                                "Maßnahmen gesperrt."_s);
    btnReviewReturn = NewButton(u"btnReviewReturn"_s, u"Zurückgeben"_s, FReviewPanel);
    btnReviewReturn->setFixedSize(100, 25);
    btnReviewReturn->setToolTip(u"Gibt den Baustein mit Begründung zur Nacharbeit zurück."_s);
    btnReviewAccept = NewButton(u"btnReviewAccept"_s, u"Abnehmen"_s, FReviewPanel);
    btnReviewAccept->setFixedSize(90, 25);
    btnReviewAccept->setToolTip(u"Nimmt den Baustein mit den hinterlegten Bewertungen und Maßnahmen ab."_s);

    auto *layout = new QHBoxLayout(FReviewPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(lblReview);
    layout->addWidget(cboReviewer);
    // The stretch keeps the label and the reviewer box on the left and pushes the four buttons to
    // the right edge.
    layout->addStretch(1);
    layout->addWidget(btnReviewHistory);
    layout->addWidget(btnReviewSubmit);
    layout->addWidget(btnReviewReturn);
    layout->addWidget(btnReviewAccept);
    return FReviewPanel;
}

QWidget *TMainForm::BuildDetailPanel()
{
    pnlDetail = Named(new QWidget(pnlCenter), u"pnlDetail"_s);
    lblRequirementText = NewLabel(u"lblRequirementText"_s, u"Anforderungstext"_s, pnlDetail);
    reRequirementText = Named(new QTextEdit(pnlDetail), u"reRequirementText"_s);
    // The requirement text is read-only at a fixed 100-pixel height. Its vertical scroll bar is
    // always shown, so the layout does not shift when text overflows.
    reRequirementText->setReadOnly(true);
    reRequirementText->setFixedHeight(100);
    reRequirementText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    lblStatus = NewLabel(u"lblStatus"_s, u"Status"_s, pnlDetail);
    cboAssessmentStatus = Named(new QComboBox(pnlDetail), u"cboAssessmentStatus"_s);
    cboAssessmentStatus->setFixedWidth(160);
    // Items are added in the order asOpen, asPartial, asFulfilled and asNotApplicable, so combo
    // index 0 to 3 matches this order. Any code that maps an index to a status depends on this
    // order.
    for (TAssessmentStatus status : {asOpen, asPartial, asFulfilled, asNotApplicable})
        cboAssessmentStatus->addItem(AssessmentStatusToText(status));
    lblResponsible = NewLabel(u"lblResponsible"_s, u"Umsetzung durch"_s, pnlDetail);
    edtResponsible = Named(new QLineEdit(pnlDetail), u"edtResponsible"_s);
    edtResponsible->setPlaceholderText(u"Verantwortliche Person oder Rolle"_s);
    chkHasDueDate = NewCheckBox(u"chkHasDueDate"_s, u"Frist setzen"_s, pnlDetail);
    dtpDueDate = Named(new QDateEdit(pnlDetail), u"dtpDueDate"_s);
    dtpDueDate->setCalendarPopup(true);
    // The due date starts disabled, and nothing in this file enables it.
    dtpDueDate->setEnabled(false);
    lblAssessmentNote = NewLabel(u"lblAssessmentNote"_s, u"Umsetzung"_s, pnlDetail);
    btnExpandNote = NewButton(u"btnExpandNote"_s, u"↗"_s, pnlDetail);
    btnExpandNote->setFixedSize(24, 20);
    btnExpandNote->setToolTip(u"Umsetzungstext in großem Editor öffnen"_s);
    memAssessmentNote = Named(new QPlainTextEdit(pnlDetail), u"memAssessmentNote"_s);
    // The note editor has a fixed height of 80 pixels. The larger editor is reached through
    // btnExpandNote.
    memAssessmentNote->setFixedHeight(80);

    auto *fields = new QHBoxLayout;
    for (QWidget *control : {static_cast<QWidget *>(lblStatus), static_cast<QWidget *>(cboAssessmentStatus),
                             static_cast<QWidget *>(lblResponsible), static_cast<QWidget *>(edtResponsible),
                             static_cast<QWidget *>(chkHasDueDate), static_cast<QWidget *>(dtpDueDate)})
        fields->addWidget(control);
    auto *noteRow = new QHBoxLayout;
    noteRow->addWidget(lblAssessmentNote);
    noteRow->addWidget(btnExpandNote);
    noteRow->addStretch(1);

    auto *layout = new QVBoxLayout(pnlDetail);
    layout->addWidget(lblRequirementText);
    layout->addWidget(reRequirementText);
    layout->addLayout(fields);
    layout->addLayout(noteRow);
    layout->addWidget(memAssessmentNote);
    // Stretch 1 lets the measure group take all height left under the fixed-height text fields.
    layout->addWidget(BuildMeasureGroup(), 1);
    return pnlDetail;
}

QGroupBox *TMainForm::BuildMeasureGroup()
{
    grpMeasures = Named(new QGroupBox(u"Maßnahmen"_s, pnlDetail), u"grpMeasures"_s);
    // Four headers and four widths. The measure grid does not stretch its last section, so all
    // four widths stay as given.
    sgMeasures = NewGrid(u"sgMeasures"_s, {u"Titel"_s, u"Verantwortlicher"_s, u"Frist"_s, u"Status"_s},
                         {250, 150, 90, 100}, grpMeasures);
    btnAddMeasure = NewButton(u"btnAddMeasure"_s, u"Hinzufügen"_s, grpMeasures);
    btnEditMeasure = NewButton(u"btnEditMeasure"_s, u"Bearbeiten"_s, grpMeasures);
    btnDeleteMeasure = NewButton(u"btnDeleteMeasure"_s, u"Löschen"_s, grpMeasures);
    // The buttons are stacked vertically with a closing stretch that keeps them at the top, beside
    // the grid.
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAddMeasure);
    buttons->addWidget(btnEditMeasure);
    buttons->addWidget(btnDeleteMeasure);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(grpMeasures);
    layout->addWidget(sgMeasures, 1);
    layout->addLayout(buttons);
    return grpMeasures;
}

// Each context menu is parented to its tree so it is deleted with that tree. The items are created
// only by object name, and none of them is connected in this file.
void TMainForm::BuildContextMenus()
{
    mnuTargets = Named(new QMenu(tvTargets), u"mnuTargets"_s);
    AddMenuItem(mnuTargets, u"mniTargetAdd"_s, u"Zielobjekt hinzufügen…"_s);
    AddMenuItem(mnuTargets, u"mniTargetEdit"_s, u"Zielobjekt bearbeiten…"_s);
    AddMenuItem(mnuTargets, u"mniTargetMove"_s, u"Verschieben…"_s);
    AddMenuItem(mnuTargets, u"mniTargetDelete"_s, u"Zielobjekt löschen…"_s);
    AddMenuItem(mnuTargets, u"mniTargetLock"_s, u"Modell festziehen"_s);
    // addSeparator returns a QAction, so Named can give it an object name like any other item.
    Named(mnuTargets->addSeparator(), u"mniTargetSep"_s);
    AddMenuItem(mnuTargets, u"mniTargetRecommendations"_s, u"Baustein-Empfehlungen übernehmen…"_s);

    mnuBaustein = Named(new QMenu(tvBausteine), u"mnuBaustein"_s);
    AddMenuItem(mnuBaustein, u"mniBausteinView"_s, u"Baustein anzeigen…"_s);
    Named(mnuBaustein->addSeparator(), u"mniBausteinSep1"_s);
    AddMenuItem(mnuBaustein, u"mniBausteinRequired"_s, u"Benötigt"_s);
    AddMenuItem(mnuBaustein, u"mniBausteinPossible"_s, u"Möglicherweise"_s);
    AddMenuItem(mnuBaustein, u"mniBausteinNotApplicable"_s, u"Nicht relevant"_s);
    Named(mnuBaustein->addSeparator(), u"mniBausteinSep2"_s);
    AddMenuItem(mnuBaustein, u"mniBausteinReset"_s, u"Zurücksetzen"_s);
}
