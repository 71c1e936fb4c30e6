#include "SearchEditHelper.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

TSearchClearButton::TSearchClearButton(QObject *AOwner, QLineEdit *AEdit) : QObject(AOwner), FEdit(AEdit)
{
    setObjectName(AEdit->objectName() + u"Clear"_s);
    FButton =
        new QAction(AEdit->style()->standardIcon(QStyle::SP_LineEditClearButton), u"Suche leeren"_s, AEdit);
    FButton->setObjectName(AEdit->objectName() + u"ClearButton"_s);
    FButton->setToolTip(u"Suche leeren (Esc)"_s);
    FButton->setVisible(!AEdit->text().isEmpty());
    AEdit->addAction(FButton, QLineEdit::TrailingPosition);
    connect(FButton, &QAction::triggered, AEdit, &QLineEdit::clear);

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

void TSearchClearButton::EditChanged(const QString &AText)
{
    FButton->setVisible(!AText.isEmpty());
    if (FOnSearchChange)
        FOnSearchChange();
}
