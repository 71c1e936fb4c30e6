#include "f_texteditor.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{640, 420};
constexpr QSize LeastTextSize{624, 368};
} // namespace

TTextEditorForm::TTextEditorForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_texteditor"_s);
    BuildControls();
}

void TTextEditorForm::BuildControls()
{
    setFont(DefaultUiFont());
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    reText = Named(new QPlainTextEdit(this), u"reText"_s);
    reText->setMinimumSize(LeastTextSize);
    reText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    reText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the editor, so the buttons stay reachable from the keyboard; Enter stays
    // in the editor as a line break, as QPlainTextEdit takes it before the default button.
    reText->setTabChangesFocus(true);
    layout->addWidget(reText, 1);

    btnOk = NewButton(u"btnOk"_s, u"Übernehmen"_s, this);
    btnOk->setDefault(true);
    btnCancel = NewButton(u"btnCancel"_s, u"Abbrechen"_s, this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : {btnOk, btnCancel}) {
        button->setMinimumSize(80, 25);
        row->addWidget(button);
    }
    layout->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The text stays selectable by mouse and keyboard, so it can be read and copied.
void TTextEditorForm::ApplyReadOnly()
{
    reText->setReadOnly(true);
    reText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    btnOk->hide();
    btnCancel->setText(u"Schließen"_s);
}

bool TTextEditorForm::Execute(QWidget *AParent, const QString &ACaption, QString &AText, bool AReadOnly)
{
    // With the main window as owner the dialog is centred on it.
    TTextEditorForm form(AParent);
    form.setWindowTitle(ACaption);
    form.reText->setAccessibleName(ACaption);
    form.reText->setPlainText(AText);
    if (AReadOnly)
        form.ApplyReadOnly();
    FitDialogToContents(form, LeastClientSize);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AText = form.reText->toPlainText();
    return true;
}
