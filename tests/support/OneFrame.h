// One frame of an effect through its real file, from set-up to set-down,
// as the end-to-end tests drive it: the input layer painted per pixel, the
// settings applied one by one as the user would (each followed by the
// supervision), the output filled with 0x5A bytes before the render, and
// failures to inject (a refused check-out, an abort after some progress
// reports).
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace oneframe {

#ifdef ZKT_DELIVERABLE_DIR
// An effect's files in the deliverables' folder: the host-facing build and
// its 8-bit twin.
inline std::string Aex(const std::string& file) {
    return std::string(ZKT_DELIVERABLE_DIR) + "/" + file + ".aex";
}
inline std::string Ab8(const std::string& file) {
    return std::string(ZKT_DELIVERABLE_DIR) + "/Lib/ZKT3BitDepthSupport/" + file + ".ab8";
}
#endif

// An 8-bit colour: alpha, red, green, blue.
using Paint = std::function<void(int32_t x, int32_t y, uint8_t argb[4])>;

struct Request {
    std::string path;
    std::vector<std::string> settings;
    bool deep = false;
    int32_t width = 12;
    int32_t height = 6;
    Paint paint;
    int32_t refuse = -1;     // a parameter whose check-out the host refuses
    int32_t abortAfter = -1; // progress reports of the render before the abort
    bool about = false;      // ask for the about text after GLOBAL_SETUP
    uint32_t downsample = 1; // the host's downsampling, 1/n both ways
    int32_t quality = PF_Quality_HI;
    uint32_t applID = 0; // the host's application ID; 0 keeps the host's own
};

// Four-pixel squares of two colours, alpha rising down the frame: strong
// edges in every channel, on a 16 x 12 frame of the file at path.
inline Request CheckerFrame(const std::string& path, bool deep) {
    Request r;
    r.path = path;
    r.deep = deep;
    r.width = 16;
    r.height = 12;
    r.paint = [](int32_t x, int32_t y, uint8_t argb[4]) {
        const bool on = ((x / 4) + (y / 4)) % 2 == 0;
        argb[0] = 255;
        argb[1] = on ? 230 : 20;
        argb[2] = on ? 20 : 230;
        argb[3] = uint8_t(10 * y);
    };
    return r;
}

struct Outcome {
    PF_Err status = 0;
    std::string message;
    std::string about;
    uint32_t version = 0;                   // GLOBAL_SETUP's answer
    std::vector<PF_ParamDef> definitions;   // as PARAMS_SETUP left them
    std::vector<zkthost::CallRecord> calls; // of the last setting's supervision
    std::vector<uint8_t> bytes;             // the output's rows, packed

    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const PF_ParamDef& d : definitions)
            ids.push_back(d.uu.id);
        return ids;
    }
};

// Writes an 8-bit colour into a world; 16-bit channels hold 0..32768.
inline void Put(PF_LayerDef& w, bool deep, int32_t x, int32_t y, const uint8_t* v) {
    auto* row = static_cast<uint8_t*>(w.data) + ptrdiff_t(y) * w.rowbytes;
    for (int c = 0; c < 4; ++c) {
        if (deep) {
            const uint16_t d = uint16_t((v[c] * 32768 + 127) / 255);
            std::memcpy(row + (size_t(x) * 4 + size_t(c)) * 2, &d, 2);
        } else {
            row[size_t(x) * 4 + size_t(c)] = v[c];
        }
    }
}

inline Outcome Render(const Request& r) {
    using namespace zkthost;
    Outcome o;
    // A settings store of its own: no library folder, the twins beside.
    RegistryHome home;
    PluginModule module(r.path);
    if (!module.Loaded()) {
        o.status = -1;
        o.message = module.Error();
        return o;
    }
    const int32_t flags = r.deep ? PF_NewWorldFlag_DEEP_PIXELS : 0;
    PF_LayerDef layer = {};
    HostUtilities().new_world(nullptr, r.width, r.height, flags, &layer);
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < r.width; ++x) {
            uint8_t v[4] = {255, 0, 0, 0};
            if (r.paint)
                r.paint(x, y, v);
            Put(layer, r.deep, x, y, v);
        }
    HostOptions options;
    options.width = r.width;
    options.height = r.height;
    options.deep = r.deep;
    options.quality = r.quality;
    if (r.applID)
        options.applID = r.applID;
    const uint32_t down = std::max<uint32_t>(r.downsample, 1);
    options.downsampleX = {1, down};
    options.downsampleY = {1, down};
    const int32_t outWidth = std::max<int32_t>(1, r.width / int32_t(down));
    const int32_t outHeight = std::max<int32_t>(1, r.height / int32_t(down));
    {
        EffectInstance instance(module.Entry(), options);
        instance.SetLayerSource(0, [&layer](int32_t, bool) { return &layer; });
        auto fail = [&](PF_Err e) {
            o.status = e;
            o.message = instance.ReturnMessage();
            return e != 0;
        };
        bool ready = !fail(instance.Send(PF_Cmd_GLOBAL_SETUP));
        if (ready) {
            o.version = uint32_t(instance.LastOutData().my_version);
            if (r.about) {
                ready = !fail(instance.Send(PF_Cmd_ABOUT));
                o.about = instance.ReturnMessage();
            }
        }
        ready = ready && !fail(instance.Send(PF_Cmd_PARAMS_SETUP));
        if (ready)
            for (int32_t i = 0; i < instance.Params().Count(); ++i)
                o.definitions.push_back(instance.Params().Definition(i));
        ready = ready && !fail(instance.Send(PF_Cmd_SEQUENCE_SETUP));
        for (const std::string& s : r.settings) {
            if (!ready)
                break;
            std::ostringstream err;
            int32_t changed = -1;
            if (!ApplyParamSetting(instance, s, err, changed)) {
                o.status = -2;
                o.message = err.str();
                ready = false;
                break;
            }
            instance.ClearCalls();
            ready = !fail(instance.Send(PF_Cmd_USER_CHANGED_PARAM));
            o.calls = instance.Calls();
        }
        if (ready && !fail(instance.Send(PF_Cmd_FRAME_SETUP))) {
            PF_LayerDef out = {};
            HostUtilities().new_world(nullptr, outWidth, outHeight, flags, &out);
            const size_t row = size_t(outWidth) * (r.deep ? 8 : 4);
            for (int32_t y = 0; y < out.height; ++y)
                std::memset(static_cast<uint8_t*>(out.data) + ptrdiff_t(y) * out.rowbytes, 0x5A,
                            row);
            instance.RefuseCheckout(r.refuse);
            instance.AbortAfterProgress(r.abortAfter);
            fail(instance.Send(PF_Cmd_RENDER, nullptr, &out));
            for (int32_t y = 0; y < out.height; ++y) {
                const auto* p = static_cast<const uint8_t*>(out.data) + ptrdiff_t(y) * out.rowbytes;
                o.bytes.insert(o.bytes.end(), p, p + row);
            }
            HostUtilities().dispose_world(nullptr, &out);
            instance.RefuseCheckout(-1);
            instance.AbortAfterProgress(-1);
            instance.Send(PF_Cmd_FRAME_SETDOWN);
        }
        instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
        instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    }
    HostUtilities().dispose_world(nullptr, &layer);
    return o;
}

// A test name from an effect's file name: "ZKT " and punctuation left out.
inline std::string TestName(const char* file) {
    std::string name;
    for (const char* p = file + 4; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

} // namespace oneframe
