/*
 * Fills the preset rows with their buttons and, for the header rows, a menu of the preset files in
 * a folder. Each header row's InitializeSelf passes its own command IDs and preset type to
 * BuildHeaderRow, which places the buttons. When the current event is aimed at the row, it also
 * calls back into CreatePopupMenuHandler, where the row names its subfolder and MakeMenuHandler
 * lists it. The partial-preset row has no menu and derives its load and save IDs from a command
 * base.
 */
#include "AEPresetHeaderControl.h"

#include "files/FileDescriptor.h"
#include "platform/StringUtilities.h"
#include "presets/CBasePresetSelector.h"
#include "presets/CDirectoryListMenuHandler.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr const char* kPresetExtension = ".zkp";
constexpr UInt32 kZkpFileType = ZKT_FOURCC('Z', 's', 'K', 'T');

} // namespace

// ---- BaseAEPresetHeaderControl ----

BaseAEPresetHeaderControl::BaseAEPresetHeaderControl(SInt32 index, const char* name,
                                                     SInt16 pictureID, SInt32 linkedControl,
                                                     PixSepStateFlag state)
    : ECWPaneControl(index, name, pictureID, linkedControl, state) {
    // The row stands for no value that changes over time, so the host is told not to offer
    // keyframes for it.
    AddParamFlag(PF_ParamFlag_CANNOT_TIME_VARY);
}

BaseAEPresetHeaderControl::~BaseAEPresetHeaderControl() {
    // The popup holds the handler's menu, so the handler goes before the
    // widgets do; nothing draws in between.
    delete fMenuHandler;
    fMenuHandler = nullptr;
}

// This plain form gives the row its web link alone; the three header rows below override it and go
// through BuildHeaderRow instead.
void BaseAEPresetHeaderControl::InitializeSelf() {
    if (!fBuilt)
        AddButton(kWebLinkID, GetFilterContext(), kLinkAt, kLinkPicture, kLinkPressedPicture);
}

void BaseAEPresetHeaderControl::GetPStringName(unsigned char* out) {
    C2PString(fDef.name, out);
}

void BaseAEPresetHeaderControl::SetPStringName(const unsigned char* name) {
    // One byte is kept back for the terminating zero that C readers of the definition's name rely
    // on.
    constexpr size_t kMax = sizeof fDef.name - 1;
    // Byte 0 of the name is its length and the text starts at byte 1. A null name counts as length
    // 0 and clears the stored name.
    const size_t length = name ? Utf8CutLength(name + 1, name[0], kMax) : 0;
    // Clearing the whole field first supplies the terminator and removes the tail of a longer
    // earlier name.
    std::memset(fDef.name, 0, sizeof fDef.name);
    if (length)
        std::memcpy(fDef.name, name + 1, length);
}

// The shell may be null: the buttons are then added with a null shell and the menu step is
// skipped. The IDs are what the buttons report, so they must match the commands the shell handles
// for this kind of preset.
void BaseAEPresetHeaderControl::BuildHeaderRow(UInt16 loadID, UInt16 saveID, UInt16 helpID,
                                               AEPresetType type) {
    FilterShell* shell = GetFilterContext();
    if (!fBuilt) {
        AddButton(kWebLinkID, shell, kLinkAt, kLinkPicture, kLinkPressedPicture);
        AddButton(static_cast<SInt16>(loadID), shell, kLoadAt, kLoadPicture, kLoadPressedPicture);
        AddButton(static_cast<SInt16>(saveID), shell, kSaveAt, kSavePicture, kSavePressedPicture);
        AddButton(static_cast<SInt16>(helpID), shell, kHelpAt, kHelpPicture, kHelpPressedPicture);
    }
    // The folder is read only for the row the event is aimed at.
    if (shell && shell->GetCommand() == PF_Cmd_EVENT && shell->ControlWasHit(GetParamIndex())) {
        // The handler has to exist before the popup is added, because the popup takes its menu
        // from it.
        CreatePopupMenuHandler();
        AddPopup(kPopupID, shell, kPopupAt, fMenuHandler ? fMenuHandler->GetMenuBar() : nullptr,
                 false, 0, kPopupPicture, kPopupPicture, type);
        fBuilt = true;
    }
}

// Makes the handler once per row; later calls return at once, even if they pass another subfolder.
// The path is the library folder, the preset root, the subfolder and a closing slash, in that
// order.
void BaseAEPresetHeaderControl::MakeMenuHandler(const std::string& subfolder) {
    if (fMenuHandler)
        return;
    std::string folder;
    FileDescriptor::GetLibraryPath(folder);
    // The empty test comes first because back() on an empty string is undefined.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += CBasePresetSelector::kRootFolderName;
    // No slash is put between the root folder's name and the subfolder; the two are joined as they
    // stand.
    folder += subfolder;
    folder += '/';
    std::string located;
    CBasePresetSelector::LocatePresetFolder(located, folder);
    // A folder too long to hold lists nothing (and was told).
    fMenuHandler = new CDirectoryListMenuHandler(
        located.empty() ? new FileDescriptor() : new FileDescriptor(located.c_str()),
        kPresetExtension, kZkpFileType, 0);
    // The listing is set up here, before BuildHeaderRow asks the handler for its menu bar.
    fMenuHandler->Initialize();
}

// ---- The three header rows ----

AEPresetHeaderControl::AEPresetHeaderControl(SInt32 index, const char* name, SInt16 pictureID,
                                             SInt32 linkedControl, PixSepStateFlag state)
    : BaseAEPresetHeaderControl(index, name, pictureID, linkedControl, state) {}

void AEPresetHeaderControl::InitializeSelf() {
    BuildHeaderRow(FilterShell::kPresetLoad, FilterShell::kPresetSave, FilterShell::kOpenManual,
                   kEffectPresetType);
}

void AEPresetHeaderControl::CreatePopupMenuHandler() {
    FilterShell* shell = GetFilterContext();
    const char* subfolder = shell ? shell->GetPresetSubdirName() : nullptr;
    // An effect without a subfolder name, or a row without a shell, falls back to an empty one, so
    // the list is that of the preset root itself.
    MakeMenuHandler(subfolder ? subfolder : "");
}

// The 0 passed on as linked control means that a change in this row marks no other parameter as
// changed.
AEPixelChooserPresetControl::AEPixelChooserPresetControl(SInt32 index, const char* name,
                                                         SInt16 pictureID, PixSepStateFlag state)
    : BaseAEPresetHeaderControl(index, name, pictureID, 0, state) {}

void AEPixelChooserPresetControl::InitializeSelf() {
    BuildHeaderRow(FilterShell::kPixelChooserLoad, FilterShell::kPixelChooserSave,
                   FilterShell::kOpenPixelChooserManual, kPixelChooserPresetType);
}

void AEPixelChooserPresetControl::CreatePopupMenuHandler() {
    MakeMenuHandler(kSubfolder);
}

// As with the pixel chooser's row, no control is linked.
AEGradientPresetControl::AEGradientPresetControl(SInt32 index, const char* name, SInt16 pictureID,
                                                 PixSepStateFlag state)
    : BaseAEPresetHeaderControl(index, name, pictureID, 0, state) {}

void AEGradientPresetControl::InitializeSelf() {
    BuildHeaderRow(FilterShell::kGradientLoad, FilterShell::kGradientSave,
                   FilterShell::kOpenGradientManual, kGradientPresetType);
}

void AEGradientPresetControl::CreatePopupMenuHandler() {
    MakeMenuHandler(kSubfolder);
}

// ---- AEPartialPresetControl ----

AEPartialPresetControl::AEPartialPresetControl(SInt32 index, const char* name, SInt16 pictureID,
                                               PixSepStateFlag state, UInt16 commandBase)
    : ECWPaneControl(index, name, pictureID, 0, state), fCommandBase(commandBase) {}

// The row is complete after one pass, as it has no menu that waits for an event. The fBuilt test
// keeps a second call from adding the buttons twice.
void AEPartialPresetControl::InitializeSelf() {
    if (fBuilt)
        return;
    FilterShell* shell = GetFilterContext();
    using Header = BaseAEPresetHeaderControl;
    // With a command base of 100, load reports 105 and save, below, reports 115. Bases of
    // different rows must lie far enough apart that these sums don't meet.
    AddButton(static_cast<SInt16>(fCommandBase + kLoadOffset), shell, Header::kLoadAt,
              Header::kLoadPicture, Header::kLoadPressedPicture);
    AddButton(static_cast<SInt16>(fCommandBase + kSaveOffset), shell, Header::kSaveAt,
              Header::kSavePicture, Header::kSavePressedPicture);
    AddButton(kHelpID, shell, Header::kHelpAt, Header::kHelpPicture, Header::kHelpPressedPicture);
    AddButton(Header::kWebLinkID, shell, Header::kLinkAt, Header::kLinkPicture,
              Header::kLinkPressedPicture);
    fBuilt = true;
}

ZKT_END_NAMESPACE
