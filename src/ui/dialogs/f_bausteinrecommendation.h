#pragma once

// The recommendation dialog ("Baustein-Empfehlungen übernehmen"): one row per recommended
// Baustein with a check mark in its first column; core recommendations for Bausteine the
// target has no status for yet start checked. One status applies to every checked row.
// It only collects the choice; the main window stores the assignments.

#include "IsmsDomain.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TBausteinRecommendationForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TBausteinRecommendationForm(QWidget *AParent = nullptr);

    // True when confirmed ("OK" or a double click), with the checked rows' Bausteine and
    // the chosen status (possibly none); false and no selections when cancelled. The hint
    // is the one for the project's catalog (ACatalogVersion).
    [[nodiscard]] static bool Execute(const QVector<TBausteinRecommendation> &ARecommendations,
                                      const QHash<int, TApplicabilityStatus> &ACurrentApplicability,
                                      const TTargetObject &ATargetObject, const QString &ACatalogVersion,
                                      QVector<TBausteinRecommendationSelection> &ASelections);

  private:
    void BuildControls();
    void Fill(const QVector<TBausteinRecommendation> &ARecommendations,
              const QHash<int, TApplicabilityStatus> &ACurrentApplicability,
              const TTargetObject &ATargetObject, const QString &ACatalogVersion);
    void AddRow(const TBausteinRecommendation &ARecommendation, TApplicabilityStatus ACurrent);
    void ToggleRow(int ARow);
    bool IsChecked(int ARow) const;
    void Confirm();

    QLabel *lblHint = nullptr;
    QTableWidget *sgRecommendations = nullptr;
    QLabel *lblStatus = nullptr;
    QComboBox *cboStatus = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    QVector<TBausteinRecommendationSelection> FSelections;
};
