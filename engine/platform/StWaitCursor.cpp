/*
 * Sets the wait cursor on construction and counts live objects in gNesting, so only the destructor
 * that reaches zero can put a cursor back.
 */
#include "StWaitCursor.h"

#include "zktport/Cursors.h"

#include <atomic>

ZKT_BEGIN_NAMESPACE

namespace {
std::atomic<SInt16> gNesting{0};
}

StWaitCursor::StWaitCursor(bool show, SInt32, SInt32, bool restore)
    : fPrevious(nullptr), fShow(show), fRestore(restore) {
    if (show)
        fPrevious = SetCursor(zkt_SystemCursor(IDC_WAIT));
    ++gNesting;
}

StWaitCursor::~StWaitCursor() {
    if (--gNesting == 0 && fShow && fRestore)
        SetCursor(fPrevious);
}

ZKT_END_NAMESPACE
