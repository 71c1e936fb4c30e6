#pragma once

// The text editor: a larger, resizable view of one long text of the main window (the
// implementation note or the deviation text of a requirement), editable or read-only.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TTextEditorForm : public QDialog
{
    Q_OBJECT

  public:
    explicit TTextEditorForm(QWidget *AOwner = nullptr);

    // Centred on AParent, titled ACaption. True when confirmed with "Übernehmen"; AText then
    // holds the edited text, otherwise it stays unchanged. Read-only offers only "Schließen"
    // and always returns false.
    [[nodiscard]] static bool Execute(QWidget *AParent, const QString &ACaption, QString &AText,
                                      bool AReadOnly);

  private:
    void BuildControls();
    void ApplyReadOnly();

    QPlainTextEdit *reText = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};
