#pragma once

// Every modal interaction of the windows goes through here: message boxes,
// confirmations, the file-open dialog and the modal run of dialogs. Tests switch on
// the script mode; then nothing is shown: messages are recorded, confirmations and
// file dialogs take the next queued answer, and a dialog is handed to the next queued
// dialog answer, which fills its controls and clicks its buttons. Confirmations are
// recorded with the messages. A prompt without a
// queued answer is counted and answered with No or Cancel, so that a test that did
// not expect it fails instead of hanging.

#include <QString>
#include <QVector>

#include <functional>

class QDialog;
class QWidget;

// mkConfirmation only appears in the record of the script mode.
enum TMessageKind { mkError, mkWarning, mkInformation, mkConfirmation };

struct TRecordedMessage
{
    TMessageKind Kind = mkError;
    QString Text;
};

class TModalSeam
{
  public:
    using TDialogAnswer = std::function<void(QDialog &)>;

    TModalSeam() = delete;

    // A modal box with one OK button.
    static void ShowMessage(QWidget *AParent, TMessageKind AKind, const QString &AText);
    static void ShowError(QWidget *AParent, const QString &AText);
    static void ShowWarning(QWidget *AParent, const QString &AText);
    static void ShowInformation(QWidget *AParent, const QString &AText);
    // Yes and No; true only on Yes.
    [[nodiscard]] static bool Confirm(QWidget *AParent, const QString &AText);
    // The chosen file; empty when cancelled. AFilter in Qt's form ("Name (*.x);;…").
    [[nodiscard]] static QString GetOpenFileName(QWidget *AParent, const QString &AFilter,
                                                 const QString &APresetPath);
    // The file to write; empty when cancelled. AProposedName stands in the name field at first.
    [[nodiscard]] static QString GetSaveFileName(QWidget *AParent, const QString &AFilter,
                                                 const QString &AProposedName);
    // An existing folder (the dialog may create one); empty when cancelled.
    [[nodiscard]] static QString GetExistingDirectory(QWidget *AParent, const QString &APresetPath);
    // QDialog::exec, or in script mode the next dialog answer; returns the dialog's result.
    static int ExecDialog(QDialog &ADialog);

    // Script mode: both calls empty every queue and the record.
    static void StartScript();
    static void StopScript();
    static bool IsScripted();
    static void AnswerNextConfirmation(bool AYes);
    // Answers the next open, save or folder dialog; an empty path cancels it.
    static void AnswerNextFile(const QString &APath);
    static void AnswerNextDialog(TDialogAnswer AAnswer);
    // The messages and confirmations shown since the last call, oldest first.
    static QVector<TRecordedMessage> TakeMessages();
    // Prompts that found no queued answer since the script started.
    static int UnansweredCount();
};
