/*
 * Collects the data for a new server user in a fixed-size modal dialog. Execute builds the form,
 * sizes it to its contents and runs it. OK goes through InputProblem, which checks the fields from
 * top to bottom and returns the first message, so the dialog is accepted only with complete,
 * matching input. After acceptance, Execute reads the controls into the result.
 */
#include "f_createuser.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "IsmsDomain.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
// Lower bound for fitting; the fitted size then becomes the fixed size.
constexpr QSize LeastClientSize{460, 320};
// Minimum width shared by the intro and every edit.
constexpr int ControlWidth = 428;
constexpr int IntroHeight = 30;
// The server refuses shorter passwords; checked here so that the user hears it in place.
constexpr int LeastPasswordLength = 8;
} // namespace

TCreateUserForm::TCreateUserForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_createuser"_s);
    BuildControls();
}

// Controls are created in reading order, which is also their tab order.
void TCreateUserForm::BuildControls()
{
    setWindowTitle(u"Neuen Benutzer anlegen"_s);
    setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    lblIntro = NewWrappedLabel(
        u"lblIntro"_s, u"Legt einen Server-Benutzer an, der anschließend Projekten zugewiesen werden kann."_s,
        IntroHeight, this);
    lblIntro->setMinimumWidth(ControlWidth);
    layout->addWidget(lblIntro);
    edtEmail = AddLabelled(layout, u"edtEmail"_s, u"lblEmail"_s, u"E-Mail"_s, lblEmail);
    edtEmail->setPlaceholderText(u"name@beispiel.de"_s);
    edtDisplayName =
        AddLabelled(layout, u"edtDisplayName"_s, u"lblDisplayName"_s, u"Anzeigename"_s, lblDisplayName);
    edtPassword = AddLabelled(layout, u"edtPassword"_s, u"lblPassword"_s, u"Passwort"_s, lblPassword);
    edtConfirmPassword = AddLabelled(layout, u"edtConfirmPassword"_s, u"lblConfirmPassword"_s,
                                     u"Passwort bestätigen"_s, lblConfirmPassword);
    // Both password fields hide what is typed.
    for (QLineEdit *edit : {edtPassword, edtConfirmPassword})
        edit->setEchoMode(QLineEdit::Password);
    chkAdmin = NewCheckBox(u"chkAdmin"_s, u"Server-Administrator"_s, this);
    layout->addWidget(chkAdmin);
    // The stretch keeps the fields at the top and the buttons at the bottom.
    layout->addStretch();
    AddButtons(layout);
}

// The label above its edit, and its buddy, which gives the edit its accessible name.
QLineEdit *TCreateUserForm::AddLabelled(QVBoxLayout *ALayout, const QString &AEditName,
                                        const QString &ALabelName, const QString &AText, QLabel *&ALabel)
{
    auto *edit = Named(new QLineEdit(this), AEditName);
    edit->setMinimumWidth(ControlWidth);
    ALabel = NewBuddyLabel(ALabelName, AText, edit, this);
    auto *pair = new QVBoxLayout;
    // Small spacing keeps each label close to its own edit.
    pair->setSpacing(3);
    pair->addWidget(ALabel);
    pair->addWidget(edit);
    ALayout->addLayout(pair);
    return edit;
}

void TCreateUserForm::AddButtons(QVBoxLayout *ALayout)
{
    ALayout->addSpacing(8);
    // NewOkCancelRow fills btnOk and btnCancel through the references. Only OK is connected here,
    // so acceptance always passes the input checks first.
    ALayout->addLayout(NewOkCancelRow(this, btnOk, btnCancel, 30));
    connect(btnOk, &QPushButton::clicked, this, &TCreateUserForm::btnOkClick);
}

bool TCreateUserForm::Execute(QWidget *AOwner, TCreateUserResult &AResult)
{
    // Reset first, so a cancelled dialog leaves AResult at its defaults.
    AResult = {};
    TCreateUserForm form(AOwner);
    FitDialogToContents(form, LeastClientSize);
    // Fixed at the fitted size, so the user cannot resize the dialog.
    form.setFixedSize(form.size());
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    AResult.Email = TrimControl(form.edtEmail->text());
    AResult.DisplayName = TrimControl(form.edtDisplayName->text());
    // Not trimmed, unlike the e-mail and the name.
    AResult.Password = form.edtPassword->text();
    AResult.IsAdmin = form.chkAdmin->isChecked();
    return true;
}

// Blanks count as characters of a password: it is sent exactly as typed.
QString TCreateUserForm::InputProblem(QLineEdit *&AControl) const
{
    // AControl is set before each check, so it always names the field that the returned message is
    // about.
    for (QLineEdit *edit : {edtEmail, edtDisplayName}) {
        AControl = edit;
        if (TrimControl(edit->text()).isEmpty())
            return u"Bitte alle Felder ausfüllen."_s;
    }
    AControl = edtPassword;
    if (edtPassword->text().isEmpty())
        return u"Bitte alle Felder ausfüllen."_s;
    // Counts QString units, blanks included: "abc def" has 7 and is refused, "abcdefgh" has 8 and
    // passes.
    if (edtPassword->text().size() < LeastPasswordLength)
        return u"Das Passwort muss mindestens %1 Zeichen lang sein."_s.arg(LeastPasswordLength);
    AControl = edtConfirmPassword;
    // Compared untrimmed, so a trailing blank in only one field makes them differ.
    if (edtPassword->text() != edtConfirmPassword->text())
        return u"Die Passwörter stimmen nicht überein."_s;
    return QString();
}

void TCreateUserForm::btnOkClick()
{
    QLineEdit *control = nullptr;
    const QString problem = InputProblem(control);
    if (problem.isEmpty()) {
        accept();
        return;
    }
    TModalSeam::ShowWarning(this, problem);
    // control is set whenever problem is non-empty, so focus lands on the field that needs fixing.
    control->setFocus();
}
