/*
 * Holds the single definition of the 8-bit build's division table.
 */
#include "Premultiply.h"

ZKT_BEGIN_NAMESPACE

#if !ZKT_IS_16BIT
const UnPremultiplyTable gUnPremultiplyTable{};
#endif

ZKT_END_NAMESPACE
