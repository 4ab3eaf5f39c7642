// PNG input: a file's declared size is held to the host's memory before
// anything is allocated for it, damaged data fails cleanly, and interlaced
// files are read whole.
#include "HostMemory.h"
#include "PngBytes.h"
#include "PngImage.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zkthost;
using pngbytes::Bytes;

namespace {

class PngInput : public ::testing::Test {
protected:
    void TearDown() override {
        HostMemory::Instance().SetBudget(-1);
        std::error_code ignored;
        std::filesystem::remove(fPath, ignored);
    }
    const std::string& File(const Bytes& bytes) {
        std::ofstream(fPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return fPath;
    }
    const std::string fPath = ::testing::TempDir() + "zkt-png-input-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              ".png";
};

// One RGBA row of zeros with its filter byte, per row wanted.
Bytes ZeroRows(uint32_t width, uint32_t rows, int bits) {
    return Bytes(size_t(rows) * (1 + size_t(width) * 4 * size_t(bits / 8)), 0);
}

TEST_F(PngInput, ADeclaredSizeBeyondTheHostsMemoryIsRefusedBeforeReading) {
    // A small file that claims 30000 x 30000 pixels (3.5 GB at 8 bits, 7.2
    // at 16) and holds one row.
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        PngFrame frame;
        std::string error;
        EXPECT_FALSE(frame.Read(
            File(pngbytes::Png(30000, 30000, bits, 6, 0, ZeroRows(30000, 1, bits))), error));
        EXPECT_NE(std::string::npos, error.find("declares 30000x30000 pixels, more than the host's "
                                                "memory allows"))
            << error;
    }
}

TEST_F(PngInput, TheBudgetCountsWhatIsInUse) {
    // 100 x 100 at 8 bits: 40000 bytes of samples and at most 80000 of a world.
    const std::string& path = File(pngbytes::Png(100, 100, 8, 6, 0, ZeroRows(100, 100, 8)));
    HostMemory& memory = HostMemory::Instance();
    std::string error;
    memory.SetBudget(int64_t(memory.BytesInUse()) + 120000 - 1);
    EXPECT_FALSE(PngFrame().Read(path, error));
    memory.SetBudget(int64_t(memory.BytesInUse()) + 120000);
    PngFrame frame;
    EXPECT_TRUE(frame.Read(path, error)) << error;
    EXPECT_EQ(100, frame.Width());
}

TEST_F(PngInput, DataEndingBeforeTheLastRowFails) {
    PngFrame frame;
    std::string error;
    EXPECT_FALSE(frame.Read(File(pngbytes::Png(5000, 5000, 8, 6, 0, ZeroRows(5000, 3, 8))), error));
    EXPECT_NE(std::string::npos, error.find("cannot decode")) << error;
    EXPECT_EQ(0, frame.Width());
}

// Each way a file fails to be a frame has its own words.
TEST_F(PngInput, AFileThatDoesNotDecodeSaysWhatIsWrongWithIt) {
    const Bytes whole = pngbytes::Png(16, 16, 8, 6, 0, ZeroRows(16, 16, 8));
    Bytes badCrc = whole;
    badCrc[29] ^= 0xFF; // the header chunk's CRC
    const struct {
        const char* name;
        Bytes bytes;
        std::string said;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "it is not a PNG file"},
        {"cut short", Bytes(whole.begin(), whole.begin() + 40), "it is cut short after 40 bytes"},
        {"bad checksum", badCrc, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(PngFrame().Read(File(c.bytes), error));
        EXPECT_EQ(0u, error.rfind("cannot decode " + fPath + ": ", 0)) << error;
        if (!c.said.empty())
            EXPECT_EQ("cannot decode " + fPath + ": " + c.said, error);
        else // the decoder's own reason
            EXPECT_GT(error.size(), ("cannot decode " + fPath + ": ").size() + 4) << error;
    }
}

TEST_F(PngInput, AnInterlacedFileIsReadWholeWithoutWarning) {
    // 9 x 9 grey ramp, Adam7-interlaced: every pass holds some pixels.
    const uint32_t side = 9;
    std::vector<png_byte> grey(side * side);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = png_byte(i * 3);
    {
        std::FILE* f = std::fopen(fPath.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        ASSERT_EQ(0, setjmp(png_jmpbuf(png)));
        png_init_io(png, f);
        png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_bytep> rows(side);
        for (uint32_t y = 0; y < side; ++y)
            rows[y] = grey.data() + y * side;
        png_write_image(png, rows.data()); // turns interlace handling on itself
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
    PngFrame frame;
    std::string error;
    ::testing::internal::CaptureStderr();
    const bool read = frame.Read(fPath, error);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read) << error;
    EXPECT_EQ("", said);
    const auto* pixels = static_cast<const PF_Pixel*>(frame.World(false)->data);
    for (size_t i = 0; i < grey.size(); ++i) {
        ASSERT_EQ(grey[i], pixels[i].red) << "pixel " << i;
        ASSERT_EQ(grey[i], pixels[i].blue) << "pixel " << i;
        ASSERT_EQ(255, pixels[i].alpha) << "pixel " << i;
    }
}

} // namespace
