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

namespace {
const QString CBausteinFilterHint = QStringLiteral(
    "Begrenzt die Bausteinliste auf die gewählten Stati. Ohne Haken werden alle Bausteine angezeigt. "
    "Mehrere Stati können kombiniert werden.");
const QString CRequirementFilterHint =
    QStringLiteral("Begrenzt die Anforderungstabelle auf die gewählten Stati. Ohne Haken werden alle "
                   "Anforderungen angezeigt. "
                   "Mehrere Stati können kombiniert werden.");

template <typename TControl> TControl *Named(TControl *AControl, const QString &AName)
{
    AControl->setObjectName(AName);
    return AControl;
}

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

QProgressBar *NewProgressBar(const QString &AName, QWidget *AParent)
{
    auto *bar = Named(new QProgressBar(AParent), AName);
    bar->setRange(0, 100);
    bar->setVisible(false);
    return bar;
}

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
    auto *grid = Named(new QTableWidget(0, AHeaders.size(), AParent), AName);
    grid->setHorizontalHeaderLabels(AHeaders);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(20);
    for (int column = 0; column < AWidths.size(); ++column)
        grid->setColumnWidth(column, AWidths.at(column));
    return grid;
}

void SetHint(const QList<QWidget *> &AControls, const QString &AHint)
{
    for (QWidget *control : AControls)
        control->setToolTip(AHint);
}
} // namespace

void TMainForm::BuildWindow()
{
    setWindowTitle(QStringLiteral("ISMS Werkzeug"));
    setFont(DefaultUiFont());
    resize(1400, 850);
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();

    splMain = Named(new QSplitter(Qt::Horizontal, this), QStringLiteral("splMain"));
    splMain->setHandleWidth(4);
    splMain->addWidget(BuildLeftPanel());
    splMain->addWidget(BuildCenterPanel());
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({320, 1080});
    setCentralWidget(splMain);
    BuildContextMenus();
}

QAction *TMainForm::AddMenuItem(QMenu *AMenu, const QString &AName, const QString &ACaption)
{
    auto *action = Named(AMenu->addAction(ACaption), AName);
    return action;
}

void TMainForm::BuildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    mnuFile = Named(menuBar()->addMenu(QStringLiteral("Datei")), QStringLiteral("mnuFile"));
    mnuImportCatalog = AddMenuItem(mnuFile, QStringLiteral("mnuImportCatalog"),
                                   QStringLiteral("IT-Grundschutz XML importieren…"));
    mnuNewProject = AddMenuItem(mnuFile, QStringLiteral("mnuNewProject"), QStringLiteral("Neues Projekt…"));
    mnuOpenProject =
        AddMenuItem(mnuFile, QStringLiteral("mnuOpenProject"), QStringLiteral("Projekt öffnen…"));
    mnuCloseProject =
        AddMenuItem(mnuFile, QStringLiteral("mnuCloseProject"), QStringLiteral("Projekt schließen"));
    mnuFile->addSeparator();
    mnuExit = AddMenuItem(mnuFile, QStringLiteral("mnuExit"), QStringLiteral("Beenden"));

    mnuProject = Named(menuBar()->addMenu(QStringLiteral("Projekt")), QStringLiteral("mnuProject"));
    mnuRefreshProject =
        AddMenuItem(mnuProject, QStringLiteral("mnuRefreshProject"), QStringLiteral("Aktualisieren"));
    mnuRefreshProject->setShortcut(QKeySequence(Qt::Key_F5));
    mnuProject->addSeparator();
    mnuEditProject =
        AddMenuItem(mnuProject, QStringLiteral("mnuEditProject"), QStringLiteral("Projekteigenschaften…"));
    mnuDeleteProject =
        AddMenuItem(mnuProject, QStringLiteral("mnuDeleteProject"), QStringLiteral("Projekt löschen…"));
    mnuManageMembers =
        AddMenuItem(mnuProject, QStringLiteral("mnuManageMembers"), QStringLiteral("Projektmitglieder…"));
    mnuNotifications =
        AddMenuItem(mnuProject, QStringLiteral("mnuNotifications"), QStringLiteral("Mitteilungen…"));
    mnuSwitchUser = AddMenuItem(mnuProject, QStringLiteral("mnuSwitchUser"),
                                QStringLiteral("Abmelden / Benutzer wechseln…"));
    mnuRelogin =
        AddMenuItem(mnuProject, QStringLiteral("mnuRelogin"), QStringLiteral("Server-Sitzung erneuern…"));
    mnuProject->addSeparator();
    mnuAddTarget =
        AddMenuItem(mnuProject, QStringLiteral("mnuAddTarget"), QStringLiteral("Zielobjekt hinzufügen…"));
    mnuEditTarget =
        AddMenuItem(mnuProject, QStringLiteral("mnuEditTarget"), QStringLiteral("Zielobjekt bearbeiten…"));
    mnuMoveTarget =
        AddMenuItem(mnuProject, QStringLiteral("mnuMoveTarget"), QStringLiteral("Zielobjekt verschieben…"));
    mnuDeleteTarget =
        AddMenuItem(mnuProject, QStringLiteral("mnuDeleteTarget"), QStringLiteral("Zielobjekt löschen…"));
    mnuLockTarget =
        AddMenuItem(mnuProject, QStringLiteral("mnuLockTarget"), QStringLiteral("Modell festziehen"));
    mnuProject->addSeparator();
    mnuApplyRecommendations = AddMenuItem(mnuProject, QStringLiteral("mnuApplyRecommendations"),
                                          QStringLiteral("Baustein-Empfehlungen übernehmen…"));

    mnuReports = Named(menuBar()->addMenu(QStringLiteral("Berichte")), QStringLiteral("mnuReports"));
    mnuSollIst = AddMenuItem(mnuReports, QStringLiteral("mnuSollIst"), QStringLiteral("Soll-Ist-Übersicht…"));
    mnuCockpit = AddMenuItem(mnuReports, QStringLiteral("mnuCockpit"), QStringLiteral("Aufgaben-Cockpit…"));
    mnuCockpit->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));

    mnuCatalog = Named(menuBar()->addMenu(QStringLiteral("Katalog")), QStringLiteral("mnuCatalog"));
    mnuViewBaustein =
        AddMenuItem(mnuCatalog, QStringLiteral("mnuViewBaustein"), QStringLiteral("Baustein anzeigen…"));
    mnuCatalogSearch =
        AddMenuItem(mnuCatalog, QStringLiteral("mnuCatalogSearch"), QStringLiteral("Volltextsuche…"));
    mnuCatalogSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

    BindCommand(mnuImportCatalog, &TMainForm::DoImportCatalog);
    BindCommand(mnuNewProject, &TMainForm::DoCreateProject);
    BindCommand(mnuOpenProject, &TMainForm::DoOpenProject);
    BindCommand(mnuCloseProject, &TMainForm::DoCloseProject);
    BindCommand(mnuExit, &TMainForm::endProgramm);
    BindCommand(mnuRefreshProject, &TMainForm::DoRefreshProject);
    BindCommand(mnuEditProject, &TMainForm::DoEditProject);
    BindCommand(mnuDeleteProject, &TMainForm::DoDeleteProject);
}

QToolButton *TMainForm::AddToolButton(const QString &AName, const QString &ACaption,
                                      void (TMainForm::*ACommand)())
{
    auto *button = Named(new QToolButton(ToolBar), AName);
    button->setText(ACaption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFixedWidth(122);
    ToolBar->addWidget(button);
    if (ACommand)
        connect(button, &QToolButton::clicked, this,
                [this, ACommand] { RunCommand([this, ACommand] { (this->*ACommand)(); }); });
    return button;
}

void TMainForm::BuildToolBar()
{
    ToolBar = Named(addToolBar(QStringLiteral("ToolBar")), QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setFixedHeight(29);
    btnToolNewProject = AddToolButton(QStringLiteral("btnToolNewProject"), QStringLiteral("Neues Projekt"),
                                      &TMainForm::DoCreateProject);
    btnToolOpenProject = AddToolButton(QStringLiteral("btnToolOpenProject"), QStringLiteral("Projekt öffnen"),
                                       &TMainForm::DoOpenProject);
    btnToolRefresh = AddToolButton(QStringLiteral("btnToolRefresh"), QStringLiteral("Aktualisieren"),
                                   &TMainForm::DoRefreshProject);
    btnToolAddTarget =
        AddToolButton(QStringLiteral("btnToolAddTarget"), QStringLiteral("Zielobjekt hinzufügen"), nullptr);
    btnToolImportCatalog = AddToolButton(QStringLiteral("btnToolImportCatalog"),
                                         QStringLiteral("Katalog importieren"), &TMainForm::DoImportCatalog);
}

void TMainForm::BuildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    FStatusProject = NewLabel(QStringLiteral("pnlStatusProject"), QString(), statusBar());
    FStatusProject->setMinimumWidth(500);
    FStatusMessage = NewLabel(QStringLiteral("pnlStatusMessage"), QString(), statusBar());
    FStatusMessage->setMinimumWidth(450);
    FStatusMode = NewLabel(QStringLiteral("pnlStatusMode"), QString(), statusBar());
    FStatusMode->setMinimumWidth(350);
    statusBar()->addWidget(FStatusProject);
    statusBar()->addWidget(FStatusMessage);
    statusBar()->addWidget(FStatusMode, 1);
}

QWidget *TMainForm::BuildLeftPanel()
{
    pnlLeft = Named(new QWidget(this), QStringLiteral("pnlLeft"));
    auto *layout = new QVBoxLayout(pnlLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildTargetGroup());
    layout->addWidget(BuildBausteinGroup(), 1);
    return pnlLeft;
}

QGroupBox *TMainForm::BuildTargetGroup()
{
    grpTargets = Named(new QGroupBox(QStringLiteral("Zielobjekte"), pnlLeft), QStringLiteral("grpTargets"));
    grpTargets->setFixedHeight(280);
    auto *layout = new QVBoxLayout(grpTargets);
    lblProjectProgress =
        NewLabel(QStringLiteral("lblProjectProgress"), QStringLiteral("Kein Projekt geöffnet"), grpTargets);
    lblProjectProgress->setWordWrap(true);
    pbProjectProgress = NewProgressBar(QStringLiteral("pbProjectProgress"), grpTargets);
    tvTargets = NewTree(QStringLiteral("tvTargets"), grpTargets);
    layout->addWidget(lblProjectProgress);
    layout->addWidget(pbProjectProgress);
    layout->addWidget(tvTargets, 1);
    return grpTargets;
}

QGroupBox *TMainForm::BuildBausteinGroup()
{
    grpBausteine = Named(new QGroupBox(QStringLiteral("IT-Grundschutz Bausteine"), pnlLeft),
                         QStringLiteral("grpBausteine"));
    auto *layout = new QVBoxLayout(grpBausteine);
    edtBausteinSearch = Named(new QLineEdit(grpBausteine), QStringLiteral("edtBausteinSearch"));
    edtBausteinSearch->setPlaceholderText(QStringLiteral("Bausteine durchsuchen…"));
    edtBausteinSearch->setClearButtonEnabled(true);
    edtBausteinSearch->setToolTip(
        QStringLiteral("Filtert die Bausteinliste.\r\nFür eine Volltextsuche über alle "
                       "Anforderungen: Katalog → Volltextsuche… (Strg+Umschalt+F)"));
    lblStatusFilter = NewLabel(QStringLiteral("lblStatusFilter"), QStringLiteral("Status"), grpBausteine);
    chkFilterRequired =
        NewCheckBox(QStringLiteral("chkFilterRequired"), QStringLiteral("Benötigt"), grpBausteine);
    chkFilterPossible =
        NewCheckBox(QStringLiteral("chkFilterPossible"), QStringLiteral("Möglicherweise"), grpBausteine);
    chkFilterNotApplicable =
        NewCheckBox(QStringLiteral("chkFilterNotApplicable"), QStringLiteral("Nicht relevant"), grpBausteine);
    chkFilterUndefined =
        NewCheckBox(QStringLiteral("chkFilterUndefined"), QStringLiteral("Undefiniert"), grpBausteine);
    SetHint(
        {lblStatusFilter, chkFilterRequired, chkFilterPossible, chkFilterNotApplicable, chkFilterUndefined},
        CBausteinFilterHint);
    chkHighlightRecommendations = NewCheckBox(QStringLiteral("chkHighlightRecommendations"),
                                              QStringLiteral("Empfehlungen hervorheben"), grpBausteine);
    chkHighlightRecommendations->setChecked(true);
    chkHighlightRecommendations->setToolTip(QStringLiteral("★ Kern-Empfehlung, ○ ergänzende Empfehlung"));
    tvBausteine = NewTree(QStringLiteral("tvBausteine"), grpBausteine);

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
    pnlCenter = Named(new QWidget(this), QStringLiteral("pnlCenter"));
    auto *layout = new QVBoxLayout(pnlCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    splCenter = Named(new QSplitter(Qt::Vertical, pnlCenter), QStringLiteral("splCenter"));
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
    grpRequirements =
        Named(new QGroupBox(QStringLiteral("Anforderungen"), pnlCenter), QStringLiteral("grpRequirements"));
    auto *layout = new QVBoxLayout(grpRequirements);
    lblTargetProgress = NewLabel(QStringLiteral("lblTargetProgress"), QString(), grpRequirements);
    lblTargetProgress->setWordWrap(true);
    lblTargetProgress->setMinimumHeight(2 * lblTargetProgress->fontMetrics().height());
    pbTargetProgress = NewProgressBar(QStringLiteral("pbTargetProgress"), grpRequirements);

    lblBaustein = NewLabel(QStringLiteral("lblBaustein"), QStringLiteral("Baustein"), grpRequirements);
    cboAssignedBausteine = Named(new QComboBox(grpRequirements), QStringLiteral("cboAssignedBausteine"));
    cboAssignedBausteine->setMinimumWidth(360);
    lblReqStatusFilter =
        NewLabel(QStringLiteral("lblReqStatusFilter"), QStringLiteral("Status"), grpRequirements);
    chkReqFilterOpen =
        NewCheckBox(QStringLiteral("chkReqFilterOpen"), QStringLiteral("Offen"), grpRequirements);
    chkReqFilterPartial =
        NewCheckBox(QStringLiteral("chkReqFilterPartial"), QStringLiteral("Teilweise"), grpRequirements);
    chkReqFilterFulfilled =
        NewCheckBox(QStringLiteral("chkReqFilterFulfilled"), QStringLiteral("Erfüllt"), grpRequirements);
    chkReqFilterNotApplicable =
        NewCheckBox(QStringLiteral("chkReqFilterNotApplicable"), QStringLiteral("Entfällt"), grpRequirements);
    SetHint({lblReqStatusFilter, chkReqFilterOpen, chkReqFilterPartial, chkReqFilterFulfilled,
             chkReqFilterNotApplicable},
            CRequirementFilterHint);
    auto *row = new QHBoxLayout;
    for (QWidget *control :
         {static_cast<QWidget *>(lblBaustein), static_cast<QWidget *>(cboAssignedBausteine),
          static_cast<QWidget *>(lblReqStatusFilter), static_cast<QWidget *>(chkReqFilterOpen),
          static_cast<QWidget *>(chkReqFilterPartial), static_cast<QWidget *>(chkReqFilterFulfilled),
          static_cast<QWidget *>(chkReqFilterNotApplicable)})
        row->addWidget(control);
    row->addStretch(1);

    sgRequirements =
        NewGrid(QStringLiteral("sgRequirements"),
                {QStringLiteral("ID"), QStringLiteral("Stufe"), QStringLiteral("Rolle"),
                 QStringLiteral("Status"), QStringLiteral("Umsetzung durch"), QStringLiteral("Frist"),
                 QStringLiteral("Maßnahmen"), QStringLiteral("Anforderung")},
                {90, 60, 90, 80, 120, 80, 70, 200}, grpRequirements);
    sgRequirements->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(lblTargetProgress);
    layout->addWidget(pbTargetProgress);
    layout->addLayout(row);
    layout->addWidget(BuildReviewPanel());
    layout->addWidget(sgRequirements, 1);
    return grpRequirements;
}

QWidget *TMainForm::BuildReviewPanel()
{
    FReviewPanel = Named(new QWidget(grpRequirements), QStringLiteral("FReviewPanel"));
    FReviewPanel->setFixedHeight(28);
    FReviewPanel->setVisible(false);
    lblReview =
        NewLabel(QStringLiteral("lblReview"), QStringLiteral("Laufzettel: In Bearbeitung"), FReviewPanel);
    cboReviewer = Named(new QComboBox(FReviewPanel), QStringLiteral("cboReviewer"));
    cboReviewer->setFixedWidth(180);
    cboReviewer->setToolTip(
        QStringLiteral("Weist den Baustein einem Prüfer oder Besitzer zu. Ohne Zuweisung darf "
                       "jeder Prüfer abnehmen."));
    btnReviewHistory =
        NewButton(QStringLiteral("btnReviewHistory"), QStringLiteral("Historie"), FReviewPanel);
    btnReviewHistory->setFixedSize(80, 25);
    btnReviewHistory->setToolTip(
        QStringLiteral("Zeigt, wer den Baustein wann eingereicht, zurückgegeben oder abgenommen hat."));
    btnReviewSubmit =
        NewButton(QStringLiteral("btnReviewSubmit"), QStringLiteral("Einreichen"), FReviewPanel);
    btnReviewSubmit->setFixedSize(90, 25);
    btnReviewSubmit->setToolTip(
        QStringLiteral("Reicht den Baustein zur Prüfung ein. Danach sind Bewertungen und "
                       "Maßnahmen gesperrt."));
    btnReviewReturn =
        NewButton(QStringLiteral("btnReviewReturn"), QStringLiteral("Zurückgeben"), FReviewPanel);
    btnReviewReturn->setFixedSize(100, 25);
    btnReviewReturn->setToolTip(QStringLiteral("Gibt den Baustein mit Begründung zur Nacharbeit zurück."));
    btnReviewAccept = NewButton(QStringLiteral("btnReviewAccept"), QStringLiteral("Abnehmen"), FReviewPanel);
    btnReviewAccept->setFixedSize(90, 25);
    btnReviewAccept->setToolTip(
        QStringLiteral("Nimmt den Baustein mit den hinterlegten Bewertungen und Maßnahmen ab."));

    auto *layout = new QHBoxLayout(FReviewPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(lblReview);
    layout->addWidget(cboReviewer);
    layout->addStretch(1);
    layout->addWidget(btnReviewHistory);
    layout->addWidget(btnReviewSubmit);
    layout->addWidget(btnReviewReturn);
    layout->addWidget(btnReviewAccept);
    return FReviewPanel;
}

QWidget *TMainForm::BuildDetailPanel()
{
    pnlDetail = Named(new QWidget(pnlCenter), QStringLiteral("pnlDetail"));
    lblRequirementText =
        NewLabel(QStringLiteral("lblRequirementText"), QStringLiteral("Anforderungstext"), pnlDetail);
    reRequirementText = Named(new QTextEdit(pnlDetail), QStringLiteral("reRequirementText"));
    reRequirementText->setReadOnly(true);
    reRequirementText->setFixedHeight(100);
    reRequirementText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    lblStatus = NewLabel(QStringLiteral("lblStatus"), QStringLiteral("Status"), pnlDetail);
    cboAssessmentStatus = Named(new QComboBox(pnlDetail), QStringLiteral("cboAssessmentStatus"));
    cboAssessmentStatus->setFixedWidth(160);
    for (TAssessmentStatus status : {asOpen, asPartial, asFulfilled, asNotApplicable})
        cboAssessmentStatus->addItem(AssessmentStatusToText(status));
    lblResponsible = NewLabel(QStringLiteral("lblResponsible"), QStringLiteral("Umsetzung durch"), pnlDetail);
    edtResponsible = Named(new QLineEdit(pnlDetail), QStringLiteral("edtResponsible"));
    edtResponsible->setPlaceholderText(QStringLiteral("Verantwortliche Person oder Rolle"));
    chkHasDueDate = NewCheckBox(QStringLiteral("chkHasDueDate"), QStringLiteral("Frist setzen"), pnlDetail);
    dtpDueDate = Named(new QDateEdit(pnlDetail), QStringLiteral("dtpDueDate"));
    dtpDueDate->setCalendarPopup(true);
    dtpDueDate->setEnabled(false);
    lblAssessmentNote = NewLabel(QStringLiteral("lblAssessmentNote"), QStringLiteral("Umsetzung"), pnlDetail);
    btnExpandNote = NewButton(QStringLiteral("btnExpandNote"), QStringLiteral("↗"), pnlDetail);
    btnExpandNote->setFixedSize(24, 20);
    btnExpandNote->setToolTip(QStringLiteral("Umsetzungstext in großem Editor öffnen"));
    memAssessmentNote = Named(new QPlainTextEdit(pnlDetail), QStringLiteral("memAssessmentNote"));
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
    layout->addWidget(BuildMeasureGroup(), 1);
    return pnlDetail;
}

QGroupBox *TMainForm::BuildMeasureGroup()
{
    grpMeasures = Named(new QGroupBox(QStringLiteral("Maßnahmen"), pnlDetail), QStringLiteral("grpMeasures"));
    sgMeasures = NewGrid(QStringLiteral("sgMeasures"),
                         {QStringLiteral("Titel"), QStringLiteral("Verantwortlicher"),
                          QStringLiteral("Frist"), QStringLiteral("Status")},
                         {250, 150, 90, 100}, grpMeasures);
    btnAddMeasure = NewButton(QStringLiteral("btnAddMeasure"), QStringLiteral("Hinzufügen"), grpMeasures);
    btnEditMeasure = NewButton(QStringLiteral("btnEditMeasure"), QStringLiteral("Bearbeiten"), grpMeasures);
    btnDeleteMeasure = NewButton(QStringLiteral("btnDeleteMeasure"), QStringLiteral("Löschen"), grpMeasures);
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

void TMainForm::BuildContextMenus()
{
    mnuTargets = Named(new QMenu(tvTargets), QStringLiteral("mnuTargets"));
    AddMenuItem(mnuTargets, QStringLiteral("mniTargetAdd"), QStringLiteral("Zielobjekt hinzufügen…"));
    AddMenuItem(mnuTargets, QStringLiteral("mniTargetEdit"), QStringLiteral("Zielobjekt bearbeiten…"));
    AddMenuItem(mnuTargets, QStringLiteral("mniTargetMove"), QStringLiteral("Verschieben…"));
    AddMenuItem(mnuTargets, QStringLiteral("mniTargetDelete"), QStringLiteral("Zielobjekt löschen…"));
    AddMenuItem(mnuTargets, QStringLiteral("mniTargetLock"), QStringLiteral("Modell festziehen"));
    Named(mnuTargets->addSeparator(), QStringLiteral("mniTargetSep"));
    AddMenuItem(mnuTargets, QStringLiteral("mniTargetRecommendations"),
                QStringLiteral("Baustein-Empfehlungen übernehmen…"));

    mnuBaustein = Named(new QMenu(tvBausteine), QStringLiteral("mnuBaustein"));
    AddMenuItem(mnuBaustein, QStringLiteral("mniBausteinView"), QStringLiteral("Baustein anzeigen…"));
    Named(mnuBaustein->addSeparator(), QStringLiteral("mniBausteinSep1"));
    AddMenuItem(mnuBaustein, QStringLiteral("mniBausteinRequired"), QStringLiteral("Benötigt"));
    AddMenuItem(mnuBaustein, QStringLiteral("mniBausteinPossible"), QStringLiteral("Möglicherweise"));
    AddMenuItem(mnuBaustein, QStringLiteral("mniBausteinNotApplicable"), QStringLiteral("Nicht relevant"));
    Named(mnuBaustein->addSeparator(), QStringLiteral("mniBausteinSep2"));
    AddMenuItem(mnuBaustein, QStringLiteral("mniBausteinReset"), QStringLiteral("Zurücksetzen"));
}
