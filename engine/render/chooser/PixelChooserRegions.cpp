#include "PixelChooser.h"

ZKT_BEGIN_NAMESPACE

void PixelChooser::MakeAngleLineRanges() {}
void PixelChooser::ClockWipeLine(long, SInt32*) const {}

ZKT_END_NAMESPACE
