// Displaces a source by the levelled channels of a map image (centred on
// the source, full frame or tiled): each destination pixel samples the
// source at its own place plus offsets from the map pixel there. The map
// can be blurred first, and the view mode shows the levelled map instead.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"
#include "jobs/HostDependent.h"
#include "render/resampling/DistortionMap.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixelChooser;
class PixWorld;
class ProcessMap;

enum DisplacementChannel : SInt32 {
    kDisplaceRed = 0,
    kDisplaceGreen = 1,
    kDisplaceBlue = 2,
    kDisplaceLuminance = 3,
    kDisplaceFull = 4, // the levels' white entry whatever the map holds
    kDisplaceHalf = 5, // the middle entry
    kDisplaceNone = 6  // the black entry
};

enum DisplacementPlacement : SInt32 {
    kDisplaceCentred = 0,
    kDisplaceFullFrame = 1,
    kDisplaceTiled = 2
};

struct DisplacementMapDataBlock {
    SInt32 channelCount = 2; // 2 or 3; channel 0 moves across, channel 1 down
    DisplacementChannel channels[3] = {kDisplaceRed, kDisplaceGreen, kDisplaceBlue};
    float amounts[3] = {};       // pixels for a value 128 from neutral at full alpha
    float neutralValues[3] = {}; // 0..255
    FilterQuality quality = kFilterQualityNone;
    SInt32 placement = kDisplaceCentred;
    SInt32 fieldMode = 0; // 2: a field map when the frame is a field
    PinMode pinMode = kPinNone;
    float edgePinWidth = 0;
    float thresholds[3] = {};
    float gammas[3] = {1, 1, 1};
    float blackLevels[3] = {0, 0, 0};
    float whiteLevels[3] = {255, 255, 255};
    UInt8 levels = 1; // 1: the levels tables above; otherwise identity levels
    float blur = 0;
    float blurMix = 0;
    UInt8 view = 0;
    UInt8 alphaOnly = 0;
};

class DisplacementMap : public HostDependent {
public:
#if ZKT_IS_16BIT
    static constexpr SInt32 kTableEntries = 4097;
#else
    static constexpr SInt32 kTableEntries = 256;
#endif

    DisplacementMap(Host* host, const PixWorld& source, const PixWorld& destination,
                    const PixWorld& map, const DisplacementMapDataBlock& settings,
                    bool fieldRendering, PixelChooser** choosers, long chooserCount,
                    ProcessMap* pinMap);
    ~DisplacementMap() override;
    DisplacementMap(const DisplacementMap&) = delete;
    DisplacementMap& operator=(const DisplacementMap&) = delete;

    bool IsValid() const {
        return fValid;
    }
    // noErr; paramErr for settings or images it cannot use, memFullErr
    // when memory failed (the alert is posted), userCanceledErr after an
    // abort while the map was made (the lines made are still rendered).
    OSErr Render();

    SInt32 Placement() const {
        return fPlacement;
    }
    const SInt32* ChannelTable(int i) const {
        return fTables[i];
    }
    const FixedDistortionMap* DistortionMapOf() const {
        return fDistortionMap.get();
    }

protected:
    void MakeLeveledPixMap();
    void LookUpRGBLine(EnginePixel* out, const EnginePixel* in, long count) const;
    // False when the user aborted.
    bool MakeDisplacementMap();
    void MakeAdjustedDisplacements(const EnginePixel* pixels, long* out, long count,
                                   DisplacementChannel channel, const SInt32* table) const;
    void MakeTiledAdjustedDisplacements(long row, long column, long* out, long count,
                                        DisplacementChannel channel, const SInt32* table) const;

    virtual void MakeDisplacementMapLine(long row);
    virtual void MakeDistortionLine(Fixed24Point* points, long row, long column, long count,
                                    bool extend);

    bool fValid = true;
    OSErr fStatus = noErr;
    const PixWorld* fSource;
    const PixWorld* fDestination;
    const PixWorld* fMapImage;
    SInt32 fSourceWidth, fSourceHeight;
    SInt32 fMapWidth, fMapHeight;
    SInt32 fHorizontalOffset, fVerticalOffset;
    const DisplacementMapDataBlock* fSettings;
    std::unique_ptr<FixedDistortionMap> fDistortionMap;
    PixelChooser* fChoosers[2] = {};
    SInt32 fChooserCount = 0;
    bool fFieldRendering;
    ProcessMap* fPinMap;
    std::vector<long> fChannelBuffers[3];
    SInt32 fHorizontalScale = 0;
    SInt32 fVerticalScale = 0;
    SInt32 fPlacement;
    SInt32* fTables[3] = {};
    std::vector<SInt32> fTableBlock;

private:
    // A full-frame map of another size: rows and columns beyond it stay.
    void MakeFramedLine(long row);
};

ZKT_END_NAMESPACE
