#include "AppContext.h"
#include "LocalCatalogDatabase.h"
#include "WidgetLookup.h"
#include "WindowChecks.h"
#include "f_bausteinview.h"
#include "f_catalogsearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

void ShowAndWait(QDialog &ADialog)
{
    ADialog.show();
    if (!QTest::qWaitForWindowExposed(&ADialog))
        qFatal("dialog not exposed");
}

QStringList Headers(const QTableView *AGrid)
{
    QStringList headers;
    for (int column = 0; column < AGrid->model()->columnCount(); ++column)
        headers.append(AGrid->model()->headerData(column, Qt::Horizontal).toString());
    return headers;
}

QString Cell(const QTableView *AGrid, int ARow, int AColumn)
{
    return AGrid->model()->index(ARow, AColumn).data().toString();
}

QStringList Column(const QTableView *AGrid, int AColumn)
{
    QStringList cells;
    for (int row = 0; row < AGrid->model()->rowCount(); ++row)
        cells.append(Cell(AGrid, row, AColumn));
    return cells;
}

// The cell of AColumn in the selected row; empty without a selection.
QString SelectedCell(const QTableView *AGrid, int AColumn)
{
    const QModelIndexList rows = AGrid->selectionModel()->selectedRows(AColumn);
    return rows.size() == 1 ? rows.constFirst().data().toString() : QString();
}

// The row whose first cell starts with APrefix; -1 for none.
int RowStartingWith(const QTableView *AGrid, int AColumn, const QString &APrefix)
{
    const QStringList cells = Column(AGrid, AColumn);
    for (int row = 0; row < cells.size(); ++row) {
        if (cells.at(row).startsWith(APrefix))
            return row;
    }
    return -1;
}

// A text as a text field gives it back: every line break a single LF.
QString AsShown(QString AText)
{
    return AText.replace(u"\r\n"_s, u"\n"_s);
}

// The format of the character at the start of the first occurrence of AWord.
QTextCharFormat FormatAt(const QTextEdit *AText, const QString &AWord)
{
    QTextCursor cursor = AText->document()->find(AWord, 0, QTextDocument::FindCaseSensitively);
    if (cursor.isNull())
        return QTextCharFormat();
    cursor.setPosition(cursor.selectionStart() + 1);
    return cursor.charFormat();
}

bool IsBoldAt(const QTextEdit *AText, const QString &AWord)
{
    return FormatAt(AText, AWord).fontWeight() == QFont::Bold;
}

// "id @ Fundstelle" for a result row: the requirement's id, or the Baustein's for a hit in it.
QString DescribedRow(const QTableView *AGrid, int ARow)
{
    const QString requirement = Cell(AGrid, ARow, 2);
    const QString id = requirement == u"—"_s ? Cell(AGrid, ARow, 1) : requirement;
    return id.section(u' ', 0, 0) + u" @ "_s + Cell(AGrid, ARow, 3);
}

// The tool button the field shows for one of its actions.
QToolButton *ButtonOf(const QLineEdit *AEdit, const QAction *AAction)
{
    for (QToolButton *button : AEdit->findChildren<QToolButton *>()) {
        if (button->defaultAction() == AAction)
            return button;
    }
    return nullptr;
}

QTableView *Results(const QDialog &ADialog)
{
    return Find<QTableView>(&ADialog, u"sgResults"_s);
}

QTableView *RequirementGrid(const QDialog &ADialog)
{
    return Find<QTableView>(&ADialog, u"sgRequirements"_s);
}

} // namespace

class TestCatalogWindows : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void viewShowsTheBausteinAndItsRequirements();
    void viewFilter_data();
    void viewFilter();
    void viewInitialSelection_data();
    void viewInitialSelection();
    void viewSelectedRowShowsItsHighlightedText();
    void viewTypingFiltersAndEnterMovesToTheList();
    void viewIsAccessibleAndUnclipped();

    void searchWindowStartsEmptyWithoutQuery();
    void searchListsHitsInOrder_data();
    void searchListsHitsInOrder();
    void searchPreview_data();
    void searchPreview();
    void searchRunsOnceTypingPausesOrAtEnter_data();
    void searchRunsOnceTypingPausesOrAtEnter();
    void clearButtonEmptiesTheList();
    void openBaustein_data();
    void openBaustein();
    void openWithoutSelectionDoesNothing();
    void searchWindowIsAccessibleAndUnclipped();

  private:
    // Runs the Baustein view of SYS.1.1 and hands the shown window to ACheck.
    void RunView(const QString &AInitialSearch, int AInitialRequirementId,
                 const std::function<void(QDialog &)> &ACheck);
    // Runs the catalog search over the whole Kompendium and hands the shown window to ACheck.
    void RunSearch(const QString &AInitialQuery, const std::function<void(QDialog &)> &ACheck);
    int RequirementId(const QString &AExternalId) const;
    QString RequirementText(const QString &AExternalId) const;

    std::unique_ptr<TAppContext> FContext;
    QVector<TBaustein> FBausteine;
    QVector<TRequirement> FRequirements;
    TBaustein FServer;
    QVector<TRequirement> FServerRequirements;
};

void TestCatalogWindows::initTestCase()
{
    QString error;
    QVERIFY2(TLocalCatalogDatabase::PrepareTemplate(error), qPrintable(error));
    FContext = std::make_unique<TAppContext>();
    QVERIFY2(FContext->InitializeLocal(), qPrintable(FContext->LastError()));
    TCatalogRepositoryBase *catalog = FContext->CatalogRepository();
    FBausteine = catalog->LoadBausteine(stITGrundschutz, FContext->CatalogVersion());
    FRequirements = catalog->LoadAllRequirements(stITGrundschutz, FContext->CatalogVersion());
    for (const TBaustein &baustein : std::as_const(FBausteine)) {
        if (baustein.ExternalId == u"SYS.1.1"_s)
            FServer = baustein;
    }
    QVERIFY(FServer.Id > 0);
    FServerRequirements = catalog->LoadRequirements(FServer.Id);
    QCOMPARE(FServerRequirements.size(), 39);
}

void TestCatalogWindows::init()
{
    TModalSeam::StartScript();
}

void TestCatalogWindows::cleanup()
{
    QCOMPARE(TModalSeam::UnansweredCount(), 0);
    TModalSeam::StopScript();
}

void TestCatalogWindows::RunView(const QString &AInitialSearch, int AInitialRequirementId,
                                 const std::function<void(QDialog &)> &ACheck)
{
    bool shown = false;
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        shown = true;
        ShowAndWait(ADialog);
        ACheck(ADialog);
    });
    TBausteinViewForm::Execute(nullptr, FServer, FServerRequirements, AInitialSearch, AInitialRequirementId);
    QVERIFY(shown);
}

void TestCatalogWindows::RunSearch(const QString &AInitialQuery, const std::function<void(QDialog &)> &ACheck)
{
    bool shown = false;
    TModalSeam::AnswerNextDialog([&](QDialog &ADialog) {
        shown = true;
        ShowAndWait(ADialog);
        ACheck(ADialog);
    });
    TCatalogSearchForm::Execute(nullptr, FContext.get(), FBausteine, FRequirements, AInitialQuery);
    QVERIFY(shown);
}

int TestCatalogWindows::RequirementId(const QString &AExternalId) const
{
    for (const TRequirement &requirement : FRequirements) {
        if (requirement.ExternalId == AExternalId)
            return requirement.Id;
    }
    return 0;
}

QString TestCatalogWindows::RequirementText(const QString &AExternalId) const
{
    for (const TRequirement &requirement : FRequirements) {
        if (requirement.ExternalId == AExternalId)
            return AsShown(requirement.Text);
    }
    return QString();
}

void TestCatalogWindows::viewShowsTheBausteinAndItsRequirements()
{
    RunView(QString(), 0, [this](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"SYS.1.1 - Allgemeiner Server"_s);
        QCOMPARE(Find<QLabel>(&ADialog, u"lblHeader"_s)->text(),
                 u"SYS.1.1 Allgemeiner Server\nSYS IT-Systeme"_s);
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtSearch"_s)->placeholderText(), u"In Anforderungen suchen…"_s);
        const QTableView *grid = RequirementGrid(ADialog);
        QCOMPARE(Headers(grid), (QStringList{u"Anforderung"_s, u"Titel"_s, u"Stufe"_s, u"Rolle"_s}));
        QCOMPARE(grid->model()->rowCount(), 39);
        const int row = RowStartingWith(grid, 0, u"SYS.1.1.A15"_s);
        QCOMPARE(
            (QStringList{Cell(grid, row, 0), Cell(grid, row, 1), Cell(grid, row, 2), Cell(grid, row, 3)}),
            (QStringList{u"SYS.1.1.A15"_s,
                         u"Unterbrechungsfreie und stabile Stromversorgung (S) [Haustechnik]"_s,
                         u"Standard"_s, u"Haustechnik"_s}));
        QCOMPARE(Cell(grid, RowStartingWith(grid, 0, u"SYS.1.1.A3 "_s), 0), u"SYS.1.1.A3 (zurückgezogen)"_s);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnClose"_s)->text(), u"Schließen"_s);
    });
}

void TestCatalogWindows::viewFilter_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("text, any ASCII case") << u"usv"_s << QStringList{u"SYS.1.1.A15"_s};
    QTest::newRow("role") << u"HAUSTECHNIK"_s << QStringList{u"SYS.1.1.A15"_s};
    QTest::newRow("title and text, catalog order")
        << u" Protokollierung "_s << QStringList{u"SYS.1.1.A10"_s, u"SYS.1.1.A12"_s};
    QTest::newRow("id, withdrawn marked") << u"sys.1.1.a3"_s
                                          << QStringList{u"SYS.1.1.A3 (zurückgezogen)"_s,
                                                         u"SYS.1.1.A30"_s,
                                                         u"SYS.1.1.A31"_s,
                                                         u"SYS.1.1.A32 (zurückgezogen)"_s,
                                                         u"SYS.1.1.A33"_s,
                                                         u"SYS.1.1.A34"_s,
                                                         u"SYS.1.1.A35"_s,
                                                         u"SYS.1.1.A36"_s,
                                                         u"SYS.1.1.A37"_s,
                                                         u"SYS.1.1.A38"_s,
                                                         u"SYS.1.1.A39"_s};
    QTest::newRow("umlaut in its own case") << u"überwachung"_s << QStringList{u"SYS.1.1.A23"_s};
    QTest::newRow("umlaut in the other case") << u"ÜBERWACHUNG"_s << QStringList();
    QTest::newRow("nothing") << u"Quantenkryptografie"_s << QStringList();
}

void TestCatalogWindows::viewFilter()
{
    QFETCH(QString, search);
    QFETCH(QStringList, rows);
    RunView(search, 0, [&](QDialog &ADialog) {
        const QTableView *grid = RequirementGrid(ADialog);
        QCOMPARE(Column(grid, 0), rows);
        const QString first = rows.value(0).section(u' ', 0, 0);
        QCOMPARE(SelectedCell(grid, 0), rows.value(0));
        QCOMPARE(Find<QTextEdit>(&ADialog, u"reRequirementText"_s)->toPlainText(), RequirementText(first));
    });
}

void TestCatalogWindows::viewInitialSelection_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("selected");

    QTest::newRow("none: first row") << QString() << QString() << u"SYS.1.1.A1"_s;
    QTest::newRow("given") << QString() << u"SYS.1.1.A15"_s << u"SYS.1.1.A15"_s;
    QTest::newRow("given and shown by the filter")
        << u"Stromversorgung"_s << u"SYS.1.1.A15"_s << u"SYS.1.1.A15"_s;
    QTest::newRow("filtered out: first shown row")
        << u"Protokollierung"_s << u"SYS.1.1.A15"_s << u"SYS.1.1.A10"_s;
    QTest::newRow("of another Baustein: first row") << QString() << u"INF.2.A3"_s << u"SYS.1.1.A1"_s;
    QTest::newRow("nothing shown") << u"Quantenkryptografie"_s << u"SYS.1.1.A15"_s << QString();
}

void TestCatalogWindows::viewInitialSelection()
{
    QFETCH(QString, search);
    QFETCH(QString, initial);
    QFETCH(QString, selected);
    RunView(search, RequirementId(initial), [&](QDialog &ADialog) {
        QCOMPARE(SelectedCell(RequirementGrid(ADialog), 0), selected);
        QCOMPARE(Find<QTextEdit>(&ADialog, u"reRequirementText"_s)->toPlainText(), RequirementText(selected));
    });
}

void TestCatalogWindows::viewSelectedRowShowsItsHighlightedText()
{
    RunView(QString(), 0, [](QDialog &ADialog) {
        QTableView *grid = RequirementGrid(ADialog);
        const QRect row =
            grid->visualRect(grid->model()->index(RowStartingWith(grid, 0, u"SYS.1.1.A15"_s), 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
        const auto *text = Find<QTextEdit>(&ADialog, u"reRequirementText"_s);
        QCOMPARE(
            text->toPlainText(),
            u"Jeder Server SOLLTE an eine unterbrechungsfreie Stromversorgung (USV) angeschlossen werden."_s);
        QCOMPARE(FormatAt(text, u"SOLLTE"_s).foreground().color(), QColor(0xE6, 0x51, 0x00));
        QVERIFY(IsBoldAt(text, u"SOLLTE"_s));
        QVERIFY(!IsBoldAt(text, u"Server"_s));
    });
}

void TestCatalogWindows::viewTypingFiltersAndEnterMovesToTheList()
{
    RunView(QString(), 0, [](QDialog &ADialog) {
        auto *search = Find<QLineEdit>(&ADialog, u"edtSearch"_s);
        search->setFocus();
        QTest::keyClicks(search, u"usv"_s);
        QTableView *grid = RequirementGrid(ADialog);
        QCOMPARE(Column(grid, 0), QStringList{u"SYS.1.1.A15"_s});
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(ADialog.isVisible());
        QVERIFY(grid->hasFocus());
        Trigger(&ADialog, u"edtSearchClearButton"_s);
        QCOMPARE(search->text(), QString());
        QCOMPARE(grid->model()->rowCount(), 39);
        QCOMPARE(SelectedCell(grid, 0), u"SYS.1.1.A1"_s);
    });
}

void TestCatalogWindows::viewIsAccessibleAndUnclipped()
{
    RunView(u"entfallen"_s, 0, [](QDialog &ADialog) {
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        const QStringList order{u"edtSearch"_s, u"sgRequirements"_s, u"reRequirementText"_s, u"btnClose"_s};
        QCOMPARE(TabOrder(ADialog, order), order);
        QVERIFY(ADialog.width() >= 980 && ADialog.height() >= 640);
        // Escape in the search field empties it; elsewhere it closes the window.
        RequirementGrid(ADialog)->setFocus();
        QTest::keyClick(RequirementGrid(ADialog), Qt::Key_Escape);
        QVERIFY(!ADialog.isVisible());
    });
}

void TestCatalogWindows::searchWindowStartsEmptyWithoutQuery()
{
    RunSearch(u"  "_s, [](QDialog &ADialog) {
        QCOMPARE(ADialog.windowTitle(), u"Katalog-Volltextsuche"_s);
        QCOMPARE(
            Find<QLabel>(&ADialog, u"lblHint"_s)->text(),
            u"Durchsucht Baustein-Namen, Kapitel und alle Anforderungstexte im IT-Grundschutz-Katalog."_s);
        QCOMPARE(Find<QLineEdit>(&ADialog, u"edtSearch"_s)->placeholderText(),
                 u"Suchbegriff eingeben, z. B. Intrusion, Backup, Firewall…"_s);
        QCOMPARE(Headers(Results(ADialog)),
                 (QStringList{u"Kapitel"_s, u"Baustein"_s, u"Anforderung"_s, u"Fundstelle"_s, u"Auszug"_s}));
        QCOMPARE(Results(ADialog)->model()->rowCount(), 0);
        QCOMPARE(Find<QTextEdit>(&ADialog, u"rePreview"_s)->toPlainText(), QString());
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnOpenBaustein"_s)->text(), u"Baustein öffnen…"_s);
        QCOMPARE(Find<QPushButton>(&ADialog, u"btnClose"_s)->text(), u"Schließen"_s);
    });
}

void TestCatalogWindows::searchListsHitsInOrder_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("one letter") << u"a"_s << 2124 << u"APP.1.1.A1 @ Anforderungstext"_s
                                << u"SYS.4.5.A9 @ Anforderungstext"_s;
    QTest::newRow("text in catalog order")
        << u"usv"_s << 10 << u"INF.12.A7 @ Anforderungstext"_s << u"SYS.2.1.A39 @ Anforderungstext"_s;
    QTest::newRow("id prefix; its Baustein adds nothing")
        << u"sys.1.1"_s << 39 << u"SYS.1.1.A1 @ Anforderungs-ID"_s << u"SYS.1.1.A9 @ Anforderungs-ID"_s;
    QTest::newRow("requirements, then a Baustein")
        << u"Allgemeine Software"_s << 4 << u"APP.2.1.A9 @ Anforderungstext"_s << u"APP.6 @ Baustein-Titel"_s;
    // The Baustein "Webserver" matches by title, but its requirements match too.
    QTest::newRow("Baustein with requirement hits adds nothing")
        << u"Webserver"_s << 19 << u"APP.1.2.A2 @ Anforderungstext"_s << u"SYS.4.4.A24 @ Anforderungstext"_s;
    QTest::newRow("Baustein title only")
        << u"Allgemeiner Server"_s << 1 << u"SYS.1.1 @ Baustein-Titel"_s << u"SYS.1.1 @ Baustein-Titel"_s;
    QTest::newRow("group") << u"SYS IT-Systeme"_s << 25 << u"SYS.1.1 @ Kapitel"_s << u"SYS.4.5 @ Kapitel"_s;
    QTest::newRow("umlaut in its own case")
        << u"ÄNDERUNGSMANAGEMENT"_s << 22 << u"APP.4.2.A12 @ Anforderungstext"_s
        << u"SYS.2.6.A9 @ Anforderungstitel"_s;
    QTest::newRow("umlaut in the other case") << u"änderungsmanagement"_s << 0 << QString() << QString();
}

void TestCatalogWindows::searchListsHitsInOrder()
{
    QFETCH(QString, query);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    RunSearch(query, [&](QDialog &ADialog) {
        const QTableView *grid = Results(ADialog);
        QCOMPARE(grid->model()->rowCount(), count);
        if (count == 0)
            return;
        QCOMPARE(DescribedRow(grid, 0), first);
        QCOMPARE(DescribedRow(grid, count - 1), last);
        QCOMPARE(SelectedCell(grid, 2), Cell(grid, 0, 2));
    });
}

void TestCatalogWindows::searchPreview_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<bool>("boldHeader");

    const QString serverHeader =
        u"Baustein: SYS.1.1 Allgemeiner Server\nKapitel: SYS IT-Systeme\nFundstelle: "_s;
    QTest::newRow("requirement")
        << u"STROMVERSORGUNG (USV) ANGESCHLOSSEN"_s
        << serverHeader +
               u"Anforderungstext\n\nAnforderung: SYS.1.1.A15 Unterbrechungsfreie und stabile "
               u"Stromversorgung "
               u"(S) [Haustechnik]\n\nJeder Server SOLLTE an eine unterbrechungsfreie Stromversorgung (USV) "
               u"angeschlossen werden."_s
        << true;
    QTest::newRow("Baustein")
        << u"Allgemeiner Server"_s
        << serverHeader +
               u"Baustein-Titel\n\nTreffer im Baustein selbst. „Baustein öffnen…“ zeigt alle Anforderungen."_s
        << false;
    QTest::newRow("no hit") << u"  Quantenkryptografie "_s << u"Keine Treffer für \"Quantenkryptografie\"."_s
                            << false;
}

void TestCatalogWindows::searchPreview()
{
    QFETCH(QString, query);
    QFETCH(QString, preview);
    QFETCH(bool, boldHeader);
    // Each preview follows a highlighted one whose text cursor ends in a bold verb; that
    // format must not spread over a plain preview.
    RunSearch(u"stromversorgung (usv) angeschlossen"_s, [&](QDialog &ADialog) {
        auto *search = Find<QLineEdit>(&ADialog, u"edtSearch"_s);
        search->setFocus();
        search->setText(query);
        QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);
        const auto *text = Find<QTextEdit>(&ADialog, u"rePreview"_s);
        QCOMPARE(text->toPlainText(), preview);
        QCOMPARE(IsBoldAt(text, preview.left(4)), boldHeader);
        if (boldHeader) {
            QVERIFY(IsBoldAt(text, u"Anforderung:"_s));
            QVERIFY(!IsBoldAt(text, u"Jeder"_s));
            QCOMPARE(FormatAt(text, u"SOLLTE"_s).foreground().color(), QColor(0xE6, 0x51, 0x00));
        }
        QVERIFY(!IsBoldAt(text, preview.right(5)));
    });
}

void TestCatalogWindows::searchRunsOnceTypingPausesOrAtEnter_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("pause") << false;
    QTest::newRow("Enter") << true;
}

void TestCatalogWindows::searchRunsOnceTypingPausesOrAtEnter()
{
    QFETCH(bool, enter);
    RunSearch(QString(), [&](QDialog &ADialog) {
        auto *timer = Find<QTimer>(&ADialog, u"tmrSearch"_s);
        QCOMPARE(timer->interval(), 250);
        auto *search = Find<QLineEdit>(&ADialog, u"edtSearch"_s);
        search->setFocus();
        const QTableView *grid = Results(ADialog);
        QSignalSpy searches(grid->model(), &QAbstractItemModel::modelReset);
        QTest::keyClicks(search, u"usv"_s);
        QVERIFY(timer->isActive());
        QCOMPARE(searches.count(), 0);
        if (enter) {
            QTest::keyClick(search, Qt::Key_Return);
            QCOMPARE(searches.count(), 1);
            QVERIFY(ADialog.isVisible());
        }
        QTRY_COMPARE(searches.count(), 1);
        QVERIFY(!timer->isActive());
        QCOMPARE(grid->model()->rowCount(), 10);
        QCOMPARE(SelectedCell(grid, 2), Cell(grid, 0, 2));
    });
}

// The button as the user meets it: a tool button inside the field, hinted and named
// "Löschen"; clicking it takes the focus out of the list back into the field.
void TestCatalogWindows::clearButtonEmptiesTheList()
{
    RunSearch(u"usv"_s, [](QDialog &ADialog) {
        QVERIFY(QTest::qWaitForWindowActive(&ADialog));
        auto *search = Find<QLineEdit>(&ADialog, u"edtSearch"_s);
        auto *clear = Find<QAction>(&ADialog, u"edtSearchClearButton"_s);
        QToolButton *button = ButtonOf(search, clear);
        QVERIFY(button);
        QVERIFY(clear->isVisible());
        QCOMPARE(button->toolTip(), u"Löschen"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), u"Löschen"_s);
        Results(ADialog)->setFocus();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!clear->isVisible());
        QTRY_COMPARE(Results(ADialog)->model()->rowCount(), 0);
        QCOMPARE(Find<QTextEdit>(&ADialog, u"rePreview"_s)->toPlainText(), QString());
        QVERIFY(search->hasFocus());
        // Blanks search for nothing, so there is nothing to clear either.
        search->setText(u"  "_s);
        QVERIFY(!clear->isVisible());
        search->setText(u" x"_s);
        QVERIFY(clear->isVisible());
    });
}

void TestCatalogWindows::openBaustein_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("selected");

    QTest::newRow("button, requirement hit") << u"button"_s << u" usv "_s << u"SYS.1.1.A15"_s
                                             << u"SYS.1.1 - Allgemeiner Server"_s << u"SYS.1.1.A15"_s;
    QTest::newRow("double click") << u"double click"_s << u"usv"_s << u"INF.2.A3"_s
                                  << u"INF.2 - Rechenzentrum sowie Serverraum"_s << u"INF.2.A3"_s;
    // The view filters by the search text, which no requirement of the Baustein holds.
    QTest::newRow("Enter on the list, Baustein hit") << u"Enter"_s << u"Allgemeiner Server"_s << u"SYS.1.1"_s
                                                     << u"SYS.1.1 - Allgemeiner Server"_s << QString();
}

void TestCatalogWindows::openBaustein()
{
    QFETCH(QString, gesture);
    QFETCH(QString, query);
    QFETCH(QString, row);
    QFETCH(QString, caption);
    QFETCH(QString, selected);
    RunSearch(query, [&](QDialog &ADialog) {
        bool opened = false;
        TModalSeam::AnswerNextDialog([&](QDialog &AView) {
            opened = true;
            QCOMPARE(AView.windowTitle(), caption);
            QCOMPARE(Find<QLineEdit>(&AView, u"edtSearch"_s)->text(), query.trimmed());
            QCOMPARE(SelectedCell(RequirementGrid(AView), 0), selected);
            QVERIFY(ADialog.isVisible());
        });
        QTableView *grid = Results(ADialog);
        const int hitRow = RowStartingWith(grid, row.contains(u".A"_s) ? 2 : 1, row + u' ');
        const QPoint centre = grid->visualRect(grid->model()->index(hitRow, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
        if (gesture == u"button"_s)
            Click(&ADialog, u"btnOpenBaustein"_s);
        else if (gesture == u"double click"_s)
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        else
            QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(opened);
        QVERIFY(ADialog.isVisible());
    });
}

void TestCatalogWindows::openWithoutSelectionDoesNothing()
{
    // No answer is queued: a Baustein view shown anyway counts as unanswered in cleanup.
    RunSearch(u"Quantenkryptografie"_s, [](QDialog &ADialog) { Click(&ADialog, u"btnOpenBaustein"_s); });
    RunSearch(u"usv"_s, [](QDialog &ADialog) {
        Results(ADialog)->clearSelection();
        Click(&ADialog, u"btnOpenBaustein"_s);
    });
}

void TestCatalogWindows::searchWindowIsAccessibleAndUnclipped()
{
    RunSearch(u"usv"_s, [](QDialog &ADialog) {
        QCOMPARE(UnnamedControls(ADialog), QStringList());
        QCOMPARE(ClippedControls(ADialog), QStringList());
        const QStringList order{u"edtSearch"_s, u"sgResults"_s, u"rePreview"_s, u"btnOpenBaustein"_s,
                                u"btnClose"_s};
        QCOMPARE(TabOrder(ADialog, order), order);
        QVERIFY(ADialog.width() >= 1100 && ADialog.height() >= 680);
        Click(&ADialog, u"btnClose"_s);
        QVERIFY(!ADialog.isVisible());
    });
}

QTEST_MAIN(TestCatalogWindows)
#include "tst_catalogwindows.moc"
