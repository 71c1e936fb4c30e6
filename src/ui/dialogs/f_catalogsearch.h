#pragma once

// The catalog full-text search ("Katalog-Volltextsuche"): searches all requirements and
// Bausteine of the loaded catalog as the user types, lists the hits with an excerpt,
// previews the chosen hit and opens its Baustein in the Baustein view.

#include "CatalogSearchService.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class QTextEdit;
class QTimer;
class TAppContext;
class TSearchClearButton;
class TSearchHitModel;

class TCatalogSearchForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TCatalogSearchForm(QWidget *AOwner = nullptr);

    // Shows the window modally over ABausteine and ARequirements, searching AInitialQuery at once.
    static void Execute(QWidget *AOwner, TAppContext *AContext, const QVector<TBaustein> &ABausteine,
                        const QVector<TRequirement> &ARequirements, const QString &AInitialQuery);

  private:
    void BuildControls();
    void BuildButtons();
    void SearchNow();
    void RunSearch();
    void ShowPlainPreview(const QString &AText);
    void ShowRequirementPreview(const TSearchHit &AHit, QString AHeader);
    void sgResultsCurrentChange(const QModelIndex &ACurrent);
    void btnOpenBausteinClick();

    QLabel *lblHint = nullptr;
    QLineEdit *edtSearch = nullptr;
    QTableView *sgResults = nullptr;
    QTextEdit *rePreview = nullptr;
    QPushButton *btnOpenBaustein = nullptr;
    QPushButton *btnClose = nullptr;

    TCatalogSearchService FSearch;
    // The hits, one per grid row.
    TSearchHitModel *FHits = nullptr;
    // Restarted by every change of the search field, so a search runs once typing pauses.
    QTimer *FSearchTimer = nullptr;
    TSearchClearButton *FClearSearch = nullptr;
};
