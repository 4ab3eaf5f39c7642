// The drawing port: a device context whose GDI state is saved when a
// drawing begins and restored when it ends, with one process-wide current
// port in the manner of the Mac Toolbox.
#pragma once

#include "ZktConfig.h"
#include "zktport/DeviceContext.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class XPort {
public:
    XPort();
    // Throws 'asrt' while a drawing is still begun or a device context is
    // still set (unless an exception is already passing, when it cleans up
    // quietly instead of ending the process).
    virtual ~XPort() noexcept(false);
    XPort(const XPort&) = delete;
    XPort& operator=(const XPort&) = delete;

    // Nests; only the first level takes dc and saves its state.
    void BeginDraw(HDC dc);
    // The last level restores the state and goes back to the base context.
    void EndDraw();

    // Draws into bitmap through a new memory context; the port becomes the
    // current one until EndBitmapDraw.
    void BeginBitmapDraw(HBITMAP bitmap);
    void EndBitmapDraw();

    void SaveDCState();
    void RestoreDCState();

    // Fills r with a solid brush of the context's background colour.
    void EraseRect(const Rect* r);

    HDC GetDC() const { return fCurrentDC; }
    SInt32 GetNesting() const { return fNesting; }
    const LOGFONTA& GetLogFont() const { return fLogFont; }
    const LOGPEN& GetLogPen() const { return fLogPen; }
    const LOGBRUSH& GetLogBrush() const { return fLogBrush; }

private:
    enum { kSlotBitmap, kSlotPen, kSlotBrush, kSlotFont, kSlotSpare, kSlotCount };

    HDC fBaseDC = nullptr;
    HDC fCurrentDC = nullptr;
    SInt32 fNesting = 0;
    COLORREF fSavedTextColor = 0;
    COLORREF fSavedBkColor = 0;
    LOGPEN fLogPen{};
    UINT fPenStyle = 0;
    LOGBRUSH fLogBrush{};
    LOGFONTA fLogFont{};
    SInt16 fPenV = 0;
    SInt16 fPenH = 0;
    XPort* fPreviousPort = nullptr;
    HGDIOBJ fSaved[kSlotCount] = {};
    HGDIOBJ fCreated[kSlotCount] = {};
    HGDIOBJ fExtraObject = nullptr;
    HRGN fClipRegion = nullptr;
    HGDIOBJ fOwnedObject = nullptr;
};

// The current port; null until set.
void SetPort(XPort* port);
XPort* GetPort(XPort** out);

// Erases r in the current port; 'nilP' without one.
void EraseRect(const Rect* r);

// An empty rectangular region; DisposeRgn throws 'nilP' for null.
HRGN NewRgn();
void DisposeRgn(HRGN region);

ZKT_END_NAMESPACE
