// A folder of its own for renders through zkt-host, for what only a whole
// process shows (the Avid wrapper's field rendering holds for the process):
// an input PNG, a settings store, and the output file's bytes per run.
#pragma once

#include "PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

class HostFolder {
public:
    // The input is width x height pixels of paint(x, y).
    HostFolder(const std::string& name, int32_t width, int32_t height,
               const std::function<PF_Pixel(int32_t, int32_t)>& paint)
        : fFolder((std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid())))
                      .string()) {
        std::filesystem::create_directories(fFolder + "/home");
        std::vector<PF_Pixel> pixels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels.push_back(paint(x, y));
        PF_LayerDef world = {};
        world.width = width;
        world.height = height;
        world.rowbytes = width * 4;
        world.data = pixels.data();
        std::string error;
        EXPECT_TRUE(zkthost::PngFrame::Write(fFolder + "/input.png", world, error)) << error;
    }
    ~HostFolder() { std::filesystem::remove_all(fFolder); }
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    // The output of "zkt-host OPTIONS render 'EFFECT' -i input -o out ARGS";
    // empty, with the host's messages as a failure, when the run fails.
    std::string Render(const std::string& options, const std::string& effect,
                       const std::string& args) const {
        const std::string out = fFolder + "/out.png", log = fFolder + "/log.txt";
        const std::string command =
            "ZKT_HOME='" + fFolder +
            "/home' '" ZKT_TEST_HOST "' --plugins '" ZKT_EFFECT_PLUGIN_DIR "' " + options +
            " render '" + effect + "' -i '" + fFolder + "/input.png' -o '" + out + "' " + args +
            " > '" + log + "' 2>&1";
        std::filesystem::remove(out);
        if (std::system(command.c_str()) != 0) {
            std::ifstream in(log);
            ADD_FAILURE() << std::string(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
            return "";
        }
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string fFolder;
};
