// What the DVE effects' cases share: a layer moving across the frame under
// motion blur, and a case that counts the motion-blur snapshots by the
// distinct times "Position XY" (row 8 in both) is read at, the shutter's
// end and one per snapshot.
#pragma once

#include "EffectBench.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dvesnapshots {

// The layer moving `pixels` to the right per frame; with a shutter of 360
// degrees its corners travel that far over the shutter interval.
inline std::vector<std::string> Moving(int pixels, std::vector<std::string> settings) {
    settings.push_back("Position XY=10,5@0," + std::to_string(10 + pixels) + ",5@1");
    settings.push_back("Motion Blur On=1");
    settings.push_back("Shutter Angle=360");
    return settings;
}

// base: the effect's case with its input and allowances; the blurred frame
// differs from the one drawn once.
inline effectbench::EffectCase Snapshots(effectbench::EffectCase c, size_t snapshots) {
    std::vector<std::string> once = c.settings;
    once.push_back("Motion Blur On=0");
    once.erase(std::find(once.begin(), once.end(), std::string("Motion Blur On=1")));
    c.references = {{once, 0, true}};
    c.duration = 4;
    c.timeScale = 30000;
    c.timeStep = 1000;
    c.checkCalls = [snapshots](const std::vector<zkthost::CallRecord>& calls) {
        std::set<int32_t> times;
        for (const zkthost::CallRecord& call : calls)
            if (call.kind == zkthost::CallRecord::Checkout && call.index == 8)
                times.insert(call.time);
        // The frame drawn once reads its controls at the frame's time only.
        if (times.count(1000) == 0)
            return;
        EXPECT_EQ(snapshots + 1, times.size());
        EXPECT_EQ(1000, *times.rbegin()); // the shutter's end, one frame on
    };
    return c;
}

} // namespace dvesnapshots
