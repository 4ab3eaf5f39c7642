// Bitmap pictures from the resource instance: loading and deleting with a
// live count, an optional process-wide cache, bounds and drawing into the
// current port.
#pragma once

#include "ZktConfig.h"
#include "zktport/DeviceContext.h"
#include "zktport/MacTypes.h"

#include <map>

ZKT_BEGIN_NAMESPACE

// Bitmap id of the resource instance; a loaded bitmap raises the live count.
HBITMAP GetPicture(SInt16 id);

// Lowers the live count and deletes the bitmap; throws 'asrt' (leaving the
// count as it was) when more bitmaps would be killed than were loaded.
void KillPicture(HBITMAP picture);

// Bitmaps loaded by GetPicture and not yet killed.
SInt32 LivePictureCount();

// -50 for no bitmap; else out = (0, 0, height, width) and the result is
// the system error of reading the bitmap's description (0 normally).
SInt32 GetPictureBounds(HBITMAP picture, Rect* out);

// The whole bitmap scaled into dst of the current port; 'nilP' without one.
void DrawPicture(HBITMAP picture, const Rect* dst);

class StResPicture {
public:
    explicit StResPicture(SInt16 id);
    ~StResPicture();
    // A copy shares the bitmap and the owns flag, as the original does.
    StResPicture(const StResPicture&) = default;
    StResPicture& operator=(const StResPicture&) = default;

    operator HBITMAP() const { return fPicture; }
    bool operator!() const { return fPicture == nullptr; }
    bool OwnsPicture() const { return fOwns; }

    static void InitCache();
    // Kills every cached bitmap and removes the cache.
    static void DisposeCache();

    static std::map<UInt16, HBITMAP>* sPictureMap;

private:
    HBITMAP fPicture = nullptr;
    bool fOwns = false;
};

ZKT_END_NAMESPACE
