// The engine's 2D spot light; so far the part the layer renderers need: an
// edge light without edges and the per-line limits of the lit columns.
#pragma once

#include "EdgeLight.h"
#include "jobs/HostDependent.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class SpotLight : public HostDependent, public EdgeLight {
public:
    // One limit line per destination line, every line unlit.
    SpotLight(Host* host, const PixWorld& source, const PixWorld& destination);
    ~SpotLight() override;

    // Columns [left, right) of the line receive light; an empty range
    // leaves the line unlit with left at the width.
    void SetLightLimit(SInt32 line, SInt32 left, SInt32 right);
    // Installs the caller's limits for every line of the light.
    void CopyLightLimits(const bool* used, const SInt32* start, const SInt32* end);

    SInt32 LineCount() const { return fLineCount; }
    SInt32 Width() const { return fWidth; }
    bool LineLit(SInt32 line) const { return fLineLit[size_t(line)]; }
    SInt32 LineLeft(SInt32 line) const { return fLineLeft[size_t(line)]; }
    SInt32 LineRight(SInt32 line) const { return fLineRight[size_t(line)]; }

private:
    SInt32 fWidth = 0;
    SInt32 fLineCount = 0;
    std::unique_ptr<bool[]> fLineLit;
    std::unique_ptr<SInt32[]> fLineLeft;
    std::unique_ptr<SInt32[]> fLineRight;
};

ZKT_END_NAMESPACE
