#pragma once

// A project session over a fresh copy of the local catalog database (TLocalCatalogTemplate),
// with the catalog loaded, for the tests of the session and of the panels bound to it.

#include "LocalCatalogTemplate.h"
#include "ProjectSession.h"

#include <QtTest>

#include <memory>

struct TLocalSession
{
    std::unique_ptr<TAppContext> Context;
    std::unique_ptr<TProjectSession> Session;

    // In a test's init(): fails the test when the copy or the context cannot be made.
    void Open()
    {
        Close();
        QVERIFY(TLocalCatalogTemplate::Reset());
        Context = std::make_unique<TAppContext>();
        QVERIFY2(Context->InitializeLocal(), qPrintable(Context->LastError()));
        Session = std::make_unique<TProjectSession>();
        Session->Bind(Context.get());
        Session->LoadCatalog();
    }

    // The session before the context it uses.
    void Close()
    {
        Session.reset();
        Context.reset();
    }

    // A new private project "P" with its information domain "Verbund", not opened yet.
    TProject CreateProject(TTargetObject &AScope) const
    {
        const TProject project = Context->ProjectRepository()->CreateProject(
            QStringLiteral("P"), QString(), QStringLiteral("2023"), QStringLiteral("private"));
        AScope = Context->TargetObjectRepository()->CreateDefaultScope(project.Id, QStringLiteral("Verbund"));
        return project;
    }
};
