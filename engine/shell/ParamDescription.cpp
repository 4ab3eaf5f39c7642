/*
 * Supplies the out-of-line default constructor, whose body is empty.
 */
#include "ParamDescription.h"

ZKT_BEGIN_NAMESPACE

ParamDescription::ParamDescription() {}

ZKT_END_NAMESPACE
