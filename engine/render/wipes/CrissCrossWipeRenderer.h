// The criss-cross wipe: two sets of parallel stripes at two angles, each a
// stripes-style linear renderer, combined per pixel by intersection or
// union, or one set alone. The borders sit on the chosen set's stripe edge.
#pragma once

#include "GeometricWipeRenderer.h"
#include "LinearWipeRenderer.h"
#include "ZktConfig.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class CrissCrossWipeRenderer : public GeometricWipeRenderer {
public:
    enum : uint32_t { kCombine = 0x710083 };
    enum Combine : UInt8 { kIntersect = 0, kUnion = 1, kStripes1 = 2, kStripes2 = 3 };

    CrissCrossWipeRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& foreground,
                           const PixWorld& destination, const PixWorld& influence,
                           ChannelProcessMap* texture, const PixWorld* background,
                           CompositeDataBlock* composite);
    ~CrissCrossWipeRenderer() override;

    void RenderLine(SInt32 row) override;
    void CleanUp();

    // The chosen set's index 0..1024 of a pixel; value receives the
    // distance the output step reads, which the set that decided (0 or 1).
    SInt32 ComputeIndex(SInt32 column, const WipeLine& line, SInt32 row, SInt32& value,
                        UInt32* which) const;

    const LinearWipeRenderer* GetSet(int i) const { return i == 0 ? fSet1.get() : fSet2.get(); }
    bool SetOn(int i) const { return i == 0 ? fSet1On : fSet2On; }
    bool IsUnion() const { return fUnion; }
    SInt32 GetWidth24() const { return fWidth24; }

protected:
    void MakeDistanceTables() override;

private:
    std::unique_ptr<LinearWipeRenderer> fSet1, fSet2;
    bool fSet1On = true, fSet2On = true;
    UInt8 fCombine = 0;
    bool fUnion = false;
    float fSoftnessWidth = 0;
    SInt32 fWidth24 = 0;
};

ZKT_END_NAMESPACE
