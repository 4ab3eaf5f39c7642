// Moving an image by a fraction of a pixel with bilinear weights, into a
// destination or composited over it.
#pragma once

#include "image/PixWorld.h"
#include "jobs/LineGroup.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// Weights in 1/256 of the pixels (row A, x), (row A, x + 1), (row B, x),
// (row B, x + 1), then the column totals and the row totals.
struct ByteInterpMatrix {
    long w0 = 256, w1 = 0, w2 = 0, w3 = 0;
    long w02 = 256, w13 = 0, w01 = 256, w23 = 0;

    // a horizontal and b vertical fraction, both in [0, 1).
    void SetFractions(float a, float b);
};

// The caller draws the picture to move into the working image, then calls
// Process. An offset's whole pixels move first, its fraction by the weights;
// image edges repeat into what the move uncovers.
class NudgePixWorld : public LineGroup {
public:
    // dx, dy in pixels; opacity 0..256, 255 and above full.
    NudgePixWorld(Host* host, const PixWorld& dest, float dx, float dy, unsigned char composite,
                  unsigned short opacity);
    ~NudgePixWorld() override;

    // The working image belongs to one object.
    NudgePixWorld(const NudgePixWorld&) = delete;
    NudgePixWorld& operator=(const NudgePixWorld&) = delete;

    bool Valid() const { return fValid; }
    bool GetNudgeRight() const { return fNudgeRight; }
    bool GetNudgeDown() const { return fNudgeDown; }
    unsigned short GetOpacity() const { return fOpacity; }
    unsigned char GetComposite() const { return fComposite; }
    ByteInterpMatrix GetInterpMatrix() const { return fInterpMatrix; }
    PixWorld* GetTempPixWorld() const { return fTempPixWorld.get(); }
    PixWorld* GetDestPixWorld() const { return fDestPixWorld; }

    // Nothing when not valid.
    virtual void Process();

private:
    void ProcessLines(SInt32 first, SInt32 last) const;

    bool fNudgeRight = false;
    bool fNudgeDown = false;
    ByteInterpMatrix fInterpMatrix;
    PixWorld* fDestPixWorld;
    std::unique_ptr<PixWorld> fTempPixWorld;
    bool fValid = false;
    unsigned char fComposite;
    unsigned short fOpacity;
    // Whole-pixel part of the source offset: row A = row + fRowShift and
    // column x's first source column = x + fColumnShift (floor of -d).
    SInt32 fRowShift = 0;
    SInt32 fColumnShift = 0;
};

ZKT_END_NAMESPACE
