/*
 * Drives one loaded effect through its entry point and plays the host it calls back into. Send
 * goes to SendRaw, which has Prepare build the in and out records and the parameter list, calls
 * the effect, then has Adopt take over the handles it left. Callbacks made during the call arrive
 * at free functions in static tables, which turn the effect reference back into the instance,
 * whose methods log the call and answer it. Instances share the register of worlds, the user's
 * abort flag and the state numbers. A frame set-up's answer is kept for the renders after it,
 * until frame set-down.
 */
#include "EffectInstance.h"

#include "EffectEvents.h"

#include "HostMemory.h"
#include "ParamDefaults.h"
#include "PixelDepth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <type_traits>
#include <vector>

namespace zkthost {

namespace {

// One flag for the whole process: each instance reads it in Interrupted, and it stays set until
// ClearUserAbort. It is atomic, so a request from another thread reaches an effect that is
// rendering.
std::atomic<bool> gUserAbort{false};

// The instance whose call is running on this thread: the basic suite has no
// effect reference to tell whose acquisitions to record.
thread_local EffectInstance* tCalling = nullptr;

// Every saved parameter state has its own number, across instances.
std::atomic<int32_t> gStateSerial{0};
// Goes into words[0] of a saved state. HasParamChanged looks up the number in words[1] only behind
// this tag, so a record filled by something else is not taken for a save.
constexpr int32_t kStateTag = 0x5A4B5453; // 'ZKTS'
// The states an instance remembers; an older one counts as all changed.
constexpr size_t kKeptStates = 16;

// A call without an effect reference names no instance: its callbacks are
// refused.
EffectInstance* Instance(PF_ProgPtr ref) {
    // The reference is the address Prepare put into effect_ref, so it holds just as long as the
    // instance lives and stays where it is.
    return reinterpret_cast<EffectInstance*>(ref);
}

// The two arguments after time are ignored: time is read in the units of the instance's own
// options.
PF_Err CheckoutCallback(PF_ProgPtr ref, int32_t index, int32_t time, int32_t, uint32_t,
                        PF_ParamDef* param) {
    return ref ? Instance(ref)->CheckoutParam(index, time, param) : paramErr;
}

PF_Err CheckinCallback(PF_ProgPtr ref, PF_ParamDef* param) {
    return ref ? Instance(ref)->CheckinParam(param) : paramErr;
}

PF_Err AddParamCallback(PF_ProgPtr ref, int32_t index, PF_ParamDef* def) {
    return ref ? Instance(ref)->AddParam(index, def) : paramErr;
}

PF_Err AbortCallback(PF_ProgPtr ref) {
    return ref ? Instance(ref)->Abort() : paramErr;
}

PF_Err ProgressCallback(PF_ProgPtr ref, int32_t done, int32_t total) {
    return ref ? Instance(ref)->Progress(done, total) : paramErr;
}

PF_Err RegisterUICallback(PF_ProgPtr ref, PF_CustomUIInfo* info) {
    return ref ? Instance(ref)->RegisterUI(info) : paramErr;
}

// Worlds the host made, with their pixel bytes.
std::map<const void*, size_t>& Worlds() {
    static std::map<const void*, size_t> worlds;
    return worlds;
}

// Makes a world in host memory and registers its pixels, which is how DisposeWorld later knows
// them as the host's. A null ref marks the host's own request, as FillLayer and RenderFrame make
// it.
PF_Err NewWorld(PF_ProgPtr ref, int32_t width, int32_t height, int32_t flags, PF_LayerDef* world) {
    // The bound of 30000 keeps each side within int16_t (at most 32767), which extent_hint below
    // is cast to.
    if (!world || width < 0 || height < 0 || width > 30000 || height > 30000)
        return paramErr;
    const bool deep = (flags & PF_NewWorldFlag_DEEP_PIXELS) != 0;
    // Rows are packed without padding: 100 deep pixels take 800 bytes. The widest row, 30000 * 8 =
    // 240000, fits 32 bits, but 30000 such rows are 7.2 billion bytes, so the product below is
    // taken in size_t.
    const int32_t rowbytes = width * (deep ? 8 : 4);
    const size_t bytes = size_t(rowbytes) * size_t(height);
    std::memset(world, 0, sizeof *world);
    // An effect's world comes cleared only when it asks; the host's own
    // worlds (frames, outputs) always do.
    const bool clear = !ref || (flags & PF_NewWorldFlag_CLEAR_PIXELS) != 0;
    HostMemory& memory = HostMemory::Instance();
    void* pixels = clear ? memory.NewPixels(bytes) : memory.NewPixelsToOverwrite(bytes);
    if (!pixels)
        return memFullErr;
    // The size is kept here and not read back from the world, whose fields the effect may have
    // changed by the time it is disposed of.
    Worlds()[pixels] = bytes;
    world->world_flags = PF_WorldFlag_WRITEABLE | (deep ? PF_WorldFlag_DEEP : 0);
    world->width = width;
    world->height = height;
    world->rowbytes = rowbytes;
    world->data = pixels;
    world->extent_hint = PF_Rect{0, 0, int16_t(height), int16_t(width)};
    world->pix_aspect_ratio = PF_RationalScale{1, 1};
    return 0;
}

// Frees pixels only if NewWorld registered them; another address is refused. A world without
// pixels answers 0, so disposing of the same record twice does no harm: the first time clears its
// data pointer.
PF_Err DisposeWorld(PF_ProgPtr, PF_LayerDef* world) {
    if (!world)
        return paramErr;
    auto it = Worlds().find(world->data);
    if (it == Worlds().end())
        return world->data ? paramErr : 0;
    // The pixels go before the entry is erased, because the size is read through the iterator that
    // erase ends.
    HostMemory::Instance().DisposePixels(world->data, it->second);
    Worlds().erase(it);
    world->data = nullptr;
    world->width = world->height = world->rowbytes = 0;
    return 0;
}

bool Deep(const PF_LayerDef* w) {
    return (w->world_flags & PF_WorldFlag_DEEP) != 0;
}

// Checks no bounds: row and column must already lie inside the world, as Fill's loops get them
// from Clip. The row offset is taken in ptrdiff_t, since a large world's passes 32 bits.
void WritePixel(PF_LayerDef* w, int32_t row, int32_t column, const PF_Pixel16& p) {
    char* line = static_cast<char*>(w->data) + ptrdiff_t(row) * w->rowbytes;
    if (Deep(w))
        reinterpret_cast<PF_Pixel16*>(line)[column] = p;
    else
        reinterpret_cast<PF_Pixel*>(line)[column] =
            PF_Pixel{Channel16To8(p.alpha), Channel16To8(p.red), Channel16To8(p.green),
                     Channel16To8(p.blue)};
}

// A pixel at either depth: through 16 bits, as WritePixel converts it.
PF_Pixel16 WidePixel(const PF_Pixel16& p) {
    return p;
}
PF_Pixel16 WidePixel(const PF_Pixel& p) {
    return PF_Pixel16{Channel8To16(p.alpha), Channel8To16(p.red), Channel8To16(p.green),
                      Channel8To16(p.blue)};
}
template <class Out, class In> Out ConvertPixel(const In& p) {
    const PF_Pixel16 w = WidePixel(p);
    if constexpr (std::is_same_v<Out, PF_Pixel16>)
        return w;
    else
        return PF_Pixel{Channel16To8(w.alpha), Channel16To8(w.red), Channel16To8(w.green),
                        Channel16To8(w.blue)};
}

// The rectangle clipped to the world; the whole world for none.
PF_Rect Clip(const PF_LayerDef* w, const PF_Rect* r) {
    PF_Rect whole{0, 0, int16_t(w->height), int16_t(w->width)};
    if (!r)
        return whole;
    // Disjoint rectangles come out inverted, not as an error: columns 12 to 20 of a world 10 wide
    // give left 12 and right 10. Callers must treat right <= left or bottom <= top as empty.
    PF_Rect c;
    c.top = std::max(r->top, whole.top);
    c.left = std::max(r->left, whole.left);
    c.bottom = std::min(r->bottom, whole.bottom);
    c.right = std::min(r->right, whole.right);
    return c;
}

// Paints an 8-bit colour over the clipped rectangle at the world's own depth. A deep world gets
// the colour widened to 16 bits; an 8-bit one gets it as given. A rectangle wholly outside the
// world leaves the loops nothing to do, which is success.
PF_Err Fill(PF_ProgPtr, const PF_Pixel* colour, const PF_Rect* rect, PF_LayerDef* world) {
    if (!world || !colour)
        return paramErr;
    if (!world->data)
        return 0;
    const PF_Rect r = Clip(world, rect);
    const PF_Pixel16 p{Channel8To16(colour->alpha), Channel8To16(colour->red),
                       Channel8To16(colour->green), Channel8To16(colour->blue)};
    for (int32_t row = r.top; row < r.bottom; ++row)
        for (int32_t column = r.left; column < r.right; ++column) {
            if (Deep(world))
                WritePixel(world, row, column, p);
            else
                reinterpret_cast<PF_Pixel*>(static_cast<char*>(world->data) +
                                            ptrdiff_t(row) * world->rowbytes)[column] = *colour;
        }
    return 0;
}

// Whether the two worlds' pixels share no byte.
bool Apart(const PF_LayerDef* a, const PF_LayerDef* b) {
    // Compares whole spans, from the first row to the end of the last. Two worlds side by side in
    // one buffer share no pixel but interleave their rows, so they count as not apart and Copy
    // takes its general way.
    const char* x = static_cast<const char*>(a->data);
    const char* y = static_cast<const char*>(b->data);
    return x + ptrdiff_t(a->height) * a->rowbytes <= y ||
           y + ptrdiff_t(b->height) * b->rowbytes <= x;
}

// rows(in, out) with null pointers of the two worlds' pixel types: the
// depths chosen once per copy rather than per pixel.
template <class Rows> void ForDepths(const PF_LayerDef* src, const PF_LayerDef* dst, Rows& rows) {
    // The null pointers carry types only and must not be read through. Each pair of depths makes
    // its own instance of rows, so the loops inside test no flag per pixel.
    if (Deep(src))
        Deep(dst) ? rows(static_cast<PF_Pixel16*>(nullptr), static_cast<PF_Pixel16*>(nullptr))
                  : rows(static_cast<PF_Pixel16*>(nullptr), static_cast<PF_Pixel*>(nullptr));
    else
        Deep(dst) ? rows(static_cast<PF_Pixel*>(nullptr), static_cast<PF_Pixel16*>(nullptr))
                  : rows(static_cast<PF_Pixel*>(nullptr), static_cast<PF_Pixel*>(nullptr));
}

// Nearest-pixel scaling from one rectangle to the other, converting depth.
PF_Err Copy(PF_ProgPtr, PF_LayerDef* src, PF_LayerDef* dst, PF_Rect* srcRect, PF_Rect* dstRect) {
    if (!src || !dst)
        return paramErr;
    if (!src->data || !dst->data)
        return 0;
    // Each rectangle is clipped before the ratio is taken, so a part outside its world changes the
    // scale. Source columns 0 to 20 of a world 10 wide, copied to 20 columns, count as 10, and
    // each is drawn twice.
    const PF_Rect s = Clip(src, srcRect);
    const PF_Rect d = Clip(dst, dstRect);
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    // Besides skipping empty work, this keeps dw and dh above zero for the divisions below.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return 0;
    // One to one between worlds apart: each row moves or converts as it
    // stands (at one depth the round trip through 16 bits keeps every value).
    if (sw == dw && sh == dh && Apart(src, dst)) {
        auto rows = [&](auto* in, auto* out) {
            using In = std::remove_pointer_t<decltype(in)>;
            using Out = std::remove_pointer_t<decltype(out)>;
            for (int32_t y = 0; y < dh; ++y) {
                const In* from = reinterpret_cast<const In*>(static_cast<const char*>(src->data) +
                                                             ptrdiff_t(s.top + y) * src->rowbytes) +
                                 s.left;
                Out* to = reinterpret_cast<Out*>(static_cast<char*>(dst->data) +
                                                 ptrdiff_t(d.top + y) * dst->rowbytes) +
                          d.left;
                // At equal depths the row moves as bytes. Its length comes from the rectangle's
                // width and not from rowbytes, so pixels beside the rectangle and any padding stay
                // as they were.
                if constexpr (std::is_same_v<In, Out>)
                    std::memmove(to, from, size_t(dw) * sizeof(Out));
                else
                    for (int32_t x = 0; x < dw; ++x)
                        to[x] = ConvertPixel<Out>(from[x]);
            }
        };
        ForDepths(src, dst, rows);
        return 0;
    }
    // The source column of each destination column, found once.
    std::vector<int32_t> columns(size_t(dw), 0);
    // Rounds down: 4 columns onto 8 give 0 0 1 1 2 2 3 3, and 8 onto 3 give 0 2 5. As x stays
    // below dw, the offset stays below sw, so a read cannot leave the source rectangle. Rows
    // follow the same rule below.
    for (int32_t x = 0; x < dw; ++x)
        columns[size_t(x)] = s.left + int32_t(int64_t(x) * sw / dw);
    auto rows = [&](auto* in, auto* out) {
        using In = std::remove_pointer_t<decltype(in)>;
        using Out = std::remove_pointer_t<decltype(out)>;
        for (int32_t y = 0; y < dh; ++y) {
            const int32_t sy = s.top + int32_t(int64_t(y) * sh / dh);
            const In* from = reinterpret_cast<const In*>(static_cast<const char*>(src->data) +
                                                         ptrdiff_t(sy) * src->rowbytes);
            Out* to = reinterpret_cast<Out*>(static_cast<char*>(dst->data) +
                                             ptrdiff_t(d.top + y) * dst->rowbytes) +
                      d.left;
            for (int32_t x = 0; x < dw; ++x)
                to[x] = ConvertPixel<Out>(from[columns[size_t(x)]]);
        }
    };
    ForDepths(src, dst, rows);
    return 0;
}

PF_Handle NewHandle(int32_t size) {
    return HostMemory::Instance().NewHandle(size);
}
void* LockHandle(PF_Handle h) {
    return HostMemory::Instance().Lock(h);
}
void UnlockHandle(PF_Handle h) {
    HostMemory::Instance().Unlock(h);
}
void DisposeHandle(PF_Handle h) {
    HostMemory::Instance().Dispose(h);
}
int32_t HandleSize(PF_Handle h) {
    return HostMemory::Instance().Size(h);
}

// The main window is the one the instance was given, if any.
PF_Err PlatformData(PF_ProgPtr ref, int32_t which, void* data) {
    // Anything but the main window, or an instance without one, answers -1 and leaves data
    // unwritten.
    if (!ref || which != PF_PlatData_MAIN_WND || !data || !Instance(ref)->MainWindow())
        return -1;
    *static_cast<void**>(data) = Instance(ref)->MainWindow();
    return 0;
}
PF_Err GrafData(PF_ProgPtr, void* port, int32_t which, void** data) {
    return EffectWindowGrafData(port, which, data);
}

int HostSprintf(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsprintf(out, format, args);
    va_end(args);
    return n;
}

// Filled by position, so the order must follow the members of PF_UtilCallbacks. The one table
// serves all instances: what differs between them has to come through the reference passed to each
// call.
const PF_UtilCallbacks kUtils = {NewWorld,   DisposeWorld, Fill,         Copy,
                                 NewHandle,  LockHandle,   UnlockHandle, DisposeHandle,
                                 HandleSize, PlatformData, GrafData,     {HostSprintf}};

PF_Err UpdateParamUISuite(PF_ProgPtr ref, int32_t index, const PF_ParamDef* def) {
    return ref ? Instance(ref)->UpdateParamUI(index, def) : paramErr;
}

PF_Err CurrentStateSuite(PF_ProgPtr ref, PF_State* state) {
    return ref ? Instance(ref)->SaveCurrentState(state) : -50;
}

PF_Err HasParamChangedSuite(PF_ProgPtr ref, const PF_State* state, int32_t index,
                            PF_Boolean* changed) {
    return ref ? Instance(ref)->HasParamChanged(state, index, changed) : -50;
}

const PF_ParamUtilsSuite1 kParamUtils = {UpdateParamUISuite, CurrentStateSuite,
                                         HasParamChangedSuite};

// A headless host's compositions have no camera.
PF_Err EffectCamera(PF_ProgPtr, int32_t, void** camera) {
    // Status 0 with a null camera says that there is none, which an effect can tell from a failed
    // call.
    if (!camera)
        return -50;
    *camera = nullptr;
    return 0;
}

const PF_CameraSuite1 kCamera = {EffectCamera};

// Hands out a static table by name, version 1 only. The answer is set to null first, so a refused
// request does not leave the caller's old pointer in place.
PF_Err AcquireSuite(const char* name, int32_t version, const void** suite) {
    if (!name || !suite)
        return paramErr;
    *suite = nullptr;
    // Noted before the version and the name are checked, so the log shows refused requests too.
    // Outside an effect's call tCalling is null and nothing is recorded.
    if (tCalling)
        tCalling->NoteSuite(name, version);
    if (version != 1)
        return -1;
    if (std::strcmp(name, kPFCameraSuite) == 0)
        *suite = &kCamera;
    else if (std::strcmp(name, kPFParamUtilsSuite) == 0)
        *suite = &kParamUtils;
    else if (std::strcmp(name, kPFPathQuerySuite) == 0)
        *suite = &MaskPathQuerySuite();
    else if (std::strcmp(name, kPFPathDataSuite) == 0)
        *suite = &MaskPathDataSuite();
    return *suite ? 0 : -1;
}

// Acquisitions are not counted, so a release has nothing to undo.
PF_Err ReleaseSuite(const char*, int32_t) {
    return 0;
}

const PF_BasicSuite kBasicSuite = {AcquireSuite, ReleaseSuite};

// Stands in when the options withhold the parameter suite: it answers as for an unknown suite, yet
// still notes the request, and passes other names on. Each way notes a request once.
PF_Err AcquireSuiteButParamUtils(const char* name, int32_t version, const void** suite) {
    if (name && std::strcmp(name, kPFParamUtilsSuite) == 0) {
        if (suite)
            *suite = nullptr;
        if (tCalling)
            tCalling->NoteSuite(name, version);
        return -1;
    }
    return AcquireSuite(name, version, suite);
}

const PF_BasicSuite kBasicSuiteButParamUtils = {AcquireSuiteButParamUtils, ReleaseSuite};

// A layer, and the output, come at the downsampled size, never below one
// pixel.
int32_t LayerSide(int32_t side, const PF_RationalScale& scale) {
    // A ratio without a denominator means no scaling. Otherwise the result is cut down to whole
    // pixels: 1920 at 1/2 is 960, 5 at 1/2 is 2, and 1 at 1/4 would be 0 and becomes 1.
    if (scale.den == 0)
        return side;
    return std::max<int32_t>(1,
                             static_cast<int32_t>(int64_t(side) * scale.num / int64_t(scale.den)));
}

// A point's value at the downsampled size: its 16.16 layer pixels scaled by
// the ratio across and down, as the frame is.
PF_Fixed DownsampledCoordinate(PF_Fixed value, const PF_RationalScale& scale) {
    if (scale.den == 0)
        return value;
    // Unlike LayerSide this rounds to the nearest unit: 100 pixels are 6553600 in 16.16, which at
    // 1/3 becomes 2184533. The clamp matters for ratios above 1, whose result could pass 32 bits,
    // where the cast would be undefined.
    const double scaled = std::round(double(value) * scale.num / double(scale.den));
    return static_cast<PF_Fixed>(std::clamp<double>(scaled, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

const PF_UtilCallbacks& HostUtilities() {
    return kUtils;
}

EffectInstance::EffectInstance(PF_EntryPoint entry, const HostOptions& options)
    : fEntry(entry), fOptions(options) {
    // Zeroed so that what is read before the first call is defined: ReturnMessage then gives an
    // empty string.
    std::memset(&fIn, 0, sizeof fIn);
    std::memset(&fOut, 0, sizeof fOut);
    std::memset(&fDefaultOutput, 0, sizeof fDefaultOutput);
}

void RequestUserAbort() {
    gUserAbort = true;
}

void ClearUserAbort() {
    gUserAbort = false;
}

bool UserAbortRequested() {
    return gUserAbort;
}

// Two sources stop an effect: this instance's own flag, which Progress sets after a chosen number
// of reports, and the process-wide request.
bool EffectInstance::Interrupted() const {
    return fInterrupted || gUserAbort;
}

// Puts the pixels a layer parameter shows at a time into layer, scaled where the render is
// downsampled. The source is the function set for the index in fLayers, which answers a world for
// a frame number and depth.
void EffectInstance::FillLayer(int32_t index, int32_t time, PF_LayerDef& layer) const {
    auto it = fLayers.find(index);
    // A layer parameter nobody set shows its default: the effect's own layer,
    // or nothing.
    if ((it == fLayers.end() || !it->second) && index != 0 && layer.dephault != 0)
        it = fLayers.find(0);
    // With no source the layer stays as the caller filled it, so Prepare and CheckoutParam set the
    // input layer's size beforehand.
    if (it == fLayers.end() || !it->second)
        return;
    const PF_LayerDef* world = it->second(FrameAt(time), fOptions.deep);
    if (!world) {
        // Outside the clip: a layer with no pixels, which is no error.
        layer.data = nullptr;
        layer.layer_ref = nullptr;
        return;
    }
    // The assignment replaces the whole record, so the parameter's own dephault is carried across
    // it, and again across the scaled copy at the end.
    const int32_t dephault = layer.dephault;
    layer = *world;
    layer.dephault = dephault;
    if (!layer.layer_ref)
        layer.layer_ref = const_cast<PF_LayerDef*>(world);
    // A downsampled render gets its layers at the downsampled size; under
    // Avid's wrapper each layer comes at the frame's, scaled as the copy
    // callback scales.
    const bool frameSized = fOptions.wrapper == HostWrapper::kAvid;
    // For a frame 1920 wide and a layer 400 wide at 1/2, the layer comes 200 wide, or 960 under
    // Avid's wrapper, which starts from the frame's width.
    const int32_t width =
        LayerSide(frameSized ? fOptions.width : world->width, fOptions.downsampleX);
    const int32_t height =
        LayerSide(frameSized ? fOptions.height : world->height, fOptions.downsampleY);
    if (!world->data || (width == world->width && height == world->height))
        return;
    // Keyed by the source's pixel address, so a layer shown several times in one call is scaled
    // once. The next Prepare drops the copies, which means a source must not reuse an address for
    // other pixels while a call runs.
    auto scaled = fScaledLayers.find(world->data);
    if (scaled == fScaledLayers.end()) {
        PF_LayerDef copy = {};
        // There is no status to answer with here, so a failed allocation shows as a layer without
        // pixels.
        if (NewWorld(nullptr, width, height, Deep(world) ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                     &copy) != 0) {
            layer.data = nullptr;
            return;
        }
        Copy(nullptr, const_cast<PF_LayerDef*>(world), &copy, nullptr, nullptr);
        // The copy bears the source's reference, so a layer is known by the same one at either
        // size. It also loses the writeable flag NewWorld gave it, being an input.
        copy.layer_ref = layer.layer_ref;
        copy.pix_aspect_ratio = world->pix_aspect_ratio;
        copy.world_flags &= ~PF_WorldFlag_WRITEABLE;
        scaled = fScaledLayers.emplace(world->data, copy).first;
    }
    layer = scaled->second;
    layer.dephault = dephault;
}

void EffectInstance::DisposeScaledLayers() {
    for (auto& [source, world] : fScaledLayers)
        DisposeWorld(nullptr, &world);
    fScaledLayers.clear();
}

EffectInstance::~EffectInstance() {
    // Frees memory but sends the effect no command, so whoever owns the instance must send the
    // set-down commands first. The scaled copies need explicit disposal because the register of
    // worlds outlives the instance.
    DisposeScaledLayers();
    HostMemory::Instance().Dispose(fSequenceData);
    HostMemory::Instance().Dispose(fGlobalData);
}

void EffectInstance::DownsamplePoint(PF_ParamDef& def) const {
    // The frame is rendered downsampled at frame set-up and render; the
    // timeline keeps full-size values for every other call.
    if (def.param_type != PF_Param_POINT ||
        (fCommand != PF_Cmd_FRAME_SETUP && fCommand != PF_Cmd_RENDER))
        return;
    def.u.td.x_value = DownsampledCoordinate(def.u.td.x_value, fOptions.downsampleX);
    def.u.td.y_value = DownsampledCoordinate(def.u.td.y_value, fOptions.downsampleY);
}

void EffectInstance::Prepare(int32_t command, PF_LayerDef* output) {
    // The plug-in keeps no layer of an earlier call.
    DisposeScaledLayers();
    // Set before the parameter values are built below, as DownsamplePoint reads it to decide
    // whether points are scaled.
    fCommand = command;
    std::memset(&fIn, 0, sizeof fIn);
    fIn.inter.checkout_param = CheckoutCallback;
    fIn.inter.checkin_param = CheckinCallback;
    fIn.inter.add_param = AddParamCallback;
    fIn.inter.abort = AbortCallback;
    fIn.inter.progress = ProgressCallback;
    fIn.inter.register_ui = RegisterUICallback;
    fIn.inter.maker_host_marker = fOptions.makerHost ? ZKT_MAKER_HOST_MARKER : 0;
    fIn.utils = &kUtils;
    // With the null reference option, callbacks that need the instance refuse, by paramErr or -50,
    // so an effect can be run as under a host that gives none.
    fIn.effect_ref = fOptions.nullEffectRef ? nullptr : reinterpret_cast<PF_ProgPtr>(this);
    fIn.quality = fOptions.quality;
    fIn.version = PF_SpecVersion{fOptions.specMajor, fOptions.specMinor};
    fIn.appl_id = fOptions.applID;
    fIn.num_params = fParams.Count();
    fIn.current_time = fCurrentTime;
    fIn.time_step = fOptions.timeStep;
    fIn.total_time = fOptions.duration;
    fIn.local_time_step = fOptions.localTimeStep;
    fIn.time_scale = fOptions.timeScale;
    fIn.field = fOptions.field;
    fIn.width = fOptions.width;
    fIn.height = fOptions.height;
    fIn.extent_hint = PF_Rect{0, 0, int16_t(fOptions.height), int16_t(fOptions.width)};
    // The origin from frame set-up goes to renders only, and only after a set-up that succeeded;
    // otherwise it stays 0 from the memset.
    if (command == PF_Cmd_RENDER && fFrame.answered) {
        fIn.output_origin_x = fFrame.origin.h;
        fIn.output_origin_y = fFrame.origin.v;
    }
    fIn.downsample_x = fOptions.downsampleX;
    fIn.downsample_y = fOptions.downsampleY;
    fIn.pixel_aspect_ratio = fOptions.pixelAspect;
    fIn.global_data = fGlobalData;
    fIn.sequence_data = fSequenceData;
    fIn.pica_basicP = fOptions.withheld == WithheldSuite::kBasic        ? nullptr
                      : fOptions.withheld == WithheldSuite::kParamUtils ? &kBasicSuiteButParamUtils
                                                                        : &kBasicSuite;

    std::memset(&fOut, 0, sizeof fOut);
    // The out record starts with the current handles, so an effect that leaves them alone hands
    // the same ones back. Without this Adopt would take over nulls and the handles would be lost.
    fOut.global_data = fGlobalData;
    fOut.sequence_data = fSequenceData;
    // The starting answer to frame set-up: an effect that does not change the size gets the
    // downsampled frame, which SendRaw then keeps in fFrame.
    fOut.width = LayerSide(fOptions.width, fOptions.downsampleX);
    fOut.height = LayerSide(fOptions.height, fOptions.downsampleY);

    // The parameter array holds every parameter's value at the current
    // time; the input layer shows a world of the layer's size.
    fInSetup = command == PF_Cmd_PARAMS_SETUP;
    // A set-up declares the parameters afresh, so the earlier ones go first; AddParam then accepts
    // new ones while fInSetup holds.
    if (fInSetup)
        fParams.Clear();
    fCallParams.clear();
    for (int32_t i = 0; i < fParams.Count(); ++i)
        fCallParams.push_back(fParams.ValueAt(i, fCurrentTime));
    // Relies on fParams holding the input layer at index 0 even just after Clear; an empty list
    // would make this index invalid.
    PF_LayerDef& layer = fCallParams[0].u.ld;
    layer.width = LayerSide(fOptions.width, fOptions.downsampleX);
    layer.height = LayerSide(fOptions.height, fOptions.downsampleY);
    layer.pix_aspect_ratio = fOptions.pixelAspect;
    for (int32_t i = 0; i < int32_t(fCallParams.size()); ++i)
        if (fCallParams[size_t(i)].param_type == PF_Param_LAYER)
            FillLayer(i, fCurrentTime, fCallParams[size_t(i)].u.ld);
        else
            DownsamplePoint(fCallParams[size_t(i)]);
    // The pointers are taken once fCallParams has stopped growing: a push_back could move its
    // elements and leave earlier pointers dangling.
    fParamList.clear();
    for (PF_ParamDef& p : fCallParams)
        fParamList.push_back(&p);
    // A null ends the list; it is not among the num_params counted above.
    fParamList.push_back(nullptr);

    // Passed when the caller gives no output: a world of the full frame size with no pixels.
    std::memset(&fDefaultOutput, 0, sizeof fDefaultOutput);
    fDefaultOutput.width = fOptions.width;
    fDefaultOutput.height = fOptions.height;
    (void)output;
}

// Takes over the handles the effect left in the out record, whatever status it answered.
void EffectInstance::Adopt(int32_t command, PF_Handle sentSequence) {
    fInSetup = false;
    fGlobalData = fOut.global_data;
    PF_Handle answered = fOut.sequence_data;
    // A flattened instance hands back a new handle; the live one it
    // replaces is the host's to free.
    if (command == PF_Cmd_SEQUENCE_FLATTEN && answered != sentSequence &&
        HostMemory::Instance().IsHandle(sentSequence))
        HostMemory::Instance().Dispose(sentSequence);
    fSequenceData = answered;
}

PF_Err EffectInstance::Send(int32_t command, void* extra, PF_LayerDef* output) {
    return SendRaw(command, true, true, extra, output);
}

// Can leave out either record, to see how an effect takes a null one. The handles are then not
// adopted, and the instance keeps those it had.
PF_Err EffectInstance::SendRaw(int32_t command, bool withInData, bool withOutData, void* extra,
                               PF_LayerDef* output) {
    Prepare(command, output);
    // Kept aside because Adopt replaces fSequenceData and must still compare the handle sent with
    // the one answered.
    PF_Handle sent = fSequenceData;
    // Put back after the call and not set to null, so that when one instance's call runs inside
    // another's on the same thread, the outer one goes on recording its suites.
    EffectInstance* const outer = tCalling;
    tCalling = this;
    PF_Err result = fEntry(command, withInData ? &fIn : nullptr, withOutData ? &fOut : nullptr,
                           fParamList.data(), output ? output : &fDefaultOutput, extra);
    tCalling = outer;
    if (withInData && withOutData)
        Adopt(command, sent);
    // A failed set-up leaves the earlier answer standing; set-down clears it whatever its status.
    if (command == PF_Cmd_FRAME_SETUP && result == 0 && withOutData) {
        fFrame.answered = true;
        fFrame.width = fOut.width;
        fFrame.height = fOut.height;
        fFrame.origin = fOut.origin;
    } else if (command == PF_Cmd_FRAME_SETDOWN) {
        fFrame = FrameAnswer();
    }
    fInSetup = false;
    return result;
}

std::string EffectInstance::ReturnMessage() const {
    // A message may fill its array with no terminator, so the search is bounded and the whole
    // array is taken when no zero is found.
    const void* end = std::memchr(fOut.return_msg, 0, sizeof fOut.return_msg);
    size_t n = end ? static_cast<const char*>(end) - fOut.return_msg : sizeof fOut.return_msg;
    return std::string(fOut.return_msg, n);
}

// A copy of the sequence data, empty where there is no valid handle. The handle is locked just
// while its bytes are read.
std::vector<unsigned char> EffectInstance::SequenceBytes() const {
    HostMemory& memory = HostMemory::Instance();
    if (!memory.IsHandle(fSequenceData))
        return {};
    const int32_t size = memory.Size(fSequenceData);
    const auto* data = static_cast<const unsigned char*>(memory.Lock(fSequenceData));
    std::vector<unsigned char> bytes(data, data + size);
    memory.Unlock(fSequenceData);
    return bytes;
}

// Replaces the sequence data, freeing the old handle first. If the new one cannot be made, the
// instance is left with none and the next call sends null.
void EffectInstance::SetSequenceBytes(const std::vector<unsigned char>& bytes) {
    HostMemory& memory = HostMemory::Instance();
    memory.Dispose(fSequenceData);
    fSequenceData = memory.NewHandle(static_cast<int32_t>(bytes.size()));
    if (!fSequenceData)
        return;
    void* data = memory.Lock(fSequenceData);
    // An empty vector's data() may be null, which memcpy must not be given even for a length of 0.
    if (!bytes.empty())
        std::memcpy(data, bytes.data(), bytes.size());
    memory.Unlock(fSequenceData);
}

// Renders a frame once, or with a field set as two renders half a step apart. For step 100 at time
// 200 the chosen field is drawn at 200 and the other at 250, each call told a step of 50.
PF_Err EffectInstance::RenderFrame(PF_LayerDef* output) {
    if (fOptions.field != PF_Field_UPPER && fOptions.field != PF_Field_LOWER)
        return Send(PF_Cmd_RENDER, nullptr, output);
    const int32_t step = fOptions.timeStep, field = fOptions.field, time = fCurrentTime;
    // An odd step has no whole half: the second field would start late.
    if (step < 2 || step % 2 != 0)
        return paramErr;
    // Each call draws a whole frame: the second into a world of its own,
    // whose field's rows then take their place in the output.
    PF_LayerDef second = {};
    if (output && output->data) {
        // Made before the options change, so that returning here leaves the instance as it was.
        if (PF_Err e = NewWorld(nullptr, output->width, output->height,
                                Deep(output) ? PF_NewWorldFlag_DEEP_PIXELS : 0, &second))
            return e;
    }
    const int32_t half = step / 2;
    const int32_t other = field == PF_Field_UPPER ? PF_Field_LOWER : PF_Field_UPPER;
    // Prepare reads step, field and time from the instance, so they are changed for the two calls
    // and must be put back afterwards, on failure too.
    fOptions.timeStep = half;
    PF_Err e = PF_Err_NONE;
    // Stays false when the first call fails: the second world is then just cleared memory, and
    // weaving it in would blacken half the rows.
    bool gotSecond = false;
    for (int i = 0; i < 2 && e == PF_Err_NONE; ++i) {
        fCurrentTime = time + i * half;
        fOptions.field = i == 0 ? field : other;
        gotSecond = i == 1;
        e = Send(PF_Cmd_RENDER, nullptr, i == 0 || !second.data ? output : &second);
    }
    fOptions.timeStep = step;
    fOptions.field = field;
    fCurrentTime = time;
    // The second call's field rows are what it left, a failure's too. The
    // upper field is rows 0, 2, 4, ...; the lower rows 1, 3, 5, ...
    if (second.data && gotSecond) {
        // Pixel bytes only: the two worlds may differ in rowbytes, so each row is found by its own
        // world's stride.
        const size_t bytes = size_t(output->width) * (Deep(output) ? 8 : 4);
        for (int32_t row = other == PF_Field_UPPER ? 0 : 1; row < output->height; row += 2)
            std::memcpy(static_cast<char*>(output->data) + ptrdiff_t(row) * output->rowbytes,
                        static_cast<const char*>(second.data) + ptrdiff_t(row) * second.rowbytes,
                        bytes);
    }
    DisposeWorld(nullptr, &second);
    return e;
}

int32_t EffectInstance::FrameAt(int32_t time) const {
    // A step that is not positive counts as 1, which avoids dividing by zero. The floor matters
    // before time 0: at step 100, time -50 is frame -1, where integer division would give 0. Time
    // 250 with first frame 10 gives 12.
    const int32_t step = fOptions.localTimeStep > 0 ? fOptions.localTimeStep : 1;
    return static_cast<int32_t>(std::floor(double(time) / double(step))) + fOptions.firstFrame;
}

// Logs check-outs and check-ins up to a limit and merely counts the rest, so an effect that checks
// out without end cannot grow the log without end.
void EffectInstance::LogCheck(const CallRecord& record) {
    if (fLoggedChecks < kMaxLoggedChecks) {
        ++fLoggedChecks;
        fCalls.push_back(record);
    } else {
        ++fUnloggedChecks;
    }
}

PF_Err EffectInstance::CheckoutParam(int32_t index, int32_t time, PF_ParamDef* param) {
    CallRecord record{CallRecord::Checkout, index, time, 0, {}};
    record.frame = FrameAt(time);
    // Refusals and empty layers are matched by frame number, so any time within the frame meets
    // them.
    const auto at = std::make_pair(index, record.frame);
    if (!param || !fParams.Has(index)) {
        LogCheck(record);
        return paramErr;
    }
    // With fRefusedNth 0 each check-out of the index is refused; with 2 the first passes, the
    // second is refused and the third passes. The count moves only for this index, since the
    // comparison before it fails first for others.
    const bool refusedAll =
        index == fRefusedCheckout && (fRefusedNth == 0 || ++fRefusalCount == fRefusedNth);
    if (refusedAll || std::find(fRefusedAt.begin(), fRefusedAt.end(), at) != fRefusedAt.end()) {
        LogCheck(record);
        return refusedAll ? fRefusalCode : kHostRefused;
    }
    *param = fParams.ValueAt(index, time);
    if (index == 0) {
        // A layer at another time: no pixels on this host yet.
        param->u.ld.width = LayerSide(fOptions.width, fOptions.downsampleX);
        param->u.ld.height = LayerSide(fOptions.height, fOptions.downsampleY);
    }
    if (param->param_type == PF_Param_LAYER) {
        FillLayer(index, time, param->u.ld);
        if (std::find(fEmptyAt.begin(), fEmptyAt.end(), at) != fEmptyAt.end()) {
            param->u.ld.data = nullptr;
            param->u.ld.layer_ref = nullptr;
        }
        // Noted after FillLayer and the forced empties, so the log tells what the effect really
        // got.
        record.pixels = param->u.ld.data != nullptr;
    } else {
        record.pixels = true;
        // A point checked out at a time comes in full-size layer pixels,
        // but in the frame's pixels where Avid's wrapper or Premiere hands it.
        if (fOptions.wrapper == HostWrapper::kAvid || fOptions.applID == FourCC('P', 'r', 'M', 'r'))
            DownsamplePoint(*param);
    }
    LogCheck(record);
    // The list of open check-outs stays short: effects check in what they
    // check out, so this reuses its room.
    fOpen.emplace_back(param, record);
    ++fOpenCheckouts;
    return 0;
}

PF_Err EffectInstance::CheckinParam(PF_ParamDef* param) {
    CallRecord record{CallRecord::Checkin, 0, 0, 0, {}};
    // Searched from the newest, so where one record was checked out to twice, the later check-out
    // closes first. An address not in the list closes the newest open one instead.
    auto open = std::find_if(fOpen.rbegin(), fOpen.rend(),
                             [param](const auto& o) { return o.first == param; });
    if (open == fOpen.rend() && !fOpen.empty())
        open = fOpen.rbegin();
    if (param && open != fOpen.rend()) {
        record = open->second;
        record.kind = CallRecord::Checkin;
        // A reverse iterator's base() points one past its element, so stepping on by one first
        // gives the forward iterator to the element itself.
        fOpen.erase(std::next(open).base());
    }
    LogCheck(record);
    if (!param)
        return paramErr;
    if (fOpenCheckouts > 0)
        --fOpenCheckouts;
    return 0;
}

// Logs the declaration even when it is refused. An index of -1 means append, the one place
// accepted.
PF_Err EffectInstance::AddParam(int32_t index, PF_ParamDef* def) {
    if (!def)
        return paramErr;
    fCalls.push_back(CallRecord{CallRecord::AddParam, index, 0, def->flags, def->name});
    // Parameters are declared at PARAMS_SETUP only, one after the other.
    if (!fInSetup || index != -1)
        return paramErr;
    PF_ParamDef copy = *def;
    // The effect fills the name, so the copy is cut at its last byte before it is kept.
    copy.name[sizeof copy.name - 1] = '\0';
    StartAtDefault(copy, fOptions.width, fOptions.height);
    fParams.Add(copy);
    return 0;
}

PF_Err EffectInstance::RegisterUI(const PF_CustomUIInfo* info) {
    fCalls.push_back(CallRecord{CallRecord::RegisterUI, 0, 0, info ? info->events : 0, {}});
    return info ? 0 : paramErr;
}

PF_Err EffectInstance::Progress(int32_t done, int32_t total) {
    fCalls.push_back(CallRecord{CallRecord::Progress, done, total, 0, {}});
    ++fProgressReports;
    // A negative limit never interrupts. With 0 the first report does; with 2 two reports pass and
    // the third does. The flag stays set, so Abort answers the same from then on.
    if (fAbortAfter >= 0 && fProgressReports > fAbortAfter)
        fInterrupted = true;
    return Interrupted() ? kHostInterrupt : 0;
}

PF_Err EffectInstance::Abort() {
    fCalls.push_back(CallRecord{CallRecord::Abort, 0, 0, 0, {}});
    return Interrupted() ? kHostInterrupt : 0;
}

// Takes over the flags and the name only; a value changed in def is ignored.
PF_Err EffectInstance::UpdateParamUI(int32_t index, const PF_ParamDef* def) {
    if (!def)
        return paramErr;
    fCalls.push_back(CallRecord{CallRecord::UpdateParamUI, index, 0, def->ui_flags, def->name});
    if (!fParams.Has(index))
        return paramErr;
    PF_ParamDef& mine = fParams.Definition(index);
    mine.ui_flags = def->ui_flags;
    fParams.Rename(index, def->name);
    return 0;
}

// Saves a fingerprint of each parameter in the instance and hands the effect just a tag and a
// number. The 17th save drops the oldest, after which its number is unknown here.
PF_Err EffectInstance::SaveCurrentState(PF_State* state) {
    fCalls.push_back(CallRecord{CallRecord::CurrentState, 0, 0, 0, {}});
    if (!state)
        return -50;
    std::vector<uint64_t> prints;
    for (int32_t i = 0; i < fParams.Count(); ++i)
        prints.push_back(fParams.Fingerprint(i));
    const int32_t serial = ++gStateSerial;
    if (fStates.size() >= kKeptStates)
        fStates.erase(fStates.begin());
    fStates.emplace_back(serial, std::move(prints));
    std::memset(state, 0, sizeof *state);
    state->words[0] = kStateTag;
    state->words[1] = serial;
    return 0;
}

// Compares the saved fingerprints with the current ones, for one parameter or all. A bad argument
// is logged and refused without writing changed.
PF_Err EffectInstance::HasParamChanged(const PF_State* state, int32_t index, PF_Boolean* changed) {
    CallRecord record{CallRecord::ParamChanged, index, 0, 0, {}};
    if (!state || !changed || (index != PF_ParamIndex_CHECK_ALL && !fParams.Has(index))) {
        fCalls.push_back(record);
        return -50;
    }
    const std::vector<uint64_t>* saved = nullptr;
    if (state->words[0] == kStateTag)
        for (const auto& kept : fStates)
            if (kept.first == state->words[1])
                saved = &kept.second;
    // A state this instance did not save (or no longer keeps) tells nothing:
    // everything counts as changed.
    bool any = saved == nullptr;
    if (saved) {
        auto differs = [&](int32_t i) {
            // A parameter past the end of the saved list was not there at the save, so it counts
            // as changed; the size test also keeps the read in bounds.
            return size_t(i) >= saved->size() || (*saved)[size_t(i)] != fParams.Fingerprint(i);
        };
        if (index == PF_ParamIndex_CHECK_ALL) {
            // A different number of parameters is a change in itself, and settles it before the
            // loop.
            any = saved->size() != size_t(fParams.Count());
            for (int32_t i = 0; !any && i < fParams.Count(); ++i)
                any = differs(i);
        } else {
            any = differs(index);
        }
    }
    *changed = any ? 1 : 0;
    record.flags = *changed;
    fCalls.push_back(record);
    return 0;
}

void EffectInstance::NoteSuite(const char* name, int32_t version) {
    // The version takes the place where other records hold the parameter index.
    fCalls.push_back(CallRecord{CallRecord::AcquireSuite, version, 0, 0, name});
}

} // namespace zkthost
