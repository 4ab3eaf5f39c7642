// One frame of a deliverable effect from set-up to set-down, as the e2e
// tests of the effect families render it: the output starts filled with
// 0x5A bytes, the settings are applied as a user would, and the status,
// message, bytes, host calls and host parameter IDs come back.
#pragma once

#include "EffectInstance.h"
#include "ParamSettings.h"
#include "PluginModule.h"
#include "RegistryHome.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace effectrender {

using zkthost::EffectInstance;
using zkthost::HostOptions;
using zkthost::HostUtilities;
using zkthost::PluginModule;

inline const std::string kFolder = ZKT_DELIVERABLE_DIR;

inline std::string Aex(const std::string& file) {
    return kFolder + "/" + file + ".aex";
}
inline std::string Ab8(const std::string& file) {
    return kFolder + "/Lib/ZKT3BitDepthSupport/" + file + ".ab8";
}

// An 8-bit pixel: alpha, red, green, blue.
using Pixel8 = std::function<std::vector<uint8_t>(int32_t x, int32_t y)>;

// Every channel differs across the frame.
inline std::vector<uint8_t> Pattern(int32_t x, int32_t y) {
    return {uint8_t(255 - 9 * y), uint8_t(21 * x), uint8_t(40 * y + 3), uint8_t(200 - 11 * x)};
}

struct Layer {
    int32_t width = 12;
    int32_t height = 6;
    bool deep = false;
    PF_LayerDef world = {};

    Layer(bool d, const Pixel8& pixel, int32_t w, int32_t h) : width(w), height(h), deep(d) {
        HostUtilities().new_world(nullptr, width, height, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                                  &world);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                Put(x, y, pixel(x, y).data());
    }
    ~Layer() { HostUtilities().dispose_world(nullptr, &world); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // 16-bit channels hold 0..32768.
    void Put(int32_t x, int32_t y, const uint8_t* v) {
        auto* row = static_cast<uint8_t*>(world.data) + ptrdiff_t(y) * world.rowbytes;
        for (int c = 0; c < 4; ++c) {
            if (deep) {
                const uint16_t d = uint16_t((v[c] * 32768 + 127) / 255);
                std::memcpy(row + (size_t(x) * 4 + size_t(c)) * 2, &d, 2);
            } else {
                row[size_t(x) * 4 + size_t(c)] = v[c];
            }
        }
    }
};

inline std::vector<uint8_t> Bytes(const PF_LayerDef& w, bool deep) {
    const size_t row = size_t(w.width) * (deep ? 8 : 4);
    std::vector<uint8_t> out(row * size_t(w.height));
    for (int32_t y = 0; y < w.height; ++y)
        std::memcpy(out.data() + row * size_t(y),
                    static_cast<const uint8_t*>(w.data) + ptrdiff_t(y) * w.rowbytes, row);
    return out;
}

struct Outcome {
    PF_Err status = 0;
    std::string message;
    std::vector<uint8_t> bytes;
    std::vector<zkthost::CallRecord> calls;
    std::vector<int32_t> ids;
    int32_t width = 0;

    // The alpha of an 8-bit frame's pixel.
    int Alpha(int32_t x, int32_t y) const { return bytes[(size_t(y) * size_t(width) + x) * 4]; }
};

struct Frame {
    Pixel8 pixel = Pattern;
    int32_t width = 12;
    int32_t height = 6;
    // The parameter whose check-out the host refuses; -1 none.
    int32_t refuse = -1;
    // Progress reports before the user aborts; -1 never.
    int32_t abortAfter = -1;
    // The host's downsampling, 1/n both ways.
    uint32_t downsample = 1;
};

inline Outcome Render(const std::string& path, const std::vector<std::string>& settings, bool deep,
                      const Frame& frame = Frame()) {
    Outcome o;
    // A settings store of its own: no library folder, the twins beside.
    RegistryHome home;
    PluginModule module(path);
    if (!module.Loaded()) {
        o.status = -1;
        o.message = module.Error();
        return o;
    }
    HostOptions options;
    Layer layer(deep, frame.pixel, frame.width, frame.height);
    options.width = layer.width;
    options.height = layer.height;
    options.deep = deep;
    options.downsampleX = {1, frame.downsample};
    options.downsampleY = {1, frame.downsample};
    const int32_t outWidth = std::max<int32_t>(1, layer.width / int32_t(frame.downsample));
    const int32_t outHeight = std::max<int32_t>(1, layer.height / int32_t(frame.downsample));
    o.width = outWidth;
    EffectInstance instance(module.Entry(), options);
    instance.SetLayerSource(0, [&layer](int32_t, bool) { return &layer.world; });
    auto fail = [&](PF_Err e) {
        o.status = e;
        o.message = instance.ReturnMessage();
        return e != 0;
    };
    if (fail(instance.Send(PF_Cmd_GLOBAL_SETUP)) || fail(instance.Send(PF_Cmd_PARAMS_SETUP)))
        return o;
    for (int32_t i = 0; i < instance.Params().Count(); ++i)
        o.ids.push_back(instance.Params().Definition(i).uu.id);
    if (fail(instance.Send(PF_Cmd_SEQUENCE_SETUP)))
        return o;
    for (const std::string& s : settings) {
        std::ostringstream err;
        int32_t changed = -1;
        if (!zkthost::ApplyParamSetting(instance, s, err, changed)) {
            o.status = -2;
            o.message = err.str();
            return o;
        }
        instance.ClearCalls();
        if (fail(instance.Send(PF_Cmd_USER_CHANGED_PARAM)))
            return o;
        o.calls = instance.Calls();
    }
    if (fail(instance.Send(PF_Cmd_FRAME_SETUP)))
        return o;
    PF_LayerDef out = {};
    HostUtilities().new_world(nullptr, outWidth, outHeight, deep ? PF_NewWorldFlag_DEEP_PIXELS : 0,
                              &out);
    for (int32_t y = 0; y < out.height; ++y)
        std::memset(static_cast<uint8_t*>(out.data) + ptrdiff_t(y) * out.rowbytes, 0x5A,
                    size_t(out.width) * (deep ? 8 : 4));
    instance.RefuseCheckout(frame.refuse);
    instance.AbortAfterProgress(frame.abortAfter);
    fail(instance.Send(PF_Cmd_RENDER, nullptr, &out));
    o.bytes = Bytes(out, deep);
    HostUtilities().dispose_world(nullptr, &out);
    instance.RefuseCheckout(-1);
    instance.AbortAfterProgress(-1);
    instance.Send(PF_Cmd_FRAME_SETDOWN);
    instance.Send(PF_Cmd_SEQUENCE_SETDOWN);
    instance.Send(PF_Cmd_GLOBAL_SETDOWN);
    return o;
}

} // namespace effectrender
