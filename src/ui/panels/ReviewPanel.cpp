/*
 * Builds the routing-slip row (a state label, the reviewer list and four buttons) and turns the
 * session's review view into what these controls show. Refresh reads ReviewPanelView from the
 * session state and hands it to ShowView. Every user action goes through RunGated, so the panel
 * only acts once SetSession has supplied both the session and the gate; before that, clicks do
 * nothing. Each command's outcome is handled the same way: a refusal shows the session's error as
 * a warning, a completed command shows a five-second status message, and any other outcome shows
 * nothing.
 */
#include "ReviewPanel.h"

#include "CommandGate.h"
#include "ControlBuilders.h"
#include "ModalSeam.h"
#include "ProjectSession.h"
#include "ReviewRules.h"
#include "f_reviewhistory.h"
#include "f_reviewreturn.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

TReviewPanel::TReviewPanel(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(u"FReviewPanel"_s);
    // The panel starts hidden; the first Refresh inside SetSession decides whether it shows.
    setVisible(false);
    BuildControls();
    ConnectCommands();
}

void TReviewPanel::BuildControls()
{
    lblReview = NewLabel(u"lblReview"_s, u"Laufzettel: In Bearbeitung"_s, this);
    cboReviewer = Named(new QComboBox(this), u"cboReviewer"_s);
    cboReviewer->setMinimumWidth(180);
    lblReviewer = NewBuddyLabel(u"lblReviewer"_s, u"Prüfer"_s, cboReviewer, this);
    cboReviewer->setToolTip(
        u"Weist den Baustein einem Prüfer oder Besitzer zu. Ohne Zuweisung darf jeder Prüfer abnehmen."_s);
    btnReviewHistory = NewButton(u"btnReviewHistory"_s, u"Historie"_s, this);
    btnReviewHistory->setToolTip(
        u"Zeigt, wer den Baustein wann eingereicht, zurückgegeben oder abgenommen hat."_s);
    btnReviewSubmit = NewButton(u"btnReviewSubmit"_s, u"Einreichen"_s, this);
    btnReviewSubmit->setToolTip(
        u"Reicht den Baustein zur Prüfung ein. Danach sind Bewertungen und Maßnahmen gesperrt."_s);
    btnReviewReturn = NewButton(u"btnReviewReturn"_s, u"Zurückgeben"_s, this);
    btnReviewReturn->setToolTip(u"Gibt den Baustein mit Begründung zur Nacharbeit zurück."_s);
    btnReviewAccept = NewButton(u"btnReviewAccept"_s, u"Abnehmen"_s, this);
    btnReviewAccept->setToolTip(u"Nimmt den Baustein mit den hinterlegten Bewertungen und Maßnahmen ab."_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(lblReview);
    layout->addWidget(lblReviewer);
    layout->addWidget(cboReviewer);
    layout->addStretch(1);
    // The described widths are the least ones; longer translations widen the buttons.
    for (const auto &[button, width] : {std::pair{btnReviewHistory, 80}, std::pair{btnReviewSubmit, 90},
                                        std::pair{btnReviewReturn, 100}, std::pair{btnReviewAccept, 90}}) {
        button->setMinimumSize(width, 25);
        layout->addWidget(button);
    }
}

void TReviewPanel::ConnectCommands()
{
    // activated is emitted only for a choice the user makes, not for setCurrentIndex, so filling
    // the list in ShowView never starts an assignment.
    connect(cboReviewer, &QComboBox::activated, this,
            [this](int AIndex) { RunGated([this, AIndex] { cboReviewerActivated(AIndex); }); });
    connect(btnReviewSubmit, &QPushButton::clicked, this,
            [this] { RunGated([this] { ApplyAction(u"submit"_s); }); });
    connect(btnReviewAccept, &QPushButton::clicked, this,
            [this] { RunGated([this] { ApplyAction(u"accept"_s); }); });
    connect(btnReviewReturn, &QPushButton::clicked, this,
            [this] { RunGated([this] { btnReviewReturnClick(); }); });
    connect(btnReviewHistory, &QPushButton::clicked, this,
            [this] { RunGated([this] { btnReviewHistoryClick(); }); });
}

// Every command goes through the window's gate, so it waits for none beside it.
void TReviewPanel::RunGated(const std::function<void()> &ACommand)
{
    // Before SetSession, either pointer is null and the command is dropped without any message.
    if (FGate && FSession)
        FGate->RunCommand(ACommand);
}

void TReviewPanel::SetSession(TProjectSession *ASession, TCommandGate *AGate)
{
    FSession = ASession;
    FGate = AGate;
    // A change of the routing slip, the active target or the active Baustein all rebuild the whole
    // view; the direct call then shows the state that already exists when the panel is bound.
    for (const auto signal : {&TProjectSession::reviewChanged, &TProjectSession::activeTargetChanged,
                              &TProjectSession::activeBausteinChanged})
        connect(FSession, signal, this, &TReviewPanel::Refresh);
    Refresh();
}

void TReviewPanel::Refresh()
{
    if (FSession)
        ShowView(FSession->State().ReviewPanelView());
}

void TReviewPanel::cboReviewerActivated(int AIndex)
{
    QString error;
    // The item data is the user id that ShowView stored; the session decides whether the
    // assignment is allowed and fills error when it refuses.
    const TCommandOutcome outcome = FSession->AssignReviewer(cboReviewer->itemData(AIndex).toInt(), error);
    if (outcome == coRefused) {
        TModalSeam::ShowWarning(window(), error);
        // The list goes back to the reviewer that stays assigned.
        Refresh();
    } else if (outcome == coDone) {
        FGate->ShowTransientStatus(u"Prüfer zugewiesen"_s, 5000);
    }
}

void TReviewPanel::ApplyAction(const QString &AAction, const QString &AReason,
                               const QVector<int> &ARequirementIds)
{
    QString error;
    // Submit and accept pass the empty defaults; only return passes a reason and requirement ids.
    // The status text comes from ReviewActionMessage for the action name.
    const TCommandOutcome outcome = FSession->ApplyReviewAction(AAction, AReason, ARequirementIds, error);
    if (outcome == coRefused)
        TModalSeam::ShowWarning(window(), error);
    else if (outcome == coDone)
        FGate->ShowTransientStatus(ReviewActionMessage(AAction), 5000);
}

void TReviewPanel::btnReviewReturnClick()
{
    const TSessionState &state = FSession->State();
    QString reason;
    QVector<int> requirementIds;
    // The dialog gets the Baustein's current requirements and the ids returned before, and fills
    // in reason and requirementIds; the return is applied only when the dialog reports acceptance.
    if (TReviewReturnForm::Execute(window(), state.CurrentRequirements,
                                   state.CurrentReview().ReturnedRequirementIds, reason, requirementIds))
        ApplyAction(u"return"_s, reason, requirementIds);
}

void TReviewPanel::btnReviewHistoryClick()
{
    QVector<TBausteinReviewEvent> events;
    QString error;
    // coNothing ends quietly. Only coDone opens the history dialog, which also receives the
    // current requirements.
    switch (FSession->LoadReviewHistory(events, error)) {
    case coNothing: return;
    case coRefused: TModalSeam::ShowWarning(window(), error); return;
    case coDone: TReviewHistoryForm::Execute(window(), events, FSession->State().CurrentRequirements); return;
    }
}

void TReviewPanel::ShowView(const TReviewPanelView &AView)
{
    setVisible(AView.Visible);
    // On a hidden view the other controls keep what they showed last; they are out of sight along
    // with the panel.
    if (!AView.Visible)
        return;
    lblReview->setText(AView.Caption);
    lblReview->setToolTip(AView.Hint);
    btnReviewSubmit->setVisible(AView.Submit);
    btnReviewReturn->setVisible(AView.Return);
    btnReviewAccept->setVisible(AView.Accept);
    btnReviewHistory->setVisible(AView.History);
    // The history button and the reviewer list take the same flag for visible and enabled, so a
    // hidden control is also disabled.
    btnReviewHistory->setEnabled(AView.History);
    lblReviewer->setVisible(AView.ReviewerList);
    cboReviewer->setVisible(AView.ReviewerList);
    cboReviewer->setEnabled(AView.ReviewerList);
    if (!AView.ReviewerList)
        return;
    const QSignalBlocker blocker(cboReviewer);
    cboReviewer->clear();
    for (const auto &[name, userId] : AView.Reviewers)
        cboReviewer->addItem(name, userId);
    // findData returns -1 when AssignedReviewerId is not among the items, for example when no
    // reviewer is assigned; qMax turns that into 0, the first entry.
    cboReviewer->setCurrentIndex(qMax(0, cboReviewer->findData(AView.AssignedReviewerId)));
}

QList<QWidget *> TReviewPanel::Controls() const
{
    // These are the controls the window enables or disables as a group; the two labels are not
    // among them.
    return {cboReviewer, btnReviewHistory, btnReviewSubmit, btnReviewReturn, btnReviewAccept};
}
