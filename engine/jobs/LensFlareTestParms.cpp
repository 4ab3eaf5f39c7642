#include "LensFlareTestParms.h"

ZKT_BEGIN_NAMESPACE

SInt32 gLensFlareTestParms[kLensFlareTestParmCount] = {};

ZKT_END_NAMESPACE
