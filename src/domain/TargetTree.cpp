#include "TargetTree.h"
