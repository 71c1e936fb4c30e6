#include "SearchEditHelper.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

TSearchClearButton::TSearchClearButton(QObject *AOwner, QLineEdit *AEdit) : QObject(AOwner), FEdit(AEdit)
{
    setObjectName(AEdit->objectName() + u"Clear"_s);
    // The text names the button for screen readers, the tool tip is its hint on hover.
    FButton = new QAction(AEdit->style()->standardIcon(QStyle::SP_LineEditClearButton), u"Löschen"_s, AEdit);
    FButton->setObjectName(AEdit->objectName() + u"ClearButton"_s);
    FButton->setToolTip(u"Löschen"_s);
    FButton->setVisible(HasSearchText(AEdit->text()));
    AEdit->addAction(FButton, QLineEdit::TrailingPosition);
    connect(FButton, &QAction::triggered, this, &TSearchClearButton::ButtonClicked);

    auto *escape = new QAction(AEdit);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetShortcut);
    AEdit->addAction(escape);
    connect(escape, &QAction::triggered, AEdit, &QLineEdit::clear);

    connect(AEdit, &QLineEdit::textChanged, this, &TSearchClearButton::EditChanged);
}

void TSearchClearButton::SetOnSearchChange(std::function<void()> AOnSearchChange)
{
    FOnSearchChange = std::move(AOnSearchChange);
}

// Blanks alone search for nothing, so there is nothing to clear either.
bool TSearchClearButton::HasSearchText(const QString &AText)
{
    return !AText.trimmed().isEmpty();
}

// The pointer took the user out of the field; typing goes on there.
void TSearchClearButton::ButtonClicked()
{
    FEdit->clear();
    if (FEdit->isEnabled() && FEdit->isVisible() && FEdit->focusPolicy() != Qt::NoFocus)
        FEdit->setFocus();
}

void TSearchClearButton::EditChanged(const QString &AText)
{
    FButton->setVisible(HasSearchText(AText));
    if (FOnSearchChange)
        FOnSearchChange();
}
