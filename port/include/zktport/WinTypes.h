// Opaque system handle types of the Win32-style services in libzktport.
// Each kind is its own incomplete struct so that handles of different kinds
// do not convert into one another.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZktGlobalBlock* HGLOBAL;
typedef struct ZktMenu* HMENU;
typedef struct ZktCursor* HCURSOR;
typedef struct ZktWindow* HWND;

// Screen or window position, horizontal first.
typedef struct tagPOINT {
    int32_t x;
    int32_t y;
} POINT;

#ifdef __cplusplus
}
#endif
