// zkt-host renders of whole effects on a photograph, run as a user runs
// them, each in a settings folder of the test's own, read back as
// premultiplied colours.
#pragma once

#include "PngImage.h"

#include "../support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace hostrenders {

inline const std::string kHost = ZKT_TEST_HOST;
inline const std::string kFolder = ZKT_DELIVERABLE_DIR;
inline const std::string kPhotograph = ZKT_DEPTH_PHOTOGRAPH;

struct Run {
    // Holds what pclose returns, a wait status and not the plain exit code, or -1 when the pipe
    // could not be opened. Zero means the command ran and exited with 0.
    int status = 0;
    std::string output;
};

// Only standard output reaches the pipe, so a caller that wants the error messages adds 2>&1 to
// the command.
inline Run Capture(const std::string& command) {
    Run r;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        r.status = -1;
        return r;
    }
    char buffer[4096];
    size_t n;
    // Reading to the end before pclose lets the command finish writing however long its output is.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.output.append(buffer, n);
    r.status = pclose(pipe);
    return r;
}

// Makes one shell word: a quote inside closes the string, adds an escaped quote and opens it
// again, so it's becomes 'it'\''s'.
inline std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline std::string HostCommand(const std::string& home) {
    // The assignment before the program sets ZKT_HOME for this command alone; callers append the
    // subcommand with a leading space.
    return "ZKT_HOME=" + Quoted(home) + " " + Quoted(kHost) + " --plugins " + Quoted(kFolder);
}

// Premultiplied colours on the 8-bit scale, red, green, blue per pixel.
struct Picture {
    int32_t width = 0, height = 0;
    // Four entries a pixel, alpha scaled to 0..255 coming last, so pixel i starts at 4 * i.
    std::vector<double> values;
    // The channels as the file holds them, alpha, red, green, blue.
    std::vector<uint16_t> samples;
};

// arguments go to the render as they stand (e.g. --frames N).
inline std::optional<Picture> Render(const ScratchFolder& scratch, const std::string& effect,
                                     const std::vector<std::string>& settings, int bpc,
                                     std::string& log, const std::string& input = kPhotograph,
                                     const std::string& environment = {},
                                     const std::vector<std::string>& arguments = {}) {
    const std::string out = scratch / ("out" + std::to_string(bpc) + ".png");
    // The name depends on the depth alone, so a picture left by an earlier render in this folder
    // could otherwise be read as the new one.
    std::remove(out.c_str());
    // The environment text goes in unquoted and with no separator, so a non-empty one must end
    // with a space.
    std::string command = environment + HostCommand(scratch.path()) + " render " + Quoted(effect) +
                          " -i " + Quoted(input) + " -o " + Quoted(out) + " --bpc " +
                          std::to_string(bpc);
    for (const std::string& setting : settings)
        command += " --set " + Quoted(setting);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    const Run run = Capture(command + " 2>&1");
    log = run.output;
    zkthost::PngFrame frame;
    std::string error;
    // The file is read only after a zero status; otherwise error stays empty and the log holds
    // just the host's output.
    if (run.status != 0 || !frame.Read(out, error)) {
        log += error;
        return std::nullopt;
    }
    Picture p;
    p.width = frame.Width();
    p.height = frame.Height();
    const bool deep = bpc == 16;
    const PF_LayerDef* world = frame.World(deep);
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            double a, c[3];
            if (deep) {
                const auto* row = reinterpret_cast<const PF_Pixel16*>(
                    static_cast<const char*>(world->data) + size_t(y) * size_t(world->rowbytes));
                const PF_Pixel16& q = row[x];
                p.samples.insert(p.samples.end(), {q.alpha, q.red, q.green, q.blue});
                // Full is 32768 at this depth; the division keeps fractions, so a red of 16384
                // becomes 127.5.
                a = q.alpha / 32768.0;
                c[0] = q.red * 255.0 / 32768.0;
                c[1] = q.green * 255.0 / 32768.0;
                c[2] = q.blue * 255.0 / 32768.0;
            } else {
                const auto* row = reinterpret_cast<const PF_Pixel*>(
                    static_cast<const char*>(world->data) + size_t(y) * size_t(world->rowbytes));
                const PF_Pixel& q = row[x];
                p.samples.insert(p.samples.end(), {q.alpha, q.red, q.green, q.blue});
                // Alpha becomes a factor from 0 to 1: red 200 at alpha 51 is stored as 40, and a
                // fully transparent pixel as zeros whatever its colour.
                a = q.alpha / 255.0;
                c[0] = q.red;
                c[1] = q.green;
                c[2] = q.blue;
            }
            // Alpha as a fourth channel, on the 8-bit scale too.
            for (double v : c)
                p.values.push_back(v * a);
            p.values.push_back(a * 255.0);
        }
    return p;
}

} // namespace hostrenders
