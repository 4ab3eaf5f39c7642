// Blurs whose radius may change from pixel to pixel: each sample costs the
// same for any radius up to the maximum fixed at construction. The box form
// reads a summed-area table, the triangle form the summed-area table of a
// summed-area table (a tent is a nine-term combination of it).
#pragma once

#include "image/PixWorldAccessor.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class ProgressReporter;

class VariablePWBlur {
public:
    virtual ~VariablePWBlur();

    // The tables belong to one object.
    VariablePWBlur(const VariablePWBlur&) = delete;
    VariablePWBlur& operator=(const VariablePWBlur&) = delete;

    // Builds the tables; once, before any sample. The reporter may throw 517.
    virtual void initialize() = 0;
    // Radii in 16.16: the mean of the interpolations along rx and along ry
    // between whole radii, un-premultiplied.
    virtual void getBlur(EnginePixel* out, SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const;
    // Whole radii; alpha and premultiplied colour. Positions are held to
    // the image and radii to what the borders allow.
    virtual EnginePixel getBlurInt(SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const = 0;

    SInt32 GetWidth() const { return fWidth; }
    SInt32 GetHeight() const { return fHeight; }

protected:
    // Sums per channel. They wrap modulo 2^64 where they must: a window's
    // combination is small, so it comes out exact all the same.
    struct Sums {
        UInt64 alpha, red, green, blue;
    };

    // Throws the pixel-memory error when the table cannot be had or would
    // pass 1 GiB.
    VariablePWBlur(ProgressReporter* reporter, const PixWorld& src, SInt32 borderX, SInt32 borderY,
                   Host* host);

    // The summed-area table of the premultiplied source with its edges
    // repeated into the borders, reporting from..to of the progress.
    void BuildSums(float from, float to);
    // Turns the table into the table of its own sums.
    void SumSums(float from, float to);
    // On a host's queue both take the rows' sums and then the columns' in
    // bands: the sums wrap alike in any order. The progress is reported
    // first, row by row as on one thread, so an abort leaves no table.
    bool Banded() const;
    void ReportRows(float from, float to) const;
    void SumColumns();
    // BuildSums then SumSums in one go, with the progress of both: the
    // sums of sums are taken along each row and then down each column (the
    // two directions commute modulo 2^64), so the table is swept twice in
    // bands and once on one thread instead of four times.
    void BuildDoubleSums(float from, float to);

    // T[i][j] of padded row i and column j; row and column -1 read 0.
    const Sums& At(SInt32 i, SInt32 j) const {
        return fTable[size_t(i + 1) * size_t(fPaddedWidth + 1) + size_t(j + 1)];
    }
    bool Empty() const { return fWidth <= 0 || fHeight <= 0; }

    PixWorldAccessor fView;
    SInt32 fWidth;
    SInt32 fHeight;
    SInt32 fBorderX;
    SInt32 fBorderY;
    SInt32 fPaddedWidth;
    SInt32 fPaddedHeight;
    ProgressReporter* fReporter; // not owned
    Host* fHost;                 // not owned; null works on this thread

private:
    Sums* Row(SInt32 i) { return &fTable[size_t(i + 1) * size_t(fPaddedWidth + 1) + 1]; }

    // Pages that may hold an earlier table's bytes: every word is written
    // before it is read.
    struct PagesFree {
        void operator()(Sums* table) const;
    };
    std::unique_ptr<Sums[], PagesFree> fTable;
};

class VariablePWBoxBlur : public VariablePWBlur {
public:
    // Radii up to the maxima (callers stay one below).
    VariablePWBoxBlur(ProgressReporter* reporter, const PixWorld& src, SInt32 maxRadiusX,
                      SInt32 maxRadiusY, Host* host = nullptr);
    void initialize() override;
    EnginePixel getBlurInt(SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const override;
};

class VariablePWTriangleBlur : public VariablePWBlur {
public:
    // Radii up to the maxima, and one more for getBlur's upper neighbour.
    VariablePWTriangleBlur(ProgressReporter* reporter, const PixWorld& src, SInt32 maxRadiusX,
                           SInt32 maxRadiusY, Host* host = nullptr);
    void initialize() override;
    EnginePixel getBlurInt(SInt32 x, SInt32 y, SInt32 rx, SInt32 ry) const override;
};

ZKT_END_NAMESPACE
