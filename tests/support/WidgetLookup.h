#pragma once

// Finding controls by their documented names, and the record of modal prompts. A
// missing or disabled control fails the running test function with its name
// ("missing: btnOk") at the caller's line. The lookup then hands out a hidden stand-in
// owned by the searched window, so the rest of the function runs harmlessly and one
// broken test never aborts the whole run.

#include "ModalSeam.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>

#include <source_location>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

// The concrete class that stands in for a control type that cannot be created itself.
template <typename TControl> struct TStandInOf
{
    using Type = TControl;
};
template <> struct TStandInOf<QAbstractButton>
{
    using Type = QPushButton;
};

inline void FailAt(const QString &AMessage, const std::source_location &ALocation)
{
    QTest::qFail(qPrintable(AMessage), ALocation.file_name(), static_cast<int>(ALocation.line()));
}

template <typename TControl> TControl *NewStandIn(const QObject *AOwner)
{
    using TConcrete = typename TStandInOf<TControl>::Type;
    auto *owner = const_cast<QObject *>(AOwner);
    if constexpr (std::is_base_of_v<QWidget, TConcrete>) {
        auto *standIn = new TConcrete(qobject_cast<QWidget *>(owner));
        standIn->hide();
        return standIn;
    } else {
        return new TConcrete(owner);
    }
}

template <typename TControl>
TControl *Find(const QObject *AParent, const QString &AName,
               std::source_location ALocation = std::source_location::current())
{
    if (auto *control = AParent->findChild<TControl *>(AName))
        return control;
    FailAt(u"missing: "_s + AName, ALocation);
    return NewStandIn<TControl>(AParent);
}

inline void Click(const QObject *AParent, const QString &AName,
                  std::source_location ALocation = std::source_location::current())
{
    QTest::mouseClick(Find<QAbstractButton>(AParent, AName, ALocation), Qt::LeftButton);
}

inline void Trigger(const QObject *AParent, const QString &AName,
                    std::source_location ALocation = std::source_location::current())
{
    QAction *action = Find<QAction>(AParent, AName, ALocation);
    if (!action->isEnabled()) {
        FailAt(u"disabled: "_s + AName, ALocation);
        return;
    }
    action->trigger();
}

// The node of a tree whose item data (Qt::UserRole) is AData; nullptr when there is none.
inline QTreeWidgetItem *NodeWithData(QTreeWidget *ATree, int AData)
{
    for (QTreeWidgetItemIterator it(ATree); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == AData)
            return *it;
    }
    return nullptr;
}

// Selects the node of a tree that carries AData, as a click would.
inline void SelectNodeWithData(QTreeWidget *ATree, int AData,
                               std::source_location ALocation = std::source_location::current())
{
    QTreeWidgetItem *node = NodeWithData(ATree, AData);
    if (!node) {
        FailAt(QStringLiteral("no node with data %1").arg(AData), ALocation);
        return;
    }
    ATree->setCurrentItem(node);
}

// The middle of the visible part of the node carrying AData (a long caption runs beyond
// the viewport), in the coordinates of the tree's window, scrolled into view first; for
// mouse events given to the window as the platform gives them.
inline QPoint NodeCentreInWindow(QTreeWidget *ATree, int AData,
                                 std::source_location ALocation = std::source_location::current())
{
    QTreeWidgetItem *node = NodeWithData(ATree, AData);
    if (!node) {
        FailAt(QStringLiteral("no node with data %1").arg(AData), ALocation);
        return QPoint();
    }
    ATree->scrollToItem(node);
    const QRect visible = ATree->visualItemRect(node) & ATree->viewport()->rect();
    return ATree->viewport()->mapTo(ATree->window(), visible.center());
}

// A right click on the node carrying AData through the tree's window: Qt delivers the
// press and then asks for the context menu, as with a real mouse.
inline void RightClickNodeWithData(QTreeWidget *ATree, int AData,
                                   std::source_location ALocation = std::source_location::current())
{
    // The mouse reaches only a window that is on the screen, as for a user.
    QWidget *window = ATree->window();
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) {
            FailAt(u"window not shown"_s, ALocation);
            return;
        }
    }
    const QPoint position = NodeCentreInWindow(ATree, AData, ALocation);
    if (!position.isNull())
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, position);
}

// The Menu key on the focused control. The platform turns the key into a keyboard request
// for a context menu, which the window hands to its focus widget at the text cursor; the
// offscreen platform has no keyboard, so the request is made here as the window makes it.
inline void PressMenuKey(QWidget *AFocused)
{
    const QPoint position = AFocused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, position, AFocused->mapToGlobal(position));
    QApplication::sendEvent(AFocused, &request);
}

// The texts of the recorded messages, in order.
inline QStringList MessageTexts()
{
    QStringList texts;
    for (const TRecordedMessage &message : TModalSeam::TakeMessages())
        texts.append(message.Text);
    return texts;
}
