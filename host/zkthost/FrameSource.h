// The frames a render reads: a PNG file (one for every time) or a sequence.
#pragma once

#include "FramePatterns.h"
#include "PngImage.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace zkthost {

// Frames of a PNG file (one for every time) or of a sequence, read once
// while they are in use. A sequence's frames can be read ahead on threads
// of their own while the effect renders. A frame that cannot be had keeps
// its reason until the render that asked for it says it.
class FrameSource {
public:
    explicit FrameSource(std::string pattern, std::string sizeOwner = "the clip's frames")
        : fPattern(std::move(pattern)), fSizeOwner(std::move(sizeOwner)) {}
    // Null when the frame cannot be had: Problem(frame) then says why.
    PngFrame* Load(int32_t frame) {
        const int32_t key = Key(frame);
        fUsed.insert(key);
        auto it = fImages.find(key);
        if (it != fImages.end())
            return it->second.image.get();
        auto ahead = fAhead.find(key);
        Read read = ahead != fAhead.end() ? ahead->second.get() : ReadFrame(frame, false);
        if (ahead != fAhead.end())
            fAhead.erase(ahead);
        return fImages.emplace(key, std::move(read)).first->second.image.get();
    }
    // Why the frame loaded gave no image: "no file ..." (Missing), the
    // reader's reason, or a size other than the frames'; empty otherwise.
    const std::string& Problem(int32_t frame) const {
        static const std::string none;
        auto it = fImages.find(Key(frame));
        return it == fImages.end() ? none : it->second.problem;
    }
    bool Missing(int32_t frame) const {
        auto it = fImages.find(Key(frame));
        return it != fImages.end() && it->second.missing;
    }
    // Every frame has this size; a file of another size gives no image.
    void SetSize(int32_t width, int32_t height) {
        fWidth = width;
        fHeight = height;
        for (auto& [key, read] : fImages)
            if (read.image && !FitsSize(*read.image, FramePath(fPattern, key), read.problem))
                read.image.reset();
    }
    // Starts reading the frames a sequence has not read yet, made ready at
    // the depth asked.
    void ReadAhead(const std::set<int32_t>& frames, bool deep) {
        if (!IsSequence(fPattern))
            return;
        for (int32_t frame : frames)
            if (!fImages.count(frame) && !fAhead.count(frame))
                fAhead.emplace(frame, std::async(std::launch::async, [this, frame, deep] {
                                   return ReadFrame(frame, deep);
                               }));
    }
    // The frames loaded since the last call; a sequence lets the others go
    // (read again when asked for), so that it keeps only what the effect
    // is using.
    std::set<int32_t> Release() {
        for (auto it = fImages.begin(); IsSequence(fPattern) && it != fImages.end();)
            it = it->second.image && !fUsed.count(it->first) ? fImages.erase(it) : std::next(it);
        return std::exchange(fUsed, {});
    }

private:
    struct Read {
        std::unique_ptr<PngFrame> image;
        std::string problem;
        bool missing = false;
    };
    int32_t Key(int32_t frame) const { return IsSequence(fPattern) ? frame : 0; }
    bool FitsSize(const PngFrame& image, const std::string& path, std::string& problem) const {
        if (fWidth <= 0 || (image.Width() == fWidth && image.Height() == fHeight))
            return true;
        problem = path + " is " + std::to_string(image.Width()) + "x" +
                  std::to_string(image.Height()) + ", " + fSizeOwner + " are " +
                  std::to_string(fWidth) + "x" + std::to_string(fHeight);
        return false;
    }
    // Touches nothing of the source but its pattern and size: it runs on
    // other threads, started after the size is set.
    Read ReadFrame(int32_t frame, bool deep) const {
        Read read;
        std::error_code ec;
        const std::string path = FramePath(fPattern, frame);
        if (IsSequence(fPattern) && !std::filesystem::exists(path, ec)) {
            read.problem = "no file " + path;
            read.missing = true;
            return read;
        }
        read.image = std::make_unique<PngFrame>();
        if (!read.image->Read(path, read.problem) || !FitsSize(*read.image, path, read.problem))
            read.image.reset();
        else if (IsSequence(fPattern))
            read.image->World(deep);
        return read;
    }

    std::string fPattern;
    std::string fSizeOwner;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::map<int32_t, Read> fImages;
    std::map<int32_t, std::future<Read>> fAhead;
    std::set<int32_t> fUsed;
};

} // namespace zkthost
