// The parts of Boost that read pixel choosers, which live above the image
// layer.
#include "image/Boost.h"

#include "render/chooser/PixelChooser.h"

ZKT_BEGIN_NAMESPACE

Boost::Boost(Host* host, const BoostDataBlock& data, PixelChooser** choosers, long count)
    : HostDependent(host), fData(data), fMixBackAlpha(true) {
    // A null list or null entries are accepted, and entries past kMaxPixelChoosers are dropped.
    // The pointers are stored as given, so the choosers must outlive this object.
    for (long i = 0; choosers && i < count && fNumPixelChoosers < kMaxPixelChoosers; ++i) {
        PixelChooser* c = choosers[i];
        if (!c)
            continue;
        fPixelChooserList[fNumPixelChoosers++] = c;
        if (!c->GetChooseAll())
            fHasActivePixelChoosers = true;
        if (c->GetChooseNone())
            fHasPixelChooserNone = true;
    }
}

// Hands the same out line to each chooser in list order, together with f5050MixLine.
void Boost::MixPixelChoosersLine(EnginePixel* out, long row) {
    for (long i = 0; i < fNumPixelChoosers; ++i)
        fPixelChooserList[i]->MixLine(f5050MixLine.get(), out, row);
}

ZKT_END_NAMESPACE
