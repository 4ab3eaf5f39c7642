// How a path's frame is stroked: which side of the path the pen covers, its
// caps and joins, and the miter limit or the nib's angle.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

enum EStrokeType : UInt8 {
    kStrokeCentred = 0, // straddles the path
    kStrokeOutside = 1,
    kStrokeInside = 2,
    kStrokeNib = 3 // a flat pen held at a fixed angle
};

enum ELineCapType : UInt8 { kButtCap = 0, kRoundCap = 1, kSquareCap = 2 };

enum ELineJoinType : UInt8 { kMiterJoin = 0, kRoundJoin = 1, kBevelJoin = 2 };

struct UPenStyle {
    struct Type {
        UInt8 strokeType; // EStrokeType
        UInt8 cap;        // ELineCapType: open ends and one-point contours
        UInt8 join;       // ELineJoinType: the outer side of turns
        // Miter joins: the limit on tan(turn / 2), 16.16 (default 4.0).
        // Nib strokes: the pen angle, 16.16 radians.
        SInt32 limit;
    };
};

constexpr SInt32 kDefaultMiterLimit = 0x40000;

ZKT_END_NAMESPACE
