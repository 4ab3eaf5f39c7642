// Shows the wait cursor for the life of the object. Objects nest; the
// cursor shown before comes back when the outermost restoring one ends.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class StWaitCursor {
public:
    // The two middle arguments are not used.
    explicit StWaitCursor(bool show = true, SInt32 = 0, SInt32 = 0, bool restore = true);
    ~StWaitCursor();

    StWaitCursor(const StWaitCursor&) = delete;
    StWaitCursor& operator=(const StWaitCursor&) = delete;

private:
    HCURSOR fPrevious;
    bool fShow;
    bool fRestore;
};

ZKT_END_NAMESPACE
