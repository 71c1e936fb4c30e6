#pragma once

// Finding controls by their documented names and answering modal prompts.

#include "ModalSeam.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QtTest>

template <typename TControl> TControl *Find(const QObject *AParent, const QString &AName)
{
    auto *control = AParent->findChild<TControl *>(AName);
    if (!control)
        qFatal("missing: %s", qPrintable(AName));
    return control;
}

inline void Click(const QObject *AParent, const QString &AName)
{
    QTest::mouseClick(Find<QAbstractButton>(AParent, AName), Qt::LeftButton);
}

inline void Trigger(const QObject *AParent, const QString &AName)
{
    QAction *action = Find<QAction>(AParent, AName);
    if (!action->isEnabled())
        qFatal("disabled: %s", qPrintable(AName));
    action->trigger();
}

// The texts of the recorded messages, in order.
inline QStringList MessageTexts()
{
    QStringList texts;
    for (const TRecordedMessage &message : TModalSeam::TakeMessages())
        texts.append(message.Text);
    return texts;
}
