// The developer test switches are the process's: a render copies them from
// its key frame and keeps them until the next. A test that renders with them
// set puts them back to 0, as a key frame without them does.
#pragma once

#include "StoredKeyFrame.h"
#include "params/FilterTestParams.h"

inline void ClearTestSwitches() {
    StoredKeyFrame empty;
    zkt::InitializeFilterTestParams(empty, 0, 0);
}

// Clears them as it goes, however the test ends.
struct ClearedTestSwitches {
    ClearedTestSwitches() = default;
    ~ClearedTestSwitches() { ClearTestSwitches(); }
    ClearedTestSwitches(const ClearedTestSwitches&) = delete;
    ClearedTestSwitches& operator=(const ClearedTestSwitches&) = delete;
};
