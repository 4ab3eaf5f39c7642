/*
 * Computes rectangle overlaps and reads the cursor position, keeping no state between calls.
 */
#include "ScreenGeometry.h"

#include "zktport/Cursors.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

bool SectRect(const Rect* a, const Rect* b, Rect* out) {
    // Built in a local first, because out may be a or b.
    const Rect r{std::max(a->top, b->top), std::max(a->left, b->left),
                 std::min(a->bottom, b->bottom), std::min(a->right, b->right)};
    *out = r;
    return r.left < r.right && r.top < r.bottom;
}

void GetMousePoint(ShortPoint* out) {
    POINT p{0, 0};
    GetCursorPos(&p);
    out->v = static_cast<SInt16>(p.y);
    out->h = static_cast<SInt16>(p.x);
}

ZKT_END_NAMESPACE
