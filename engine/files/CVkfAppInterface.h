// The host-application interface the 3D render system asks for user
// options, the channel order and error display. Both engine builds carry
// it, since the user options implement it in each; the operations keep
// their slot order.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The order of the colour channels handed to the 3D render system: 2 is
// blue, green, red, alpha bytes; any other value the Pix32 order.
enum eChannelOrder : UInt8 { kChannelOrderPix32 = 1, kChannelOrderBGRA = 2 };

class CVkfAppInterface {
public:
    virtual ShortRect GetDestFrameBox() = 0;
    virtual bool GetFlipGLOffScreen() = 0;
    virtual eChannelOrder GetChannelOrder() = 0;
    virtual UInt32 GetUserPrefsOption(UInt32 key) = 0;
    virtual Pix32 GetUserPrefsParamPix32(UInt32 key) = 0;
    virtual void SetUserPrefsOption(UInt32 key, UInt32 value) = 0;
    virtual bool CriticalHostRS3dEngine() = 0;
    virtual void SetOGLRenderState(UInt32 state) = 0;
    virtual UInt32 GetOGLRenderState() = 0;
    virtual bool WeAreAPlugin() = 0;
    virtual void ShowErrorMessage(char* text) = 0;
    virtual void* GetVkfRenderTree() = 0;

protected:
    // Not deleted through the interface; no slot of its own.
    ~CVkfAppInterface() = default;
};

ZKT_END_NAMESPACE
