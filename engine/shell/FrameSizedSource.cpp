#include "FrameSizedSource.h"

#include "FilterShell.h"

#include <string>

ZKT_BEGIN_NAMESPACE

PixWorld* SourceAtFrameSize(FilterShell& shell, const PixWorld& source, const PixWorld& frame,
                            std::unique_ptr<ShellLayer>& layer) {
    layer = std::make_unique<ShellLayer>(&shell, 0, SInt16(frame.Height()), SInt16(frame.Width()));
    PixWorld& sized = layer->GetPixWorld();
    if (layer->IsInitialized() && sized.Valid() && sized.Width() == frame.Width() &&
        sized.Height() == frame.Height())
        return &sized;
    layer.reset();
    // Without the effect's name: an 8-bit twin rendering for its host-facing
    // build has none.
    const std::string text = "the input came at " + SizeText(source.Width(), source.Height()) +
                             " and the host would not give it at the frame's size, " +
                             SizeText(frame.Width(), frame.Height());
    shell.ErrorMessage(text.c_str(), kFrameSizeRefused);
    shell.SetErrorStatus(kFrameSizeRefused);
    return nullptr;
}

ZKT_END_NAMESPACE
