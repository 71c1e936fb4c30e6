#pragma once

// The search-field clear button: a flat button inside the right end of a search field
// that empties it and puts the focus back into the field, shown while the field holds
// more than blanks. Escape in the field empties it too, so the button's work is also
// reachable from the keyboard. The owner is told after every change of the field.

#include <QObject>

#include <functional>

class QAction;
class QLineEdit;

class TSearchClearButton : public QObject
{
    Q_OBJECT

  public:
    // AEdit must live as long as the button; AOwner owns the button.
    TSearchClearButton(QObject *AOwner, QLineEdit *AEdit);

    void SetOnSearchChange(std::function<void()> AOnSearchChange);
    QAction *Button() const { return FButton; }

  private:
    static bool HasSearchText(const QString &AText);
    void ButtonClicked();
    void EditChanged(const QString &AText);

    QLineEdit *FEdit = nullptr;
    QAction *FButton = nullptr;
    std::function<void()> FOnSearchChange;
};
