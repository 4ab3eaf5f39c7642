// Every effect of the deliverables' folder through zkt-host's time options,
// at both depths, over a short sequence of small frames: fields at the
// clip's start and end, a time inside a frame, and the layers' own time
// step finer and coarser than the frames'. A case passes when zkt-host
// renders, or fails saying why: never with only the text a failure that
// said nothing gets, nor with a bare status.
#include "HostCommandRun.h"
#include "HostInputFrame.h"
#include "PngImage.h"
#include "ScratchFolder.h"
#include "SweptEffect.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFiles = 6; // s-0000.png to s-0005.png
constexpr int kWidth = 12, kHeight = 9;

// What the cases add to the render command, each beside the sequence.
const std::vector<std::vector<std::string>> kTimeCases = {
    {"--fields", "upper", "--frames", "0-1"},
    {"--fields", "lower", "--frames", "4-5"},
    {"--time", "250"},
    {"--fields", "upper", "--time", "450"},
    {"--local-time-step", "50", "--frames", "0-1"},
    {"--fields", "upper", "--frames", "0-1", "--local-time-step", "50"},
    {"--local-time-step", "200", "--frames", "2-3"},
    {"--fields", "lower", "--local-time-step", "200", "--frames", "5"},
    // Neighbours and fields that the finer step maps past the last file.
    {"--local-time-step", "50", "--frames", "1-2"},
    {"--fields", "upper", "--frames", "2-3", "--local-time-step", "50"},
    {"--fields", "upper", "--time", "250", "--local-time-step", "50"},
    {"--time", "250", "--local-time-step", "50"},
};

// A frame whose stripe moves from file to file, so that the time effects
// see frames that differ.
void WriteSequence(const ScratchFolder& folder) {
    for (int f = 0; f < kFiles; ++f) {
        std::vector<PF_Pixel> pixels(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[size_t(y * kWidth + x)] =
                    (x + 2 * f) % kWidth < 3 ? PF_Pixel{255, 250, 30, 20}
                                             : PF_Pixel{uint8_t(200 + 9 * y), uint8_t(20 * x),
                                                        uint8_t(25 * y), uint8_t(40 * f + 9)};
        char name[32];
        std::snprintf(name, sizeof name, "/s-%04d.png", f);
        std::string error;
        ASSERT_TRUE(hostinput::WritePixels(folder.path() + name, kWidth, kHeight, pixels, error))
            << error;
    }
}

// Whether line ends in "status N" with nothing after it.
bool EndsInBareStatus(const std::string& line) {
    size_t end = line.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(line[end - 1])))
        --end;
    size_t digits = end;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(line[digits - 1])))
        --digits;
    if (digits == end)
        return false;
    if (digits > 0 && line[digits - 1] == '-')
        --digits;
    const std::string status = "status ";
    return digits >= status.size() &&
           line.compare(digits - status.size(), status.size(), status) == 0;
}

// Empty when a failed run says why on each of its lines, else the line
// that does not.
std::string Wordless(const std::string& err) {
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.find(sweep::kUnspecified) != std::string::npos || EndsInBareStatus(line))
            return line;
    return {};
}

class TimeOptions : public ::testing::TestWithParam<std::string> {};

TEST_P(TimeOptions, FailuresSayWhy) {
    const sweep::SweptEffect effect(GetParam());
    ASSERT_TRUE(effect.Ready());
    const ScratchFolder folder;
    WriteSequence(folder);
    if (HasFatalFailure())
        return;
    for (const char* bpc : {"8", "16"})
        for (const std::vector<std::string>& options : kTimeCases) {
            std::vector<std::string> args = {
                "render", GetParam(), "-i", folder / "s-####.png", "-o", folder / "o-####.png",
                "--bpc",  bpc};
            args.insert(args.end(), options.begin(), options.end());
            const HostRun run = HostIn(sweep::Folder(), args);
            std::string asked = "--bpc " + std::string(bpc);
            for (const std::string& o : options)
                asked += " " + o;
            if (run.code == 0)
                continue;
            EXPECT_EQ(1, run.code) << asked << ": " << run.err;
            EXPECT_FALSE(run.err.empty()) << asked << ": a failure without a line";
            const std::string line = Wordless(run.err);
            EXPECT_TRUE(line.empty()) << asked << ": a failure that does not say why: " << line;
        }
}

INSTANTIATE_TEST_SUITE_P(Effects, TimeOptions, ::testing::ValuesIn(sweep::EffectFiles()),
                         sweep::TestName);

} // namespace
