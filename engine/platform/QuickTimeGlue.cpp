#include "QuickTimeGlue.h"

ZKT_BEGIN_NAMESPACE

SInt32 QTNewGWorldFromPtr(void**, UInt32, const Rect*, void*, void*, UInt32, void*, SInt32) {
    return 0;
}

ZKT_END_NAMESPACE
