#pragma once

// Checks every window test runs: interactive controls without an accessible name,
// controls clipped by the window or too small for their text, and the tab order.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

// Parts Qt builds inside a control (a table's headers, a spin box's edit, the tool bar's
// extension button) are announced through that control; only the program's own controls count.
inline bool IsInnerPart(const QWidget *AWidget)
{
    if (AWidget->objectName().startsWith(QStringLiteral("qt_")))
        return true;
    for (const QWidget *parent = AWidget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent))
            return true;
    }
    return false;
}

// Interactive controls of AWindow without an accessible name, by objectName (class name
// when unnamed). Popups such as a combo box's list are windows of their own and skipped.
inline QStringList UnnamedControls(const QWidget &AWindow)
{
    QStringList unnamed;
    for (QWidget *widget : AWindow.findChildren<QWidget *>()) {
        const bool interactive = qobject_cast<QAbstractButton *>(widget) ||
                                 qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
                                 qobject_cast<QAbstractItemView *>(widget) ||
                                 qobject_cast<QAbstractSpinBox *>(widget) ||
                                 qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QTextEdit *>(widget);
        if (!interactive || widget->window() != &AWindow || IsInnerPart(widget))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).isEmpty())
            unnamed.append(widget->objectName().isEmpty()
                               ? QString::fromLatin1(widget->metaObject()->className())
                               : widget->objectName());
    }
    return unnamed;
}

// Whether AWidget shows less than its text needs (word-wrapped labels: the height for
// their width). Scroll areas never do: their content scrolls.
inline bool IsTooSmallForItsText(const QWidget *AWidget)
{
    if (qobject_cast<const QAbstractScrollArea *>(AWidget))
        return false;
    if (const auto *label = qobject_cast<const QLabel *>(AWidget); label && label->wordWrap())
        return label->height() < label->heightForWidth(label->width());
    const QSize needed = AWidget->minimumSizeHint();
    return AWidget->width() < needed.width() || AWidget->height() < needed.height();
}

// The window's own named controls (not Qt's inner parts, named "qt_…") that are visible and
// lie outside the shown AWindow or are too small for their text.
inline QStringList ClippedControls(const QWidget &AWindow)
{
    QStringList clipped;
    for (QWidget *widget : AWindow.findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_"_s) || !widget->isVisible() ||
            widget->window() != &AWindow)
            continue;
        const QRect area(widget->mapTo(&AWindow, QPoint(0, 0)), widget->size());
        if (IsTooSmallForItsText(widget) || !AWindow.rect().contains(area))
            clipped.append(widget->objectName());
    }
    return clipped;
}

// The controls named in ANames in the order Tab reaches them.
inline QStringList TabOrder(const QWidget &AWindow, const QStringList &ANames)
{
    QStringList order;
    for (QWidget *widget = AWindow.nextInFocusChain(); widget != &AWindow;
         widget = widget->nextInFocusChain()) {
        if (ANames.contains(widget->objectName()) && !order.contains(widget->objectName()))
            order.append(widget->objectName());
    }
    return order;
}
