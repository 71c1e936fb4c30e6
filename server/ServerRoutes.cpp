#include "ServerRoutes.h"

void RegisterAllRoutes(TApiRouter &ARouter, const TSignInSettings &ASignIn)
{
    // The busiest routes go first.
    RegisterAuthRoutes(ARouter, ASignIn);
    RegisterAssessmentRoutes(ARouter);
    RegisterTargetRoutes(ARouter);
    RegisterReviewRoutes(ARouter);
    RegisterProjectRoutes(ARouter);
    RegisterCatalogRoutes(ARouter);
    RegisterDirectoryRoutes(ARouter, ASignIn.Directory);
}
