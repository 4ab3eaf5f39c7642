// libpng (which writes) reports errors by longjmp; nothing read after a
// jump lives in a register across it.
#pragma GCC diagnostic ignored "-Wclobbered"

#include "PngImage.h"

#include "HostMemory.h"
#include "PixelDepth.h"

#include "zktport/FileKinds.h"
#include "zktport/SettingsFile.h"

#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zkthost {

namespace {

void KeepLibraryError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "";
    png_longjmp(png, 1);
}

// A warning changes nothing of the frame written.
void IgnoreLibraryWarning(png_structp, png_const_charp) {}

struct File {
    FILE* f;
    ~File() {
        if (f)
            std::fclose(f);
    }
};

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            close(fd);
    }
};

} // namespace

uint16_t PngToHost16(uint16_t v) {
    return static_cast<uint16_t>((uint32_t(v) * 0x8000u + 32767u) / 65535u);
}

uint16_t Host16ToPng(uint16_t v) {
    if (v >= 0x8000)
        return 65535;
    return static_cast<uint16_t>((uint32_t(v) * 65535u + 0x4000u) / 0x8000u);
}

// What one read may allocate: the samples and the largest world made from
// them (8 bytes a pixel), within what the host's budget leaves.
bool PngFrame::Affordable(uint32_t width, uint32_t height, int bits) {
    const uint64_t pixels = uint64_t(width) * height;
    const uint64_t bytes = pixels * (bits > 8 ? 8 : 4) + pixels * sizeof(PF_Pixel16);
    const HostMemory& memory = HostMemory::Instance();
    uint64_t room = HostMemory::kLargestImage;
    if (memory.GetBudget() >= 0)
        room = std::min<uint64_t>(room, uint64_t(std::max<int64_t>(
                                            0, memory.GetBudget() - int64_t(memory.BytesInUse()))));
    return bytes <= room;
}

namespace {

// The image format, other than PNG, whose signature the file starts with;
// null for any other start. The file is read from its start again after.
const char* OtherImageKind(FILE* f) {
    unsigned char head[4] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::rewind(f);
    if (n < sizeof head)
        return nullptr;
    const struct {
        unsigned char bytes[4];
        size_t length;
        const char* kind;
    } kinds[] = {{{0xFF, 0xD8, 0xFF}, 3, "a JPEG"},
                 {{'I', 'I', 42, 0}, 4, "a TIFF"},
                 {{'M', 'M', 0, 42}, 4, "a TIFF"},
                 {{0x76, 0x2F, 0x31, 0x01}, 4, "an OpenEXR"}};
    for (const auto& k : kinds)
        if (std::memcmp(head, k.bytes, k.length) == 0)
            return k.kind;
    return nullptr;
}

// Why a file did not decode, from its bytes and the decoder's status.
std::string DecodeProblem(FILE* f, int status) {
    unsigned char head[8] = {};
    std::rewind(f);
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    if (size == 0)
        return "the file is empty";
    if (n < sizeof head || png_sig_cmp(head, 0, sizeof head) != 0)
        return "it is not a PNG file";
    if (status == SPNG_IO_EOF || status == SPNG_IO_ERROR)
        return "it is cut short after " + std::to_string(size) + " bytes";
    return spng_strerror(status);
}

struct DecodeContext {
    spng_ctx* ctx = spng_ctx_new(0);
    ~DecodeContext() { spng_ctx_free(ctx); }
};

} // namespace

bool PngFrame::Read(const std::string& path, std::string& error) {
    // Only a regular file is opened: a FIFO, a device or a folder would
    // make the open or the read wait, or never end (a pipe cannot be read
    // from its start again either). The open does not wait, so that a FIFO
    // put in the file's place after the look is refused as well.
    File file{zkt_fopen_regular_file(path.c_str(), O_RDONLY | O_CLOEXEC, 0, "rb")};
    if (!file.f) {
        const char* kind =
            errno == EISDIR || errno == EINVAL ? zkt_path_kind(path.c_str()) : nullptr;
        error = kind ? path + " is " + kind + ", not a regular file" : "cannot open " + path;
        return false;
    }
    // Another image format is named as such, not as a broken PNG.
    if (const char* kind = OtherImageKind(file.f)) {
        error = path + " is " + kind + " file; only PNG is read";
        return false;
    }
    try {
        return Decode(file.f, path, error);
    } catch (const std::bad_alloc&) {
        fSamples.clear();
        fSamples.shrink_to_fit();
        error = "out of memory reading " + path;
        return false;
    }
}

// libspng decodes: it measures faster than libpng on the frames this host
// reads (bench/PngFrameBench.cpp), and gives the same samples.
bool PngFrame::Decode(FILE* f, const std::string& path, std::string& error) {
    DecodeContext decode;
    spng_ctx* ctx = decode.ctx;
    fSamples.clear();
    // What is wrong with the file, in the words a user can act on: empty,
    // no PNG at all, cut short, or the decoder's own reason.
    auto fail = [&](int e) {
        fSamples.clear();
        fSamples.shrink_to_fit();
        error = "cannot decode " + path + ": " + DecodeProblem(f, e);
        return false;
    };
    if (!ctx) {
        error = "out of memory reading " + path;
        return false;
    }
    // Text and other side chunks are no pixels: a file's claims for them
    // are held to what a frame could need.
    spng_set_chunk_limits(ctx, 64u << 20, 64u << 20);
    spng_ihdr header = {};
    if (int e = spng_set_png_file(ctx, f))
        return fail(e);
    if (int e = spng_get_ihdr(ctx, &header))
        return fail(e);
    const uint32_t width = header.width, height = header.height;
    if (width == 0 || height == 0 || width > kMaxLayerSide || height > kMaxLayerSide) {
        error = "unsupported image size in " + path + ": " + std::to_string(width) + "x" +
                std::to_string(height) + " pixels, where each side must be 1 to " +
                std::to_string(kMaxLayerSide);
        return false;
    }
    const int fileBits = header.bit_depth;
    // The declared size is the file's claim: it must fit the budget before
    // anything is allocated for it.
    if (!Affordable(width, height, fileBits)) {
        error = path + " declares " + std::to_string(width) + "x" + std::to_string(height) +
                " pixels, more than the host's memory allows";
        return false;
    }
    // Straight RGBA samples at the file's own depth, 8 or 16 bits (native
    // order), transparency chunks made alpha.
    const int bits = fileBits == 16 ? 16 : 8;
    const int format = bits == 16 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    const size_t rowBytes = size_t(width) * 4 * size_t(bits / 8);
    if (header.interlace_method != SPNG_INTERLACE_NONE) {
        // Each pass fills in rows of the whole image.
        fSamples.assign(rowBytes * height, 0);
        if (int e =
                spng_decode_image(ctx, fSamples.data(), fSamples.size(), format, SPNG_DECODE_TRNS))
            return fail(e);
    } else {
        // Row by row, so that memory follows the data that is really there.
        if (int e = spng_decode_image(ctx, nullptr, 0, format,
                                      SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
            return fail(e);
        int e = 0;
        for (uint32_t y = 0; y < height && !e; ++y) {
            fSamples.resize(size_t(y + 1) * rowBytes);
            e = spng_decode_row(ctx, fSamples.data() + size_t(y) * rowBytes, rowBytes);
        }
        if (e != SPNG_EOI)
            return fail(e);
    }
    fBits = bits;
    fWidth = int32_t(width);
    fHeight = int32_t(height);
    fPixels8.clear();
    fPixels16.clear();
    return true;
}

const PF_LayerDef* PngFrame::World(bool deep) {
    const size_t n = size_t(fWidth) * size_t(fHeight);
    if (deep && fPixels16.empty()) {
        fPixels16.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint16_t c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = fBits == 16 ? PngToHost16(reinterpret_cast<const uint16_t*>(
                                         fSamples.data())[i * 4 + size_t(k)])
                                   : Channel8To16(fSamples[i * 4 + size_t(k)]);
            fPixels16[i] = PF_Pixel16{c[3], c[0], c[1], c[2]};
        }
    }
    if (!deep && fPixels8.empty()) {
        fPixels8.resize(n);
        for (size_t i = 0; i < n; ++i) {
            uint8_t c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = fBits == 16 ? Channel16To8(PngToHost16(reinterpret_cast<const uint16_t*>(
                                         fSamples.data())[i * 4 + size_t(k)]))
                                   : fSamples[i * 4 + size_t(k)];
            fPixels8[i] = PF_Pixel{c[3], c[0], c[1], c[2]};
        }
    }
    PF_LayerDef& w = deep ? fWorld16 : fWorld8;
    w = PF_LayerDef{};
    w.world_flags = deep ? PF_WorldFlag_DEEP : 0;
    w.width = fWidth;
    w.height = fHeight;
    w.rowbytes = fWidth * (deep ? 8 : 4);
    w.data = deep ? static_cast<void*>(fPixels16.data()) : static_cast<void*>(fPixels8.data());
    w.extent_hint = PF_Rect{0, 0, int16_t(fHeight), int16_t(fWidth)};
    w.pix_aspect_ratio = PF_RationalScale{1, 1};
    return &w;
}

int MakeTemporaryIn(int folder, std::string& name) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    if (name.size() < 6 || name.compare(name.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    for (int tries = 0; tries < 100; ++tries) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return -1;
        for (size_t i = 0; i < 6; ++i)
            name[name.size() - 6 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string FolderNow(int folder, const std::string& at) {
    struct stat there, now;
    if (stat(at.c_str(), &there) == 0 && fstat(folder, &now) == 0 && there.st_dev == now.st_dev &&
        there.st_ino == now.st_ino)
        return at;
    char link[64], path[4097];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    return n > 0 && path[0] == '/' ? std::string(path, size_t(n)) : at;
}

int WriteStops::MakeTemporary(int folder, std::string& name) {
    return MakeTemporaryIn(folder, name);
}

bool WriteStops::Rename(int folder, const std::string& name, const std::string& path) {
    return renameat(folder, name.c_str(), AT_FDCWD, path.c_str()) == 0;
}

bool PngFrame::Write(const std::string& path, const PF_LayerDef& world, std::string& error,
                     WriteStops* asked) {
    if (!world.data || world.width <= 0 || world.height <= 0) {
        error = "no pixels to write to " + path;
        return false;
    }
    const bool deep = (world.world_flags & PF_WorldFlag_DEEP) != 0;
    const size_t w = size_t(world.width);
    std::vector<uint8_t> samples(w * size_t(world.height) * (deep ? 8 : 4));
    for (int32_t y = 0; y < world.height; ++y) {
        const char* row = static_cast<const char*>(world.data) + ptrdiff_t(y) * world.rowbytes;
        for (size_t x = 0; x < w; ++x) {
            if (deep) {
                const PF_Pixel16 p = reinterpret_cast<const PF_Pixel16*>(row)[x];
                const uint16_t c[4] = {Host16ToPng(p.red), Host16ToPng(p.green),
                                       Host16ToPng(p.blue), Host16ToPng(p.alpha)};
                uint8_t* s = &samples[(size_t(y) * w + x) * 8];
                for (int k = 0; k < 4; ++k) {
                    s[2 * k] = uint8_t(c[k] >> 8);
                    s[2 * k + 1] = uint8_t(c[k]);
                }
            } else {
                const PF_Pixel p = reinterpret_cast<const PF_Pixel*>(row)[x];
                uint8_t* s = &samples[(size_t(y) * w + x) * 4];
                s[0] = p.red, s[1] = p.green, s[2] = p.blue, s[3] = p.alpha;
            }
        }
    }
    // A link is written through to the file it leads to, the link kept, as
    // the settings files are; what their writer refuses (a read-only file,
    // one of several names) is refused here too.
    // A folder fails the rename in the system's words, as before.
    std::string target, why;
    if (!ZktSettingsTarget(path, target, why) && errno != EISDIR) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    if (target.empty())
        target = path;
    // The frame goes to a temporary file beside the final one and is renamed
    // over it only once every byte is out: a failed write leaves no fragment
    // and keeps the frame a file of that name had.
    const std::string folder = [&] {
        const std::string parent = std::filesystem::path(target).parent_path().string();
        return parent.empty() ? std::string(".") : parent;
    }();
    WriteStops plain;
    WriteStops& stops = asked ? *asked : plain;
    auto stop = [&] {
        if (!stops.Stopped())
            return false;
        error = "stopped writing " + path + " at a signal; the frame is not written";
        return true;
    };
    if (stop())
        return false;
    const Descriptor in{open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (in.fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string temporary = "." + std::filesystem::path(target).filename().string() + ".XXXXXX";
    const int fd = stops.MakeTemporary(in.fd, temporary);
    if (fd < 0 && errno == ECANCELED && stop())
        return false;
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // As fopen would have made it: what the umask lets through.
    static const mode_t mask = [] {
        const mode_t m = umask(0);
        umask(m);
        return m;
    }();
    fchmod(fd, 0666 & ~mask);
    File file{fdopen(fd, "wb")};
    // Removes the temporary once error says what failed, where it is (its
    // folder moved meanwhile too); one that cannot be removed (its folder
    // made read-only meanwhile) is named where it is, for the user to
    // delete.
    auto discard = [&] {
        if (file.f)
            std::fclose(file.f);
        file.f = nullptr;
        stops.GiveUp(temporary);
        if (unlinkat(in.fd, temporary.c_str(), 0) != 0 && errno != ENOENT) {
            const int why = errno;
            error += "; its temporary file " + FolderNow(in.fd, folder) + "/" + temporary +
                     " is left (it cannot be removed: " + std::strerror(why) + ")";
        }
        return false;
    };
    if (!file.f) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        close(fd);
        return discard();
    }
    auto failed = [&](const char* what, int code, const std::string& why = std::string()) {
        const std::string reason = code ? std::strerror(code) : why;
        error = std::string(what) + " " + path + (reason.empty() ? "" : ": " + reason);
        return discard();
    };
    // The library's words go into the frame's message, never to stderr on
    // their own.
    std::string libraryError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &libraryError,
                                              KeepLibraryError, IgnoreLibraryWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return failed("out of memory writing", 0);
    }
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        const int code = errno;
        png_destroy_write_struct(&png, &info);
        // Without a system error, the library says why.
        return failed("cannot write", code, libraryError);
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, png_uint_32(world.width), png_uint_32(world.height), deep ? 16 : 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Frames are written for speed, not size: the fastest deflate level, runs
    // of repeated bytes only, and each row as its difference from the row
    // above, which keeps those runs long in smooth images. All lossless.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_write_info(png, info);
    const size_t rowBytes = w * (deep ? 8 : 4);
    // Row by row, as png_write_image does without interlacing, so a stop
    // signal ends a large frame's write at once.
    for (size_t y = 0; y < size_t(world.height); ++y) {
        if (stop()) {
            png_destroy_write_struct(&png, &info);
            return discard();
        }
        png_write_row(png, samples.data() + y * rowBytes);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes leave the buffer only here.
    if (std::fflush(file.f) != 0 || std::ferror(file.f))
        return failed("cannot write", errno);
    FILE* f = file.f;
    file.f = nullptr;
    if (std::fclose(f) != 0)
        return failed("cannot write", errno);
    if (stop())
        return discard();
    if (!stops.Rename(in.fd, temporary, target)) {
        if (errno == ECANCELED && stop())
            return discard();
        return failed("cannot write", errno);
    }
    return true;
}

} // namespace zkthost
