/*
 * Edits a target object or prepares a new one: its name, type, description and protection need,
 * whose three levels can be taken over from the parent. ExecuteCreate and ExecuteEdit both go
 * through Run, which works on a copy in FTargetObject. Run first sets up the type list and
 * inheritance box for the parent with ConfigureForParent, and only then loads the levels and the
 * note with LoadControls. The level lists and the inheritance box keep the overall label current
 * as they change. btnOkClick writes the controls back into the copy, and Run hands it to the
 * caller only on accept, so a cancel leaves the caller's object unchanged.
 */
#include "f_targetobject.h"

#include "ControlBuilders.h"
#include "DialogSize.h"
#include "ModalSeam.h"
#include "UiFonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr QSize LeastClientSize{440, 560};
constexpr int ControlWidth = 408;
constexpr int LevelListWidth = 145;
constexpr int WrappedLabelHeight = 32;

// The type list's entries carry the ordinal + 1, so that 0 never stands for a type.
int TypeEntryValue(TTargetObjectType AType)
{
    return static_cast<int>(AType) + 1;
}

TTargetObjectType TypeOfEntryValue(int AValue)
{
    // Inverse of TypeEntryValue: entry value 3 gives the type with ordinal 2.
    return static_cast<TTargetObjectType>(AValue - 1);
}

// A level list's entry index is the level's ordinal; no selection counts as "normal".
TCiaLevel SelectedLevel(const QComboBox *AList)
{
    // Index -1, from an empty list or one with no selection, is clamped to 0. The index is cast
    // straight to a level, so NewLevelList must add the levels in ordinal order.
    return static_cast<TCiaLevel>(qMax(0, AList->currentIndex()));
}

void SelectLevel(QComboBox *AList, TCiaLevel ALevel)
{
    const int index = static_cast<int>(ALevel);
    // An out-of-range level falls back to the first entry rather than leaving the list with no
    // selection.
    AList->setCurrentIndex(index >= 0 && index < AList->count() ? index : 0);
}

QLabel *WrappedLabel(QLabel *ALabel)
{
    ALabel->setWordWrap(true);
    // The least height keeps the label's space even when its text is empty, as lblParent's is for
    // an object without a parent.
    ALabel->setMinimumSize(ControlWidth, WrappedLabelHeight);
    return ALabel;
}

// Grey as described, mixed from the palette so that it keeps enough contrast on any theme.
void ShowAsSecondaryText(QLabel *ALabel)
{
    QPalette palette = ALabel->palette();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    palette.setColor(QPalette::WindowText,
                     QColor((2 * text.red() + window.red()) / 3, (2 * text.green() + window.green()) / 3,
                            (2 * text.blue() + window.blue()) / 3));
    ALabel->setPalette(palette);
}

QPlainTextEdit *Memo(QPlainTextEdit *AMemo, int AMinimumHeight)
{
    AMemo->setMinimumSize(ControlWidth, AMinimumHeight);
    // A permanent scroll bar keeps the text width fixed as lines are added.
    AMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, so the dialog works from the keyboard.
    AMemo->setTabChangesFocus(true);
    return AMemo;
}
} // namespace

TTargetObjectForm::TTargetObjectForm(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(u"f_targetobject"_s);
    BuildControls();
}

// Controls are created in reading order, which is also their tab order.
void TTargetObjectForm::BuildControls()
{
    setFont(DefaultUiFont());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    BuildIdentity(layout);
    BuildProtectionNeed(layout);
    memDescription = Memo(Named(new QPlainTextEdit(this), u"memDescription"_s), 64);
    lblDescription = AddLabelled(layout, u"lblDescription"_s, u"Beschreibung"_s, memDescription, 1);
    AddButtons(layout);
}

void TTargetObjectForm::BuildIdentity(QVBoxLayout *ALayout)
{
    lblParent = WrappedLabel(Named(new QLabel(this), u"lblParent"_s));
    ShowAsSecondaryText(lblParent);
    ALayout->addWidget(lblParent);
    edtName = Named(new QLineEdit(this), u"edtName"_s);
    edtName->setMinimumWidth(ControlWidth);
    lblName = AddLabelled(ALayout, u"lblName"_s, u"Name"_s, edtName);
    cboType = Named(new QComboBox(this), u"cboType"_s);
    cboType->setMinimumWidth(ControlWidth);
    lblType = AddLabelled(ALayout, u"lblType"_s, u"Typ"_s, cboType);
}

void TTargetObjectForm::BuildProtectionNeed(QVBoxLayout *ALayout)
{
    chkInherit =
        Named(new QCheckBox(u"Schutzbedarf vom übergeordneten Objekt übernehmen"_s, this), u"chkInherit"_s);
    ALayout->addWidget(chkInherit);
    // Connected before the level lists exist; toggled fires only on a change, and building the
    // controls causes none.
    connect(chkInherit, &QCheckBox::toggled, this, &TTargetObjectForm::ApplyInheritance);
    cboConfidentiality = NewLevelList(u"cboConfidentiality"_s);
    lblConfidentiality =
        AddLabelled(ALayout, u"lblConfidentiality"_s, u"Vertraulichkeit"_s, cboConfidentiality);
    cboIntegrity = NewLevelList(u"cboIntegrity"_s);
    lblIntegrity = AddLabelled(ALayout, u"lblIntegrity"_s, u"Integrität"_s, cboIntegrity);
    cboAvailability = NewLevelList(u"cboAvailability"_s);
    lblAvailability = AddLabelled(ALayout, u"lblAvailability"_s, u"Verfügbarkeit"_s, cboAvailability);
    // Created after all three level lists, which is why NewLevelList connects its signal only
    // after filling.
    lblOverall = WrappedLabel(Named(new QLabel(this), u"lblOverall"_s));
    ALayout->addWidget(lblOverall);
    memProtectionNote = Memo(Named(new QPlainTextEdit(this), u"memProtectionNote"_s), 48);
    lblProtectionNote = AddLabelled(ALayout, u"lblProtectionNote"_s, u"Begründung"_s, memProtectionNote, 1);
}

QComboBox *TTargetObjectForm::NewLevelList(const QString &AName)
{
    auto *list = Named(new QComboBox(this), AName);
    list->setMinimumWidth(LevelListWidth);
    list->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Added in ordinal order, because SelectedLevel and SelectLevel use the entry index as the
    // level.
    for (const TCiaLevel level : {clNormal, clHigh, clVeryHigh})
        list->addItem(CiaLevelToText(level));
    // Connected after filling: adding the first entry makes the current index 0, which would
    // otherwise call UpdateOverall before lblOverall exists.
    connect(list, &QComboBox::currentIndexChanged, this, &TTargetObjectForm::UpdateOverall);
    return list;
}

void TTargetObjectForm::AddButtons(QVBoxLayout *ALayout)
{
    ALayout->addSpacing(8);
    ALayout->addLayout(NewOkCancelRow(this, btnOk, btnCancel, 30));
    connect(btnOk, &QPushButton::clicked, this, &TTargetObjectForm::btnOkClick);
}

bool TTargetObjectForm::ExecuteCreate(TTargetObject &ATargetObject, const TTargetObject &AParent)
{
    return Run(false, ATargetObject, AParent);
}

bool TTargetObjectForm::ExecuteEdit(TTargetObject &ATargetObject, const TTargetObject &AParent)
{
    return Run(true, ATargetObject, AParent);
}

bool TTargetObjectForm::Run(bool AEditMode, TTargetObject &ATargetObject, const TTargetObject &AParent)
{
    // The form is created without an owner.
    TTargetObjectForm form;
    form.FEditMode = AEditMode;
    form.setWindowTitle(AEditMode ? u"Zielobjekt bearbeiten"_s : u"Zielobjekt hinzufügen"_s);
    form.FTargetObject = ATargetObject;
    form.FParent = AParent;
    // Name and description are loaded only when editing; a new object starts with empty fields,
    // whatever ATargetObject holds.
    if (AEditMode) {
        form.edtName->setText(ATargetObject.Name);
        form.memDescription->setPlainText(ATargetObject.Description);
    }
    // Must run before LoadControls: it fills the type list from FTargetObject's type and decides
    // whether the inheritance box is shown, and the inheritance check in LoadControls depends on
    // that.
    form.ConfigureForParent();
    form.LoadControls();
    FitDialogToContents(form, LeastClientSize);
    if (TModalSeam::ExecDialog(form) != QDialog::Accepted)
        return false;
    ATargetObject = form.FTargetObject;
    return true;
}

void TTargetObjectForm::ConfigureForParent()
{
    // Without a parent (Id 0 or less) there is nothing to inherit, so the box is hidden and
    // IsInheriting returns false.
    chkInherit->setVisible(FParent.Id > 0);
    // Only an existing root gets the fixed type; a new object never takes this path.
    if (FEditMode && IsScopeRoot(FTargetObject))
        ConfigureForScopeRoot();
    else
        ConfigureForAllowedTypes();
    ApplyInheritance();
}

// The information domain stays the root: its type is fixed and it has nothing to inherit from.
void TTargetObjectForm::ConfigureForScopeRoot()
{
    lblParent->setText(u"Wurzel des Informationsverbunds"_s);
    FillTypeList({totScope});
    cboType->setEnabled(false);
    // Unticked as well as hidden; IsInheriting checks the hidden state, so the check that
    // LoadControls sets later has no effect here.
    chkInherit->setChecked(false);
    chkInherit->hide();
}

void TTargetObjectForm::ConfigureForAllowedTypes()
{
    cboType->setEnabled(true);
    if (FParent.Id <= 0) {
        // Cleared, but the label keeps the height reserved by WrappedLabel.
        lblParent->clear();
        FillTypeList(LayerTypes());
        return;
    }
    const QString prefix = FEditMode ? u"Übergeordnet: "_s : u"Wird angelegt unter: "_s;
    lblParent->setText(prefix + TargetObjectCaption(FParent));
    FillTypeList(AllowedChildTypes(FParent.ObjType));
}

// An object whose type is no longer allowed under its parent keeps it as the last entry,
// so that editing other fields does not change its type unasked.
void TTargetObjectForm::FillTypeList(QVector<TTargetObjectType> ATypes)
{
    // ATypes is taken by value, so appending the object's own type leaves the caller's list
    // untouched; it also guarantees that findData below finds an entry.
    if (!ATypes.contains(FTargetObject.ObjType))
        ATypes.append(FTargetObject.ObjType);
    cboType->clear();
    for (const TTargetObjectType type : std::as_const(ATypes))
        cboType->addItem(TargetObjectTypeToText(type), TypeEntryValue(type));
    // Looked up by entry value: a type with ordinal 4 is searched as 5.
    cboType->setCurrentIndex(cboType->findData(TypeEntryValue(FTargetObject.ObjType)));
}

void TTargetObjectForm::LoadControls()
{
    // A stored inherit flag takes effect only when there is a parent.
    chkInherit->setChecked(FTargetObject.InheritProtectionNeed && FParent.Id > 0);
    // The object's own levels are shown first; ApplyInheritance then replaces them with the
    // parent's when the box is ticked.
    ShowLevels(FTargetObject);
    memProtectionNote->setPlainText(FTargetObject.ProtectionNeedNote);
    ApplyInheritance();
}

void TTargetObjectForm::ShowLevels(const TTargetObject &ASource)
{
    SelectLevel(cboConfidentiality, ASource.Confidentiality);
    SelectLevel(cboIntegrity, ASource.Integrity);
    SelectLevel(cboAvailability, ASource.Availability);
}

bool TTargetObjectForm::IsInheriting() const
{
    // isHidden rather than isVisible: before the dialog is shown, isVisible is false for every
    // child, while isHidden reflects only the explicit hiding done by ConfigureForParent or
    // ConfigureForScopeRoot.
    return !chkInherit->isHidden() && chkInherit->isChecked();
}

TProtectionNeed TTargetObjectForm::SelectedProtectionNeed() const
{
    return ProtectionNeedFromCia(SelectedLevel(cboConfidentiality), SelectedLevel(cboIntegrity),
                                 SelectedLevel(cboAvailability));
}

// Inherited levels are shown but not editable; unticking keeps them as a starting point.
void TTargetObjectForm::ApplyInheritance()
{
    const bool inheriting = IsInheriting();
    for (QComboBox *list : {cboConfidentiality, cboIntegrity, cboAvailability})
        list->setEnabled(!inheriting);
    // The box is only visible with a parent.
    if (inheriting)
        ShowLevels(FParent);
    // Called directly because selecting an entry that is already current emits no change signal,
    // which would leave the label empty on opening.
    UpdateOverall();
}

void TTargetObjectForm::UpdateOverall()
{
    lblOverall->setText(u"Gesamt nach Maximumprinzip: "_s + ProtectionNeedToText(SelectedProtectionNeed()));
}

void TTargetObjectForm::btnOkClick()
{
    const QString name = TrimControl(edtName->text());
    if (name.isEmpty()) {
        TModalSeam::ShowWarning(this, u"Bitte einen Namen eingeben."_s);
        // Returns without accept, so the dialog stays open and keeps what was entered.
        return;
    }
    FTargetObject.Name = name;
    FTargetObject.Description = TrimControl(memDescription->toPlainText());
    // With no entry selected, the object keeps its previous type.
    if (cboType->currentIndex() >= 0)
        FTargetObject.ObjType = TypeOfEntryValue(cboType->currentData().toInt());
    FTargetObject.InheritProtectionNeed = IsInheriting();
    // When inheriting, these are the parent's levels that ApplyInheritance put on screen, so the
    // stored values match what was shown.
    FTargetObject.Confidentiality = SelectedLevel(cboConfidentiality);
    FTargetObject.Integrity = SelectedLevel(cboIntegrity);
    FTargetObject.Availability = SelectedLevel(cboAvailability);
    FTargetObject.ProtectionNeedNote = TrimControl(memProtectionNote->toPlainText());
    FTargetObject.ProtectionNeed = SelectedProtectionNeed();
    // Runs after every field has been written from the controls, so it sees the final inherit flag
    // and levels.
    ApplyParentProtection(FTargetObject, FParent);
    accept();
}
