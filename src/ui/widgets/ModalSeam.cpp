/*
 * Sends every modal prompt through one static TScript. When Active is false, the real Qt box or
 * dialog runs. Otherwise the call takes the front entry of its queue, and messages and
 * confirmations are appended to the record. Every prompt call holds a TBusyCursorPause until it
 * returns. StartScript and StopScript both swap in a fresh TScript, which resets the queues, the
 * record and the counter; only StartScript sets Active.
 */
#include "ModalSeam.h"

#include "BusyCursor.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>

using namespace Qt::Literals::StringLiterals;

namespace {
struct TScript
{
    bool Active = false;
    QQueue<bool> Confirmations;
    QQueue<QString> Files;
    QQueue<TModalSeam::TDialogAnswer> Dialogs;
    QVector<TRecordedMessage> Messages;
    // Counts prompts whose queue was empty; only StartScript or StopScript reset it.
    int Unanswered = 0;
};

TScript &Script()
{
    // A function-local static, built on first use and shared by every TModalSeam call.
    static TScript script;
    return script;
}

QMessageBox::Icon IconOf(TMessageKind AKind)
{
    switch (AKind) {
    case mkError: return QMessageBox::Critical;
    case mkWarning: return QMessageBox::Warning;
    // Information and confirmation share the information icon; a ShowMessage with mkConfirmation
    // still shows an OK-only box.
    case mkInformation:
    case mkConfirmation: break;
    }
    return QMessageBox::Information;
}

QString TitleOf(TMessageKind AKind)
{
    switch (AKind) {
    case mkError: return u"Fehler"_s;
    case mkWarning: return u"Warnung"_s;
    case mkInformation:
    case mkConfirmation: break;
    }
    return u"Information"_s;
}
} // namespace

void TModalSeam::ShowMessage(QWidget *AParent, TMessageKind AKind, const QString &AText)
{
    const TBusyCursorPause asking;
    if (Script().Active) {
        // In script mode the text is only recorded and the call returns at once.
        Script().Messages.append({AKind, AText});
        return;
    }
    QMessageBox box(IconOf(AKind), TitleOf(AKind), AText, QMessageBox::Ok, AParent);
    box.exec();
}

void TModalSeam::ShowError(QWidget *AParent, const QString &AText)
{
    ShowMessage(AParent, mkError, AText);
}

void TModalSeam::ShowWarning(QWidget *AParent, const QString &AText)
{
    ShowMessage(AParent, mkWarning, AText);
}

void TModalSeam::ShowInformation(QWidget *AParent, const QString &AText)
{
    ShowMessage(AParent, mkInformation, AText);
}

bool TModalSeam::Confirm(QWidget *AParent, const QString &AText)
{
    const TBusyCursorPause asking;
    if (Script().Active) {
        Script().Messages.append({mkConfirmation, AText});
        // The confirmation was already recorded; with no queued answer it also counts as
        // unanswered and reads as No.
        if (Script().Confirmations.isEmpty()) {
            ++Script().Unanswered;
            return false;
        }
        return Script().Confirmations.dequeue();
    }
    QMessageBox box(QMessageBox::Question, u"Bestätigung"_s, AText, QMessageBox::Yes | QMessageBox::No,
                    AParent);
    box.button(QMessageBox::Yes)->setText(u"Ja"_s);
    box.button(QMessageBox::No)->setText(u"Nein"_s);
    // No is the default button, so pressing Enter without a choice answers No.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

namespace {
// The next queued file answer; a prompt without one is counted and cancelled.
QString NextScriptedFile()
{
    if (Script().Files.isEmpty()) {
        ++Script().Unanswered;
        return QString();
    }
    return Script().Files.dequeue();
}
} // namespace

QString TModalSeam::GetOpenFileName(QWidget *AParent, const QString &AFilter, const QString &APresetPath)
{
    const TBusyCursorPause asking;
    // All three file prompts share the Files queue, so answers must be queued in the order the
    // prompts occur, whatever their kind.
    if (Script().Active)
        return NextScriptedFile();
    return QFileDialog::getOpenFileName(AParent, QString(), APresetPath, AFilter);
}

QString TModalSeam::GetSaveFileName(QWidget *AParent, const QString &AFilter, const QString &AProposedName)
{
    const TBusyCursorPause asking;
    if (Script().Active)
        return NextScriptedFile();
    return QFileDialog::getSaveFileName(AParent, QString(), AProposedName, AFilter);
}

QString TModalSeam::GetExistingDirectory(QWidget *AParent, const QString &APresetPath)
{
    const TBusyCursorPause asking;
    if (Script().Active)
        return NextScriptedFile();
    return QFileDialog::getExistingDirectory(AParent, QString(), APresetPath);
}

int TModalSeam::ExecDialog(QDialog &ADialog)
{
    const TBusyCursorPause asking;
    if (!Script().Active)
        return ADialog.exec();
    if (Script().Dialogs.isEmpty()) {
        ++Script().Unanswered;
        return QDialog::Rejected;
    }
    // The answer may show further prompts (warnings of the dialog), which the
    // script records like any other.
    const TDialogAnswer answer = Script().Dialogs.dequeue();
    // The result is preset to Rejected, so an answer that never accepts the dialog makes this call
    // return Rejected.
    ADialog.setResult(QDialog::Rejected);
    answer(ADialog);
    return ADialog.result();
}

void TModalSeam::StartScript()
{
    // The fresh TScript empties the queues and the record before Active is set.
    Script() = TScript();
    Script().Active = true;
}

void TModalSeam::StopScript()
{
    Script() = TScript();
}

bool TModalSeam::IsScripted()
{
    return Script().Active;
}

void TModalSeam::AnswerNextConfirmation(bool AYes)
{
    Script().Confirmations.enqueue(AYes);
}

void TModalSeam::AnswerNextFile(const QString &APath)
{
    Script().Files.enqueue(APath);
}

void TModalSeam::AnswerNextDialog(TDialogAnswer AAnswer)
{
    Script().Dialogs.enqueue(std::move(AAnswer));
}

QVector<TRecordedMessage> TModalSeam::TakeMessages()
{
    // std::exchange hands over the record and leaves it empty, so each message is returned only
    // once.
    return std::exchange(Script().Messages, {});
}

int TModalSeam::UnansweredCount()
{
    return Script().Unanswered;
}
