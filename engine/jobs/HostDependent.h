// Base of every engine object that keeps the running host.
#pragma once

#include "Host.h"

ZKT_BEGIN_NAMESPACE

// Engine code asks its own object, not the host, for time, fields, aspect,
// quality, the job queue and alerts. The host is not owned. The accessors
// expect a host to be set.
class HostDependent {
public:
    explicit HostDependent(Host* host) : fHost(host) {}
    // Takes the other object's host; throws 'nilP' when it has none.
    explicit HostDependent(const HostDependent* other);
    HostDependent(const HostDependent&) = default;
    HostDependent& operator=(const HostDependent&) = default;
    virtual ~HostDependent() { fHost = nullptr; }

    bool IsSetUp() const { return fHost != nullptr && fHost->IsSetUp(); }

    Host* GetHost() const { return fHost; }
    SInt32 GetPart() const { return fHost->GetPart(); }
    SInt32 GetTotal() const { return fHost->GetTotal(); }
    SInt32 ConvertToCount(float fraction) const { return fHost->ConvertToCount(fraction); }
    float ConvertToFraction(SInt32 count) const { return fHost->ConvertToFraction(count); }
    const XGWorld& GetDestFrame() const { return fHost->GetDestFrame(); }
    ShortRect GetDestRect() const { return fHost->GetDestRect(); }
    SInt16 GetDestWidth() const { return GetDestRect().Width(); }
    SInt16 GetDestHeight() const { return GetDestRect().Height(); }
    bool GetFieldRendering() const { return fHost->GetFieldRendering(); }
    FieldRenderMode GetFieldRenderMode() const { return fHost->GetFieldRenderMode(); }
    bool GetRenderFieldsAsFrames() const { return fHost->GetRenderFieldsAsFrames(); }
    RenderQuality GetQuality() const { return fHost->GetQuality(); }
    SInt16 GetDefInterpolation() const { return fHost->GetDefInterpolation(); }
    // Null when the work is to run on the calling thread.
    BankQueue* GetBankQueue() const { return fHost->GetBankQueue(); }
    CPluginFilterList* GetPluginFilterList() const { return fHost->GetPluginFilterList(); }
    float GetAspectX() const { return fHost->GetAspectX(); }
    float GetAspectY() const { return fHost->GetAspectY(); }
    float GetPixelAspect() const { return fHost->GetPixelAspect(); }
    // Destination pixels per unit of the host's frame extents.
    float GetAspectScaleX() const { return GetDestWidth() / GetAspectX(); }
    float GetAspectScaleY() const { return GetDestHeight() / GetAspectY(); }
    float GetAspectScale() const { return GetAspectScaleX(); }
    void PostAlert(SInt16 alertNumber) const { fHost->PostAlert(alertNumber); }
    void PostMemoryAlert() const { fHost->PostMemoryAlert(); }

protected:
    HostDependent() = default;
    // Throws 'nilP' for a null host and keeps the old one.
    virtual void SetHost(Host* host);

private:
    Host* fHost = nullptr;
};

ZKT_END_NAMESPACE
