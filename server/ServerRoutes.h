#pragma once

// The route groups of the REST interface; each registers its endpoints on the router.

#include "DirectorySettings.h"

class TApiRouter;

// /health, sign-in and sign-out, the signed-in user and the administrators' user directory.
void RegisterAuthRoutes(TApiRouter &ARouter, const TSignInSettings &ASignIn);
// The owners' look-up of people in the organisation's directory.
void RegisterDirectoryRoutes(TApiRouter &ARouter, const TDirectorySettings &ADirectory);
// Catalog versions, Bausteine, requirements and the administrators' upload.
void RegisterCatalogRoutes(TApiRouter &ARouter);
// Projects and their members.
void RegisterProjectRoutes(TApiRouter &ARouter);
// Target objects, Baustein assignments and deviations.
void RegisterTargetRoutes(TApiRouter &ARouter);
// Assessments and measures with their versions.
void RegisterAssessmentRoutes(TApiRouter &ARouter);
// The review workflow, its history and the notifications.
void RegisterReviewRoutes(TApiRouter &ARouter);
// All of the above, in the order the router tries them; without ASignIn only local passwords.
void RegisterAllRoutes(TApiRouter &ARouter, const TSignInSettings &ASignIn = {});
