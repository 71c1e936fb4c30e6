#pragma once

// The review history of a Baustein: who submitted, returned or accepted it when, and why.
// Read-only.

#include "IsmsDomain.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TReviewHistoryForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TReviewHistoryForm(QWidget *AOwner = nullptr);

    // Centred on AOwner, one row per event in the given order. ARequirements name the
    // requirements of partial returns.
    static void Execute(QWidget *AOwner, const QVector<TBausteinReviewEvent> &AEvents,
                        const QVector<TRequirement> &ARequirements);
    // The event's note followed by the requirements it returned ("Teilrückgabe: A1, A2"),
    // each by its external id, or by its number when ARequirements does not hold it. The
    // list goes on a line of its own below a note that does not already list returns.
    static QString ReasonText(const TBausteinReviewEvent &AEvent, const QVector<TRequirement> &ARequirements);

  private:
    void BuildControls();
    void ShowEvents(const QVector<TBausteinReviewEvent> &AEvents, const QVector<TRequirement> &ARequirements);

    QTableWidget *sgHistory = nullptr;
    QPushButton *btnClose = nullptr;
};
