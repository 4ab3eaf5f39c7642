// The preset rows: the banner row of every effect (control 1) and the
// headers of the pixel-chooser and gradient groups, each with load, save,
// help and web buttons and, in a call aimed at the row, the preset menu;
// and the partial-preset row, whose buttons load and save a block of
// controls.
#pragma once

#include "ECWPaneControl.h"
#include "ZktConfig.h"
#include "shell/FilterShell.h"

#include <string>

ZKT_BEGIN_NAMESPACE

class CDirectoryListMenuHandler;

class BaseAEPresetHeaderControl : public ECWPaneControl {
public:
    // Widget places and pictures shared by the preset rows.
    static constexpr UInt16 kPopupID = 4;
    static constexpr UInt16 kWebLinkID = 25;
    static constexpr ShortPoint kLoadAt{18, 5};
    static constexpr ShortPoint kSaveAt{18, 25};
    static constexpr ShortPoint kHelpAt{3, 176};
    static constexpr ShortPoint kLinkAt{3, 213};
    static constexpr ShortPoint kPopupAt{18, 45};
    static constexpr SInt16 kLoadPicture = 6111;
    static constexpr SInt16 kLoadPressedPicture = 6114;
    static constexpr SInt16 kSavePicture = 6112;
    static constexpr SInt16 kSavePressedPicture = 6115;
    static constexpr SInt16 kPopupPicture = 6117;
    static constexpr SInt16 kHelpPicture = 6118;
    static constexpr SInt16 kHelpPressedPicture = 6119;
    static constexpr SInt16 kLinkPicture = 6120;
    static constexpr SInt16 kLinkPressedPicture = 6121;

    BaseAEPresetHeaderControl(SInt32 index, const char* name, SInt16 pictureID,
                              SInt32 linkedControl, PixSepStateFlag state);
    ~BaseAEPresetHeaderControl() override;

    void InitializeSelf() override;
    // The definition's name as a length-prefixed string of 256 bytes.
    virtual void GetPStringName(unsigned char* out);
    // At most 31 bytes fit, cut where no UTF-8 sequence splits; not
    // translated.
    virtual void SetPStringName(const unsigned char* name);

    bool IsBuilt() const { return fBuilt; }
    CDirectoryListMenuHandler* GetMenuHandler() const { return fMenuHandler; }

protected:
    // The buttons of the table, link first; then, when the event of this
    // call is aimed at the row, the preset menu and the popup.
    void BuildHeaderRow(UInt16 loadID, UInt16 saveID, UInt16 helpID, AEPresetType type);
    // The menu of the ".zkp" files of the subfolder below the library
    // folder's preset tree, which is made when missing.
    void MakeMenuHandler(const std::string& subfolder);
    virtual void CreatePopupMenuHandler() = 0;

    bool fBuilt = false;
    CDirectoryListMenuHandler* fMenuHandler = nullptr;
};

class AEPresetHeaderControl : public BaseAEPresetHeaderControl {
public:
    AEPresetHeaderControl(SInt32 index, const char* name, SInt16 pictureID, SInt32 linkedControl,
                          PixSepStateFlag state);
    void InitializeSelf() override;

private:
    void CreatePopupMenuHandler() override;
};

class AEPixelChooserPresetControl : public BaseAEPresetHeaderControl {
public:
    static constexpr const char* kSubfolder = "ZKT Pixel Chooser";

    AEPixelChooserPresetControl(SInt32 index, const char* name, SInt16 pictureID,
                                PixSepStateFlag state);
    void InitializeSelf() override;

private:
    void CreatePopupMenuHandler() override;
};

class AEGradientPresetControl : public BaseAEPresetHeaderControl {
public:
    static constexpr const char* kSubfolder = "ZKT Gradient";

    AEGradientPresetControl(SInt32 index, const char* name, SInt16 pictureID,
                            PixSepStateFlag state);
    void InitializeSelf() override;

private:
    void CreatePopupMenuHandler() override;
};

class AEPartialPresetControl : public ECWPaneControl {
public:
    // The buttons report base + 5 (load) and base + 15 (save).
    static constexpr UInt16 kLoadOffset = 5;
    static constexpr UInt16 kSaveOffset = 15;
    static constexpr UInt16 kHelpID = 28;

    AEPartialPresetControl(SInt32 index, const char* name, SInt16 pictureID, PixSepStateFlag state,
                           UInt16 commandBase);
    void InitializeSelf() override;

    UInt16 GetCommandBase() const { return fCommandBase; }
    bool IsBuilt() const { return fBuilt; }

private:
    bool fBuilt = false;
    UInt16 fCommandBase;
};

ZKT_END_NAMESPACE
