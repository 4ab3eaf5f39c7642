/*
 * Lends a device context to drawing code and puts its GDI state back afterwards. The outermost
 * begin call records colours, pen, brush and font and sets the text defaults; the matching end
 * call selects the recorded objects again before the context is let go. Bitmap drawing does the
 * same on a memory context of its own and also switches the current port. Begin and end calls must
 * pair up, because the destructor checks the nesting count and the context.
 */
#include "XPort.h"

#include "foundation/LException.h"

#include <exception>

ZKT_BEGIN_NAMESPACE

namespace {

// Borrowed pointer, shared by the whole process rather than kept per thread; nothing here deletes
// the port it names.
XPort* gCurrentPort = nullptr;

const SInt32 kNilP = ZKT_FOURCC('n', 'i', 'l', 'P');
const SInt32 kAssert = ZKT_FOURCC('a', 's', 'r', 't');

} // namespace

XPort::XPort() {
    fClipRegion = NewRgn();
}

XPort::~XPort() noexcept(false) {
    // Throwing while another exception unwinds would end the process.
    const bool unwinding = std::uncaught_exceptions() > 0;
    if (fNesting != 0 && !unwinding)
        throw LException(kAssert);
    if (fClipRegion) {
        DisposeRgn(fClipRegion);
        fClipRegion = nullptr;
    }
    if (fCurrentDC && !unwinding)
        throw LException(kAssert);
    if (fOwnedObject)
        DeleteObject(fOwnedObject);
}

void XPort::BeginDraw(HDC dc) {
    if (++fNesting == 1) {
        fCurrentDC = dc;
        SaveDCState();
    }
}

// After two BeginDraw calls the count is 2: the first EndDraw only lowers it to 1, the second
// reaches 0 and restores.
void XPort::EndDraw() {
    if (--fNesting == 0) {
        RestoreDCState();
        fCurrentDC = fBaseDC;
    }
}

void XPort::BeginBitmapDraw(HBITMAP bitmap) {
    ++fNesting;
    fCurrentDC = CreateCompatibleDC(nullptr);
    if (!fCurrentDC)
        throw LException(kNilP);
    SaveDCState();
    // SaveDCState leaves the bitmap slot alone, so the context's original bitmap is kept here.
    // Selecting it again later frees the caller's bitmap from the context before DeleteDC.
    fSaved[kSlotBitmap] = SelectObject(fCurrentDC, bitmap);
    fPreviousPort = gCurrentPort;
    SetPort(this);
}

void XPort::EndBitmapDraw() {
    // GDI batches its calls; flushing completes the pixels before the caller reads the bitmap's
    // memory directly.
    GdiFlush();
    --fNesting;
    RestoreDCState();
    if (!fCurrentDC)
        throw LException(kAssert);
    DeleteDC(fCurrentDC);
    fCurrentDC = fBaseDC;
    SetPort(fPreviousPort);
    fPreviousPort = nullptr;
}

void XPort::SaveDCState() {
    if (!fCurrentDC)
        throw LException(kNilP);
    fSavedTextColor = GetTextColor(fCurrentDC);
    fSavedBkColor = GetBkColor(fCurrentDC);
    fSaved[kSlotPen] = GetCurrentObject(fCurrentDC, OBJ_PEN);
    GetObjectA(fSaved[kSlotPen], sizeof fLogPen, &fLogPen);
    fPenStyle = fLogPen.lopnStyle;
    fSaved[kSlotFont] = GetCurrentObject(fCurrentDC, OBJ_FONT);
    fSaved[kSlotBrush] = GetCurrentObject(fCurrentDC, OBJ_BRUSH);
    GetObjectA(fSaved[kSlotBrush], sizeof fLogBrush, &fLogBrush);
    // Text is placed by its baseline and starts at the context's current position, which each text
    // call advances.
    SetTextAlign(fCurrentDC, TA_BASELINE | TA_UPDATECP);
    fPenV = 0;
    fPenH = 0;
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    // The previous font is already in its slot, so this must stay after the GetCurrentObject
    // calls.
    SelectObject(fCurrentDC, font);
    GetObjectA(font, sizeof fLogFont, &fLogFont);
}

void XPort::RestoreDCState() {
    SetTextColor(fCurrentDC, fSavedTextColor);
    SetBkColor(fCurrentDC, fSavedBkColor);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // The old object goes back first, since a GDI object should not be deleted while selected.
        // Null slots are skipped, so a plain BeginDraw leaves the bitmap alone.
        if (fSaved[slot]) {
            SelectObject(fCurrentDC, fSaved[slot]);
            fSaved[slot] = nullptr;
        }
        if (fCreated[slot]) {
            DeleteObject(fCreated[slot]);
            fCreated[slot] = nullptr;
        }
    }
    if (fExtraObject) {
        DeleteObject(fExtraObject);
        fExtraObject = nullptr;
    }
}

void XPort::EraseRect(const Rect* r) {
    if (!r)
        return;
    RECT box{r->left, r->top, r->right, r->bottom};
    HBRUSH brush = CreateSolidBrush(GetBkColor(fCurrentDC));
    // FillRect leaves out the right and bottom edges: left 0, top 0, right 10, bottom 5 fills 10
    // by 5 units.
    FillRect(fCurrentDC, &box, brush);
    DeleteObject(brush);
}

void SetPort(XPort* port) {
    gCurrentPort = port;
}

XPort* GetPort(XPort** out) {
    if (out)
        *out = gCurrentPort;
    return gCurrentPort;
}

void EraseRect(const Rect* r) {
    if (!gCurrentPort)
        throw LException(kNilP);
    gCurrentPort->EraseRect(r);
}

HRGN NewRgn() {
    return CreateRectRgn(0, 0, 0, 0);
}

void DisposeRgn(HRGN region) {
    if (!region)
        throw LException(kNilP);
    DeleteObject(region);
}

ZKT_END_NAMESPACE
