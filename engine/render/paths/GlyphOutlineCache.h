// What every glyph source keeps of its outlines: a cache of shared path
// blocks by glyph number, the empty block of glyphs without an outline, and
// the bounds of a stored path.
#pragma once

#include "TPathBlock.h"

#include <map>

ZKT_BEGIN_NAMESPACE

// One reference of each block is the cache's.
using GlyphOutlineCache = std::map<UInt16, TPathBlock*>;

// A block holding a path of no contours (byte size 4); the caller owns it.
TPathBlock* NewEmptyPathBlock();

// Releases every block no one else holds and drops its entry; answers the
// byte sizes released.
SInt32 PurgeOutlineCache(GlyphOutlineCache& cache);
// Releases every block and empties the cache.
void ReleaseOutlineCache(GlyphOutlineCache& cache);

// The box of every point of every contour, y turned back upward: left
// minX, top -maxY, right maxX, bottom -minY. All 0 without contours.
void GetFixedPathBounds(const FixedPath* path, FixedRect* bounds);

ZKT_END_NAMESPACE
