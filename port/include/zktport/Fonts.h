// Font data and outlines of the font selected into a device context, in the
// manner of the Win32 GDI calls, read with FreeType.
//
// A font object (CreateFontIndirectA) finds its file by face name through
// a small table: the DejaVu faces (also under "Arial", "Helvetica",
// "Times New Roman", "Times", "Courier New", "Courier"; "Arial Black" is
// DejaVu Sans Bold) and the URW faces "Nimbus Sans", "Nimbus Roman" and
// "Nimbus Mono PS" (OpenType files with CFF outlines); any other name is
// DejaVu Sans. Face names match without regard to ASCII case. Bold
// (lfWeight >= 600) and italic pick the face's file of that style; a face
// without such a file uses its upright file of the same weight, then its
// regular one. A font is bound to its file at its first use and reads it
// until it is deleted.
//
// 'cmap' is presented with a Macintosh Roman (platform 1, encoding 0)
// format-0 subtable first, made from the font's Unicode map; characters
// whose glyph number exceeds 255 map to glyph 0. The font's own
// subtables follow it unchanged.
#pragma once

#include "zktport/DeviceContext.h"

#ifdef __cplusplus
extern "C" {
#endif

// Maps a face (any case) in one style (bit 1 bold, bit 2 italic) to a font
// file, ahead of the table (a style the mapping lacks falls back within it
// as above, then to the table); a null path forgets every file of the face.
// FALSE for a null or empty face, a face of LF_FACESIZE bytes or more, or
// a style beyond 3.
BOOL zkt_map_font_face(const char* face, int style, const char* path);

// 16.16 fixed point: the fraction, then the signed integer part.
typedef struct tagFIXED {
    WORD fract;
    int16_t value;
} FIXED;

typedef struct tagPOINTFX {
    FIXED x;
    FIXED y;
} POINTFX;

// Outline transform: x' = eM11 x + eM21 y, y' = eM12 x + eM22 y.
typedef struct tagMAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
} MAT2;

typedef struct tagGLYPHMETRICS {
    UINT gmBlackBoxX; // the outline's box, whole pixels (at least 1 x 1)
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin; // the box's top-left from the pen, y up
    int16_t gmCellIncX;    // the advance, whole pixels
    int16_t gmCellIncY;
} GLYPHMETRICS;

enum { GGO_METRICS = 0, GGO_NATIVE = 2, GGO_UNHINTED = 0x100 };

// GGO_NATIVE answers the outline as polygons, each a header and the curve
// records that follow it up to cb bytes; a polygon is closed implicitly
// (from its last point to pfxStart). Coordinates are pixels, y up from the
// baseline. A curve record is wType, cpfx and cpfx points: TT_PRIM_LINE
// lines to each point; TT_PRIM_QSPLINE a quadratic B-spline whose last
// point is on the curve and the others control points (on-curve points
// implied halfway between two of them); TT_PRIM_CSPLINE cubic segments of
// three points each (two control points and the end).
enum { TT_POLYGON_TYPE = 24 };
enum { TT_PRIM_LINE = 1, TT_PRIM_QSPLINE = 2, TT_PRIM_CSPLINE = 3 };

typedef struct tagTTPOLYGONHEADER {
    DWORD cb; // the polygon's bytes, this header included
    DWORD dwType;
    POINTFX pfxStart;
} TTPOLYGONHEADER;

typedef struct tagTTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1]; // cpfx points
} TTPOLYCURVE;

// The font's outline metrics at its size (pixels).
typedef struct tagOUTLINETEXTMETRICW {
    UINT otmSize;     // of this record
    UINT otmEMSquare; // font units per em
    int otmAscent;    // typographic ascent, above the baseline
    int otmDescent;   // typographic descent, negative below the baseline
    UINT otmLineGap;
    RECT otmrcFontBox; // every glyph's box, y up
    int otmMacAscent;  // the horizontal header's ascent and descent
    int otmMacDescent;
    UINT otmMacLineGap;
} OUTLINETEXTMETRICW;

// Bytes of the font table tag (its first character in the low byte) from
// offset; with a null buffer or length 0 the bytes the table holds from
// offset. Answers the bytes copied, or GDI_ERROR when the font has no such
// table (a font file that is not an sfnt has none), offset lies past its
// end, or the context is not valid. Tag 0 (the whole file) is refused.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD length);

// The metrics (GGO_METRICS) or the outline (GGO_NATIVE) of a character
// (UTF-16 code unit; one the font lacks is its missing-character glyph),
// transformed by matrix. GGO_UNHINTED leaves the outline unhinted. With
// GGO_NATIVE and a size of 0 or a null buffer the bytes needed; otherwise
// the bytes written, GDI_ERROR when the buffer is too small. GGO_METRICS
// answers a nonzero value. GDI_ERROR for a font without outlines, another
// format, a null metrics record or matrix.
DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* matrix);

// The record's size with size 0 or a null record; otherwise copies at most
// size bytes of it and answers the bytes copied. 0 for a font without
// outlines.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);

#ifdef __cplusplus
}
#endif
