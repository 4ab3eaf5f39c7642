// Frames as PNG files: 8 or 16 bits per channel, straight alpha. Inside,
// a frame is ARGB at the host's 16-bit scale (full scale 0x8000); 8-bit
// files keep their bytes, so 8 -> 16 -> 8 bits is the identity.
#pragma once

#include "zkthost/EffectInterface.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zkthost {

// A frame, and so a layer, is 1 to this many pixels a side.
constexpr int32_t kMaxLayerSide = 30000;

// 16-bit PNG samples onto 0..0x8000 and back; 0x8000 values survive the
// round trip exactly.
uint16_t PngToHost16(uint16_t v);
uint16_t Host16ToPng(uint16_t v);

// What a frame's write asks of a run that a stop signal can end: whether
// to stop, between rows; and its temporary file is made, renamed over the
// frame and given up through it, so that a stop that ends the process at
// once finds the temporary to remove and knows whether the frame is whole.
// The temporary is made and removed through the folder it is made in (a
// descriptor of it), so that it is found there after the folder is moved.
// As it is, it never stops and uses the plain file calls.
class WriteStops {
public:
    virtual ~WriteStops() = default;
    virtual bool Stopped() const { return false; }
    // MakeTemporaryIn; -1 with errno (ECANCELED: the process is ending).
    virtual int MakeTemporary(int folder, std::string& name);
    // renameat from name in folder to path; false with errno, the
    // temporary then still held.
    virtual bool Rename(int folder, const std::string& name, const std::string& path);
    // Before the writer removes the temporary itself.
    virtual void GiveUp(const std::string&) {}
};

// Makes, and opens for writing, a file new in the folder of descriptor
// folder, named name with its last six characters (XXXXXX) made a
// random name's, as mkstemp does; -1 with errno.
int MakeTemporaryIn(int folder, std::string& name);
// The path of the folder of descriptor folder: at while that is it, else
// where it is now (moved since).
std::string FolderNow(int folder, const std::string& at);

class PngFrame {
public:
    // Reads a PNG; false with a message on any failure (a name that is no
    // regular file is refused before it is opened), also when the size
    // the file declares does not fit the host's memory budget
    // (HostMemory::kLargestImage when no budget is set).
    bool Read(const std::string& path, std::string& error);
    // Writes the world's pixels at its own depth, whole or not at all: through
    // a temporary file in the same folder, renamed over path once written,
    // flushed and closed. On failure path is as it was and error names it
    // with the system's reason, and names the temporary when it cannot be
    // removed. When stops answers true between rows (a stop signal came),
    // the write ends there the same way.
    static bool Write(const std::string& path, const PF_LayerDef& world, std::string& error,
                      WriteStops* stops = nullptr);

    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    int Bits() const { return fBits; } // the file's depth: 8 or 16
    // A world over the frame at the depth asked, made on first use.
    const PF_LayerDef* World(bool deep);

private:
    static bool Affordable(uint32_t width, uint32_t height, int bits);
    bool Decode(std::FILE* f, const std::string& path, std::string& error);

    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int fBits = 8;
    std::vector<uint8_t> fSamples; // RGBA as read, 1 or 2 bytes (big-endian) each
    std::vector<PF_Pixel> fPixels8;
    std::vector<PF_Pixel16> fPixels16;
    PF_LayerDef fWorld8 = {};
    PF_LayerDef fWorld16 = {};
};

} // namespace zkthost
