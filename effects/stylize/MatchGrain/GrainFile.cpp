/*
 * Turns grain presets into bytes and back, and works out the folder and file name they are kept
 * under. A body is three words followed by the amplitudes of three records, so the reader and the
 * writer must keep the same order. The reader checks the length first and the content after it,
 * and hands back a refusal as text that the caller can show.
 */
#include "GrainPresets.h"

#include "presets/CBasePresetSelector.h"

#include <algorithm>
#include <cstring>

ZKT_BEGIN_NAMESPACE

void GrainPString(const std::string& text, unsigned char* out) {
    // The length must fit in one byte, so 300 characters are cut to 255; out needs room for 256
    // bytes and gets no closing zero.
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

std::string AEGrainPresetBase::FolderBelow(const std::string& base, const char* rootName,
                                           const char* subfolder) {
    std::string path = base;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + rootName + subfolder + "/";
}

void AEGrainPresetBase::ProposedName(const unsigned char* stored, unsigned char* out) {
    std::string name(reinterpret_cast<const char*>(stored + 1), stored[0]);
    // Both separators count: "looks/film.zgs" proposes "film.zgs", and a name that ends in a
    // separator becomes empty and takes the fallback.
    const size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        name = "Current.zgs";
    GrainPString(name, out);
}

bool ReadGrainFile(Stream& in, GrainRecord* records, std::string* why) {
    // A grain file is its data and zeros up to one block: a longer one was
    // changed after it was written, and its data moved.
    const int64_t past = in.BytesLeft() - kGrainFileSize;
    if (past > 0) {
        if (why)
            *why = WhyBytesPast(past, "the " + std::to_string(kGrainFileSize) +
                                          " bytes of a grain preset");
        return false;
    }
    std::string reason = "it holds no grain preset";
    uint32_t type = 0;
    int32_t version = 0, second = 0;
    in >> type >> version >> second;
    // The order matters: records are touched only once type and version match. The last error
    // check catches a body that ends early, for which ReadMeasuredRecords still answers true.
    const bool read = in.GetError() == 0 && type == kGrainFileType && version == 1 &&
                      ReadMeasuredRecords(in, records, reason) && in.GetError() == 0;
    if (!read && why)
        *why = reason;
    return read;
}

void WriteGrainFile(Stream& out, const GrainRecord* records) {
    out << uint32_t(kGrainFileType) << int32_t(1) << int32_t(1);
    for (int c = 0; c < 3; ++c)
        records[c].Write(out);
}

ZKT_END_NAMESPACE
