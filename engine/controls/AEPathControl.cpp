/*
 * Reads the mask that a path parameter names and turns its outline into a group holding one path
 * in 16.16 coordinates. GetPathGroup takes the path ID from the host's parameter entry, checks the
 * path out at the asked time, converts it vertex by vertex and checks it in again before it
 * returns. HostSuite brackets the whole exchange, so the suites are released after the path has
 * gone back. A result is handed out only when the checkout, each query and the checkin have
 * succeeded.
 */
#include "AEPathControl.h"

#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/CPathGroup.h"
#include "shell/FilterShell.h"

#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// A host answer that cannot be used (a negative count, a coordinate that is
// no number).
constexpr PF_Err kBadHostAnswer = paramErr;

// One of the host's suites, version 1, released again when done. A suite
// that lacks a function the control calls counts as not offered.
template <class Suite> class HostSuite {
public:
    // Without a basic suite, or when the host refuses, the object stays empty and tests false.
    // Callers must test it before using the arrow, which does not check for null.
    HostSuite(const PF_InData* in, const char* name)
        : fBasic(in ? in->pica_basicP : nullptr), fName(name) {
        if (!fBasic || !fBasic->AcquireSuite)
            return;
        const void* suite = nullptr;
        if (fBasic->AcquireSuite(name, 1, &suite) == 0 && suite) {
            fSuite = static_cast<const Suite*>(suite);
            fAcquired = true;
            // An incomplete suite is hidden from the caller, but fAcquired stays true, so the
            // destructor still gives it back to the host.
            if (!Complete(*fSuite))
                fSuite = nullptr;
        }
    }
    ~HostSuite() {
        if (fAcquired && fBasic->ReleaseSuite)
            fBasic->ReleaseSuite(fName, 1);
    }
    // A copy would release the same acquisition a second time.
    HostSuite(const HostSuite&) = delete;
    HostSuite& operator=(const HostSuite&) = delete;

    explicit operator bool() const { return fSuite != nullptr; }
    const Suite* operator->() const { return fSuite; }

private:
    static bool Complete(const PF_PathQuerySuite1& s) {
        return s.PF_CheckoutPath && s.PF_CheckinPath;
    }
    static bool Complete(const PF_PathDataSuite1& s) {
        return s.PF_PathIsOpen && s.PF_PathNumSegments && s.PF_PathVertexInfo;
    }

    const PF_BasicSuite* fBasic;
    const char* fName;
    const Suite* fSuite = nullptr;
    bool fAcquired = false;
};

// Seconds to host time units, truncated toward zero.
SInt32 HostTime(UInt32 timeScale, float seconds) {
    // With a scale of 30, 0.05 seconds gives 1.5 and so time 1. NaN has to be caught here, since
    // fmin below would pass over it and answer the upper limit.
    const float t = static_cast<float>(timeScale) * seconds;
    if (std::isnan(t))
        return 0;
    // 2147483520 is the largest float below 2^31. Clamping to it keeps the cast defined, as
    // converting a float outside the integer's range is not.
    return static_cast<SInt32>(std::fmax(-2147483520.0f, std::fmin(2147483520.0f, t)));
}

// A coordinate in layer pixels to 16.16: the single-precision value times
// 65536, truncated; far coordinates saturate. False for a value that is
// no number.
bool ToFixed(double value, float factor, bool scale, SInt32& out) {
    // The factor is applied in double precision before the value is narrowed to float.
    const float v = static_cast<float>(scale ? value * factor : value);
    if (!std::isfinite(v))
        return false;
    // For example, 1.5 becomes 98304. A finite but huge value may overflow to infinity here, and
    // the clamp on the next line still brings it into range.
    const float fixed = v * 65536.0f;
    out = static_cast<SInt32>(std::fmax(-2147483520.0f, std::fmin(2147483520.0f, fixed)));
    return true;
}

struct FixedVertex {
    SInt32 x, y, inX, inY, outX, outY;
};

} // namespace

AEPathControl::AEPathControl(SInt32 index, const char* name, SInt32 paramID)
    : AEControl(index, name, paramID, -1, nullptr, nullptr) {
    fDef.param_type = PF_Param_PATH;
    fDef.u.path_d.path_id = static_cast<UInt32>(paramID);
}

SInt32 AEPathControl::Param_Setup() {
    fDef.param_type = PF_Param_PATH;
    fDef.u.path_d.path_id = static_cast<UInt32>(GetParamID_1());
    return AddParam();
}

UInt32 AEPathControl::HostPathID() const {
    FilterShell* shell = GetFilterContext();
    if (!shell)
        return 0;
    const PF_ParamDef& def = shell->GetParamDef(GetParamIndex());
    // Another kind of entry holds no path ID.
    return def.param_type == PF_Param_PATH ? def.u.path_d.path_id : 0;
}

bool AEPathControl::HasPath() const {
    FilterShell* shell = GetFilterContext();
    const PF_InData* in = shell ? shell->GetInData() : nullptr;
    if (!in)
        return false;
    HostSuite<PF_PathQuerySuite1> query(in, kPFPathQuerySuite);
    HostSuite<PF_PathDataSuite1> data(in, kPFPathDataSuite);
    // This checks no path out, so GetPathGroup can still answer null after a true here.
    return query && data && HostPathID() != 0;
}

CPathGroup* AEPathControl::GetPathGroup(float seconds, bool undoDownsampling, SInt32* status) {
    SInt32 unused = 0;
    SInt32& result = status ? *status : unused;
    // The status is cleared before the early returns, so null with status 0 means there was
    // nothing to read, not that a call failed.
    result = 0;
    FilterShell* shell = GetFilterContext();
    const PF_InData* in = shell ? shell->GetInData() : nullptr;
    if (!in)
        return nullptr;
    HostSuite<PF_PathQuerySuite1> query(in, kPFPathQuerySuite);
    HostSuite<PF_PathDataSuite1> data(in, kPFPathDataSuite);
    if (!query || !data)
        return nullptr;

    // The path goes back in under the ID it came out with.
    const UInt32 pathID = HostPathID();
    const PF_ProgPtr ref = in->effect_ref;
    PF_PathOutlinePtr path = nullptr;
    // From a successful checkout that yields a path, every way out must pass a checkin. That is
    // why the conversion sits in a lambda whose returns all lead back to the code below it.
    PF_Err error = query->PF_CheckoutPath(ref, pathID, HostTime(in->time_scale, seconds),
                                          in->time_step, in->time_scale, &path);
    if (error != 0) {
        result = error;
        return nullptr;
    }
    // No error and no path means the parameter has no outline to give; nothing is checked in and
    // the status stays 0.
    if (!path)
        return nullptr;

    std::unique_ptr<CPathGroup> group;
    // Every answer of the host is checked: a failed call leaves nothing to use.
    auto build = [&]() -> PF_Err {
        PF_Boolean open = 0;
        SInt32 segments = 0;
        if (PF_Err e = data->PF_PathIsOpen(ref, path, &open))
            return e;
        if (PF_Err e = data->PF_PathNumSegments(ref, path, &segments))
            return e;
        if (segments < 0)
            return kBadHostAnswer;
        // The bound is tested before the loop, so a bad count can't drive the builder to exhaust
        // memory.
        if (segments > kMaxSegments)
            return memFullErr;

        float xFactor = 1, yFactor = 1;
        if (in->downsample_x.num != 0 && in->downsample_y.num != 0) {
            // The factor is the inverse of the host's ratio: at 1/2 it is 2, so x = 50 becomes
            // 100. A zero numerator on either axis leaves both factors at 1.
            xFactor = static_cast<float>(in->downsample_x.den) / in->downsample_x.num;
            yFactor = static_cast<float>(in->downsample_y.den) / in->downsample_y.num;
        }
        const bool scale = undoDownsampling && (xFactor != 1 || yFactor != 1);

        CFixedPathBuilder builder;
        FixedVertex previous{};
        // n segments join n + 1 vertices; a closed path repeats its first.
        for (SInt32 i = 0; i <= segments; ++i) {
            PF_PathVertex v{};
            if (PF_Err e = data->PF_PathVertexInfo(ref, path, i, &v))
                return e;
            FixedVertex f{};
            if (!ToFixed(v.x, xFactor, scale, f.x) || !ToFixed(v.y, yFactor, scale, f.y) ||
                !ToFixed(v.tan_in_x, xFactor, scale, f.inX) ||
                !ToFixed(v.tan_in_y, yFactor, scale, f.inY) ||
                !ToFixed(v.tan_out_x, xFactor, scale, f.outX) ||
                !ToFixed(v.tan_out_y, yFactor, scale, f.outY))
                return kBadHostAnswer;
            // Each later vertex closes one cubic: it leaves along the previous vertex's out
            // tangent and arrives along this one's in tangent. Three segments therefore make one
            // MoveTo and three curves from four vertices.
            if (i == 0)
                builder.MoveTo(f.x, f.y, false);
            else
                builder.GetCurrentContour()->Curve3To(previous.outX, previous.outY, f.inX, f.inY,
                                                      f.x, f.y);
            previous = f;
        }
        auto made = std::make_unique<CPathGroup>();
        // The outline stays owned here until AddPath is called, so an exception before that does
        // not leak it.
        std::unique_ptr<LPath> outline(builder.GetLPath());
        if (open)
            outline->SetFillType(kPathFrameOpen);
        made->AddPath(outline.release(), 0);
        group = std::move(made);
        return 0;
    };
    // Running out of memory becomes an error code like the host's own. Other exceptions travel on,
    // but only after the path is checked in.
    try {
        error = build();
    } catch (const std::bad_alloc&) {
        error = memFullErr;
    } catch (...) {
        query->PF_CheckinPath(ref, pathID, false, path);
        throw;
    }
    // A failed checkin also discards the finished group, while an earlier error from the build is
    // kept in preference to the checkin's.
    const PF_Err checkin = query->PF_CheckinPath(ref, pathID, false, path);
    if (error == 0)
        error = checkin;
    if (error != 0) {
        result = error;
        return nullptr;
    }
    return group.release();
}

ZKT_END_NAMESPACE
