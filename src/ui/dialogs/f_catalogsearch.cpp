/*
 * Runs a modal full-text search over the Bausteine and requirements that the caller hands in. Each
 * change in the search field restarts a single-shot timer, and its timeout runs the search. Enter
 * stops the timer and searches at once. The hits fill the model behind the grid, and the current
 * grid row drives a preview: a header, plus highlighted requirement text with the header in bold.
 * Opening a hit passes its Baustein, that Baustein's requirements, the current query and the hit's
 * requirement id to the Baustein view. Execute must fill FSearch before the first search, because
 * every search and every open goes through it.
 */
#include "f_catalogsearch.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "RequirementTextFormatter.h"
#include "RichEditHighlighter.h"
#include "SearchEditHelper.h"
#include "SearchHitModel.h"
#include "UiFonts.h"
#include "f_bausteinview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{1100, 680};
constexpr int LeastLabelHeight = 30;
constexpr int LeastGridHeight = 320;
constexpr int LeastPreviewHeight = 232;
// Debounce delay: keystrokes less than 250 ms apart keep restarting the timer, so only the pause
// after the last one starts a search.
constexpr int SearchDelayMs = 250;
// Line break used between the preview header lines.
const QString LineBreak = u"\r\n"_s;
} // namespace

TCatalogSearchForm::TCatalogSearchForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_catalogsearch"_s);
    setWindowTitle(u"Katalog-Volltextsuche"_s);
    setFont(DefaultUiFont());
    // Parented to the dialog, so it is destroyed with it; single shot, so each start leads to at
    // most one search.
    FSearchTimer = Named(new QTimer(this), u"tmrSearch"_s);
    FSearchTimer->setInterval(SearchDelayMs);
    FSearchTimer->setSingleShot(true);
    connect(FSearchTimer, &QTimer::timeout, this, &TCatalogSearchForm::RunSearch);
    // The timer is created first because BuildControls installs a search-change callback that
    // starts it.
    BuildControls();
    BuildButtons();
}

void TCatalogSearchForm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    lblHint = NewWrappedLabel(
        u"lblHint"_s,
        u"Durchsucht Baustein-Namen, Kapitel und alle Anforderungstexte im IT-Grundschutz-Katalog."_s,
        LeastLabelHeight, this);
    layout->addWidget(lblHint);

    edtSearch = NewSearchEdit(u"edtSearch"_s, u"Suchbegriff eingeben, z. B. Intrusion, Backup, Firewall…"_s,
                              u"Suchbegriff"_s, this);
    FClearSearch = new TSearchClearButton(this, edtSearch);
    // Every change the clear-button helper reports restarts the delay rather than searching
    // directly.
    FClearSearch->SetOnSearchChange([this] { FSearchTimer->start(); });
    // Enter in the search field skips the delay.
    connect(NewEnterAction(edtSearch), &QAction::triggered, this, &TCatalogSearchForm::SearchNow);
    layout->addWidget(edtSearch);

    FHits = new TSearchHitModel(this);
    // The five numbers are the widths of the grid's columns.
    sgResults = NewGridView(u"sgResults"_s, u"Treffer"_s, FHits, {140, 220, 220, 120, 360}, this);
    sgResults->setMinimumHeight(LeastGridHeight);
    layout->addWidget(sgResults);
    rePreview = NewRichText(u"rePreview"_s, u"Vorschau"_s, this);
    rePreview->setMinimumHeight(LeastPreviewHeight);
    // Stretch factor 1 gives spare height to the preview rather than the grid.
    layout->addWidget(rePreview, 1);

    // Moving the current row, by keyboard or mouse, rebuilds the preview.
    connect(sgResults->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TCatalogSearchForm::sgResultsCurrentChange);
    // A double click goes through the same slot as the button, which reads the selected row, not
    // the clicked index.
    connect(sgResults, &QTableView::doubleClicked, this, &TCatalogSearchForm::btnOpenBausteinClick);
}

void TCatalogSearchForm::BuildButtons()
{
    btnOpenBaustein = NewButton(u"btnOpenBaustein"_s, u"Baustein öffnen…"_s, this);
    btnOpenBaustein->setMinimumSize(120, 25);
    // Enter on the hit list opens the hit's Baustein.
    btnOpenBaustein->setDefault(true);
    btnClose = NewButton(u"btnClose"_s, u"Schließen"_s, this);
    btnClose->setMinimumSize(85, 25);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOpenBaustein);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    // layout() is the QVBoxLayout made in BuildControls, so BuildButtons must run after it.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    connect(btnOpenBaustein, &QPushButton::clicked, this, &TCatalogSearchForm::btnOpenBausteinClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TCatalogSearchForm::SearchNow()
{
    // Stopping a pending timer keeps the same query from being searched a second time when the
    // delay runs out.
    FSearchTimer->stop();
    RunSearch();
}

void TCatalogSearchForm::RunSearch()
{
    const QString needle = TrimControl(edtSearch->text());
    FHits->SetRecords(FSearch.Search(needle));
    // Three cases: an empty needle clears the preview; no hits shows a message naming the needle,
    // e.g. Keine Treffer für "xyz".; otherwise row 0 becomes current, and the preview follows the
    // grid's current-row signal.
    if (needle.isEmpty())
        rePreview->clear();
    else if (FHits->rowCount() == 0)
        ShowPlainPreview(u"Keine Treffer für \"%1\"."_s.arg(needle));
    else
        sgResults->setCurrentIndex(FHits->index(0, 0));
}

void TCatalogSearchForm::ShowPlainPreview(const QString &AText)
{
    // New plain text takes the format at the text cursor, which after a highlighted preview
    // may be a coloured, bold verb.
    rePreview->setCurrentCharFormat(QTextCharFormat());
    rePreview->setPlainText(AText);
}

// AHeader is taken by value, so the requirement line is appended to a copy.
void TCatalogSearchForm::ShowRequirementPreview(const TSearchHit &AHit, QString AHeader)
{
    // The full header then reads, for example, "Baustein: …\r\nKapitel: …\r\nFundstelle:
    // …\r\n\r\nAnforderung: …\r\n\r\n".
    AHeader += u"Anforderung: "_s + AHit.RequirementLabel + LineBreak + LineBreak;
    const QString text = AHeader + AHit.PreviewText;
    TRichEditHighlighter::ApplyToRichEdit(rePreview, text);
    const THighlightRange header =
        TRequirementTextFormatter::ToDocumentPositions(text, {{0, AHeader.size()}}).at(0);
    QTextCursor cursor(rePreview->document());
    // Anchor at the header start, then extend with KeepAnchor. The merge then adds bold weight to
    // the header only and keeps the highlighter's other formatting.
    cursor.setPosition(int(header.Start));
    cursor.setPosition(int(header.Start + header.Length), QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
}

void TCatalogSearchForm::sgResultsCurrentChange(const QModelIndex &ACurrent)
{
    // Record yields null for a row outside the hits, such as -1 from an invalid index once the
    // list empties.
    const TSearchHit *hit = FHits->Record(ACurrent.row());
    if (!hit) {
        rePreview->clear();
        return;
    }
    const QString header = u"Baustein: "_s + hit->BausteinLabel + LineBreak + u"Kapitel: "_s +
                           hit->GroupName + LineBreak + u"Fundstelle: "_s + hit->MatchField + LineBreak +
                           LineBreak;
    // A positive RequirementId means the match lies in a requirement text; any other value means
    // it lies in the Baustein's own fields.
    if (hit->RequirementId > 0)
        ShowRequirementPreview(*hit, header);
    else
        ShowPlainPreview(header +
                         u"Treffer im Baustein selbst. „Baustein öffnen…“ zeigt alle Anforderungen."_s);
}

void TCatalogSearchForm::btnOpenBausteinClick()
{
    const QModelIndexList selected = sgResults->selectionModel()->selectedRows();
    // The first selected row is used, or -1 when nothing is selected, so that Record returns null.
    const TSearchHit *hit = FHits->Record(selected.isEmpty() ? -1 : selected.constFirst().row());
    TBaustein baustein;
    // Does nothing when no hit is selected or its Baustein is not in the service's catalog.
    if (!hit || !FSearch.FindBaustein(hit->BausteinDbId, baustein))
        return;
    // The view gets the trimmed query and the hit's requirement id; a Baustein-level hit passes
    // its non-positive id unchanged.
    TBausteinViewForm::Execute(this, baustein, FSearch.RequirementsOf(baustein.Id),
                               TrimControl(edtSearch->text()), hit->RequirementId);
}

void TCatalogSearchForm::Execute(QWidget *AOwner, [[maybe_unused]] TAppContext *AContext,
                                 const QVector<TBaustein> &ABausteine,
                                 const QVector<TRequirement> &ARequirements, const QString &AInitialQuery)
{
    // The search reads only the catalog it is handed; the context stays with the caller.
    TCatalogSearchForm form(AOwner);
    // Must precede SearchNow, since the constructor leaves a default-built service.
    form.FSearch = TCatalogSearchService(ABausteine, ARequirements);
    form.edtSearch->setText(AInitialQuery);
    // Searches the initial query immediately and stops any timer that setText may have started.
    form.SearchNow();
    FitDialogToContents(form, LeastClientSize);
    TModalSeam::ExecDialog(form);
}
