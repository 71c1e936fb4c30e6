#pragma once

// All remote repositories and services over one client of their own, as the
// application context holds them for one signed-in user.

#include "ApiClient.h"
#include "HttpCatalogRepository.h"
#include "HttpMeasureRepository.h"
#include "HttpNotificationService.h"
#include "HttpProjectRepository.h"
#include "HttpTargetObjectRepository.h"
#include "HttpTeamService.h"

struct TRemoteSession
{
    explicit TRemoteSession(const QString &AUrl)
        : Client(AUrl), Catalog(&Client), Projects(&Client), Targets(&Client), Measures(&Client),
          Team(&Client), Notifications(&Client)
    {
    }

    TApiClient Client;
    THttpCatalogRepository Catalog;
    THttpProjectRepository Projects;
    THttpTargetObjectRepository Targets;
    THttpMeasureRepository Measures;
    THttpTeamService Team;
    THttpNotificationService Notifications;
};
