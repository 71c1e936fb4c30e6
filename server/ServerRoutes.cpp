#include "ServerRoutes.h"

void RegisterAllRoutes(TApiRouter &ARouter)
{
    // The busiest routes go first.
    RegisterAuthRoutes(ARouter);
    RegisterAssessmentRoutes(ARouter);
    RegisterTargetRoutes(ARouter);
    RegisterReviewRoutes(ARouter);
    RegisterProjectRoutes(ARouter);
    RegisterCatalogRoutes(ARouter);
}
