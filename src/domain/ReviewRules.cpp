#include "ReviewRules.h"
