// The two choosers of one render: the set-up reads the region and matte
// settings from a key frame, the list builds the choosers on the chooser's
// world and mixes, masks or shows their combined selection.
#pragma once

#include "PcParms.h"
#include "foundation/Geometry2D.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AESplineRenderer;
class BaseKeyFrame;
class CPathGroup;
class ChannelProcessMap;
class Host;
class PixelChooser;
class PixWorld;

// Engine chooser parameters an effect writes into the key frame.
enum : UInt32 {
    kPcViewModeID = 0x610021,  // 0 Off, 1 On, 2 chosen, 3 mask unchosen, 4 matte source
    kPcIntensityID = 0x61001D, // percent
    kPcMaskPathID = 0x610023,  // the mask path group
    kPcViewCodeID = 3050,      // written: 0 off or on, 1..3 the view modes
    kPcUseTrackID = 3056,
    kPcSplineFeatherID = 698
};

class PixelChooserSetup {
public:
    // world is the world the effect renders into. A ParameterValue cell is
    // 32 bits wide, too narrow for a pointer, so the mask path group the key
    // frame would carry is handed over here.
    PixelChooserSetup(Host* host, BaseKeyFrame& keyFrame, const PixWorld& world,
                      CPathGroup* maskPaths = nullptr);
    virtual ~PixelChooserSetup();
    // The spline renderer is owned once.
    PixelChooserSetup(const PixelChooserSetup&) = delete;
    PixelChooserSetup& operator=(const PixelChooserSetup&) = delete;

    PcParms& GetSinglePcParms() { return fSingleParms; }
    PcParms& GetMaskParms() { return fMaskParms; }
    PcParms& GetRegionParms() { return fRegionParms; }
    AESplineRenderer* GetSplineRenderer() const { return fSplineRenderer; }
    bool HasMask() const { return fMaskParms.mode != 0; }
    bool GetUseNewPixelChooser() const { return fUseNew; }
    bool UsesSinglePcParms() const { return !fUseNew; }
    bool GetUseAnyPixelChooser() const { return fUseAny; }
    bool GetUsePixelChooserTrack() const { return fUseTrack; }
    bool GetViewPixelChoosers() const { return fViewMode != 0 && fViewMode != 1; }
    UInt8 GetViewMode() const { return fViewMode; }
    float GetIntensity() const { return fIntensity; }

private:
    PcParms fSingleParms;
    PcParms fMaskParms;
    PcParms fRegionParms;
    UInt8 fViewMode = 0;
    bool fUseTrack = false;
    bool fUseAny = false;
    bool fUseNew = true;
    float fIntensity = 100.0f;
    AESplineRenderer* fSplineRenderer = nullptr;
};

class FilterPixelChoosers {
public:
    enum { kChooserCount = 2 };

    // Entry 0 the region chooser, entry 1 the matte chooser. A chooser that
    // cannot be had sets the host's error status to -108; the list then
    // changes no image.
    FilterPixelChoosers(Host* host, const PixWorld& source, PixelChooserSetup& setup);
    virtual ~FilterPixelChoosers();
    // The choosers are owned once.
    FilterPixelChoosers(const FilterPixelChoosers&) = delete;
    FilterPixelChoosers& operator=(const FilterPixelChoosers&) = delete;

    PixelChooser** GetPixelChooserList() { return fChoosers; }
    SInt32 GetPixelChooserCount() const { return fCount; }
    bool IsValid() const { return fValid; }

    void GetBoundingRectangle(ShortRect& rect);
    bool GetChooseNone() const;
    bool GetChooseAll() const;

    // dst = src with its alpha scaled by the combined selection; nothing
    // when the two differ in bounds.
    void MaskPixMap(const PixWorld& src, const PixWorld& dst);
    // The view of the current view mode into dst.
    void MaskPixelChooser(const PixWorld& dst);
    // The effect's output in dst mixed with src by the selection.
    void ApplyPixelChoosers(const PixWorld& src, const PixWorld& dst, float mixPercent);

private:
    // The product of the selections from chooser first on, the size of
    // world, owned by the caller (released on every way out, also when the
    // render throws); null (and -108 reported) when it cannot be had.
    std::unique_ptr<ChannelProcessMap> MakeCombinedMap(const PixWorld& world, int first,
                                                       bool scaleLater);
    void ReportMemoryFailure();

    PixelChooser* fChoosers[kChooserCount] = {nullptr, nullptr};
    SInt32 fCount = kChooserCount;
    const PixWorld* fSource = nullptr;
    Host* fHost = nullptr;
    UInt8 fViewMode = 0;
    float fIntensity = 100.0f;
    bool fValid = false;
};

ZKT_END_NAMESPACE
