/*
 * Holds the storage and shared machinery of the bump surfaces: summed tables in which a cell
 * contains the total of the normals or colours above and to the left of it, itself included. The
 * constructor allocates the tables, ClearTables zeroes reused memory, and the surface's
 * fGenerateMap fills them, in that order. Normals come from pairs of neighbouring height rows,
 * summed along each row and then down the columns, in bands on the host's queue when it can run
 * them. The fCreateMap factories choose a surface from the key frame and carry out these steps,
 * and MakeCellSums can later pack the finished tables into one array.
 */
#include "BumpMap.h"

#include "BumpAvx2.h"

#include "BrickSurface.h"
#include "ImageSurface.h"
#include "RockSurface.h"
#include "SteelPlateSurface.h"
#include "SurfaceSupport.h"
#include "foundation/ProcessorFeatures.h"
#include "TextureRenderer.h"
#include "params/BaseKeyFrame.h"
#include "params/ParamDescription.h"
#include "zktport/VirtualMemory.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// A table is one block cut into rows, its size in a prefix. A small block
// comes zeroed from calloc. A large one is a page block the port may hand
// back holding a freed table's bytes: its prefix says so, and ClearTables
// zeroes it in bands before the surface fills it. Kept blocks spare the
// frame's worth of first-touch faults and the unmapping on the rendering
// thread that a fresh mapping costs on every render.
constexpr size_t kBlockPrefix = 64;
// Blocks of 8 MiB and up, prefix included, come from the page allocator.
constexpr size_t kPageBlock = size_t(8) << 20;

// Sits at the very start of the block, so it must fit in kBlockPrefix bytes. paged selects the
// matching release call, and toClear is true while old bytes may remain.
struct BlockPrefix {
    size_t bytes;
    bool paged;
    bool toClear;
};

// p must be the pointer AllocTableBlock returned, which is table[0]; a later row has no prefix in
// front of it.
BlockPrefix& Prefix(void* p) {
    return *static_cast<BlockPrefix*>(static_cast<void*>(static_cast<char*>(p) - kBlockPrefix));
}

void* AllocTableBlock(size_t bytes) {
    const size_t total = bytes + kBlockPrefix;
    void* block = nullptr;
    bool paged = false;
    if (total >= kPageBlock) {
        block = zkt_virtual_alloc_to_overwrite(total);
        paged = block != nullptr;
        // The spare entries at the end read as zeros even before a clear.
        if (paged)
            std::memset(static_cast<char*>(block) + total - kBlockPrefix, 0, kBlockPrefix);
    }
    // Also the way out when the page allocation fails: paged is then still false, so the block
    // counts as zeroed and goes back through free.
    if (block == nullptr)
        block = std::calloc(total, 1);
    if (block == nullptr)
        return nullptr;
    *static_cast<BlockPrefix*>(block) = {total, paged, paged};
    return static_cast<char*>(block) + kBlockPrefix;
}

void FreeTableBlock(void* p) {
    if (p == nullptr)
        return;
    // Both release calls need the address the allocator gave, so the prefix offset is taken off
    // first.
    void* block = static_cast<char*>(p) - kBlockPrefix;
    if (Prefix(p).paged)
        VirtualFree(block, 0, MEM_RELEASE);
    else
        std::free(block);
}

template <class T> void FreeRows(T**& table, int) {
    if (table == nullptr)
        return;
    // Row 0 points at the block that holds the whole table, so it is released before the array of
    // row pointers it is read from. Setting table to null makes a second call harmless.
    FreeTableBlock(table[0]);
    delete[] table;
    table = nullptr;
}

template <class T> bool AllocRows(T**& table, int rows, int columns) {
    static_assert(std::is_trivially_copyable<T>::value, "the tables hold plain sums");
    // Sizes below 1 are refused here, so a resolution of 0 ends up as a surface without tables.
    if (rows < 1 || columns < 1)
        return false;
    // The old pointer is overwritten without being freed, so the table must be empty on entry.
    table = new (std::nothrow) T*[size_t(rows)]();
    if (table == nullptr)
        return false;
    // One spare entry: the vector lookups load a little past a row's end.
    T* block = static_cast<T*>(AllocTableBlock((size_t(rows) * size_t(columns) + 1) * sizeof(T)));
    // Leaves no pointer array without a block: a non-null table has a usable row 0, which FreeRows
    // and ClearRows depend on.
    if (block == nullptr) {
        delete[] table;
        table = nullptr;
        return false;
    }
    // Rows lie end to end. For 3 rows of 5 columns the block has 16 entries, row 2 starts at entry
    // 10 and the spare is entry 15.
    for (int r = 0; r < rows; ++r)
        table[r] = block + size_t(r) * size_t(columns);
    return true;
}

// Zeroes a table whose block may hold old bytes, its rows in bands on the
// host's queue where it has one.
template <class T> void ClearRows(T** table, int rows, int columns, Host* host) {
    // Blocks from calloc are already zero and are skipped.
    if (table == nullptr || !Prefix(table[0]).toClear)
        return;
    const size_t rowBytes = size_t(columns) * sizeof(T);
    const auto clear = [&](SInt32 first, SInt32 last) {
        // The rows of a band are contiguous, so one memset covers them.
        std::memset(static_cast<void*>(table[first]), 0, size_t(last - first + 1) * rowBytes);
    };
    // Run returns false when it has not done the work, and the whole table is then cleared on this
    // thread.
    if (!TextureRowBands(host, rows).Run(clear))
        clear(0, rows - 1);
    // The spare entry belongs to no row, so the bands do not reach it.
    std::memset(static_cast<void*>(table[rows - 1] + columns), 0, sizeof(T));
    // A later call does nothing, so ClearTables cannot be used to reset a table that has been
    // filled.
    Prefix(table[0]).toClear = false;
}

uint32_t WithGroup(uint32_t id, int group) {
    // The group number goes in from bit 12 up: group 2 turns 0x07D1006A into 0x07D1206A, and group
    // 0 leaves the id as it is.
    return id | (uint32_t(group) << 12);
}

} // namespace

BumpMap::BumpMap(int size, bool color) : BumpMap(size, size, color) {}

BumpMap::BumpMap(int width, int height, bool color)
    : fWidth(width), fHeight(height), fColorOn(color) {
    // The result is not kept. A failed allocation shows as null tables, which the methods below
    // test for.
    AllocMap();
}

BumpMap::~BumpMap() {
    FreeTables();
    fLightStore = std::monostate();
    fLight = nullptr;
}

void BumpMap::FreeCellSums() {
    if (fCellSums != nullptr)
        VirtualFree(fCellSums, 0, MEM_RELEASE);
    fCellSums = nullptr;
}

// Packs each cell's normal and colour sums into eight adjacent doubles: x, y, z, 0, red, green,
// blue, alpha. It copies, so call it once the tables are finished and again if they change. It
// returns false without colour tables or memory, and fCellSums is then null.
bool BumpMap::MakeCellSums() {
    FreeCellSums();
    if (fNorm == nullptr || fRed == nullptr)
        return false;
    // 64 bytes a cell: a 256 by 256 map takes 4194304 bytes.
    const size_t w = size_t(fWidth), bytes = size_t(fHeight) * w * 8 * sizeof(double);
    // Every entry is written below: a kept block needs no clearing, and
    // spares the frame's worth of first-touch faults a fresh one takes.
    fCellSums = static_cast<double*>(zkt_virtual_alloc_to_overwrite(bytes));
    if (fCellSums == nullptr)
        return false;
    ColorSum** const tables[4] = {fRed, fGreen, fBlue, fAlpha};
    const auto rows = [&](SInt32 first, SInt32 last) {
        for (SInt32 r = first; r <= last; ++r) {
            // A row starts at a place computed from r alone, so bands can write at the same time
            // without touching each other's cells.
            double* out = fCellSums + size_t(r) * w * 8;
            for (size_t c = 0; c < w; ++c, out += 8) {
                const NormalSum& n = fNorm[r][c];
                out[0] = n.x;
                out[1] = n.y;
                out[2] = n.z;
                // Padding that brings the normal to four values. It is written explicitly because
                // the block may hold old bytes.
                out[3] = 0.0;
                for (int k = 0; k < 4; ++k)
                    out[4 + k] = double(tables[k][r][c]);
            }
        }
    };
    if (!TextureRowBands(fHost, fHeight).Run(rows))
        rows(0, fHeight - 1);
    return true;
}

// Call this after fHost is set and before filling the tables. Tables that were not allocated are
// skipped.
void BumpMap::ClearTables() {
    ClearRows(fNorm, fHeight, fWidth, fHost);
    for (ColorSum** t : {fRed, fGreen, fBlue, fAlpha})
        ClearRows(t, fHeight, fWidth, fHost);
}

void BumpMap::FreeTables() {
    FreeCellSums();
    FreeRows(fNorm, fHeight);
    FreeRows(fRed, fHeight);
    FreeRows(fBlue, fHeight);
    FreeRows(fGreen, fHeight);
    FreeRows(fAlpha, fHeight);
}

bool BumpMap::fAllocNorm() {
    return AllocRows(fNorm, fHeight, fWidth);
}

bool BumpMap::AllocColor(ColorSum**& table) {
    return AllocRows(table, fHeight, fWidth);
}

// All or nothing: if a colour table cannot be had, the normals are released as well, so a null
// fNorm marks the failure. Without colour the four colour tables are not allocated.
bool BumpMap::AllocMap() {
    if (!fAllocNorm())
        return false;
    if (!fColorOn)
        return true;
    if (fAllocRed() && fAllocGreen() && fAllocBlue() && fAllocAlpha())
        return true;
    FreeTables();
    return false;
}

// Channels 0..3 are red, green, blue and alpha. Neither channel nor row is range-checked; a
// surface without colour gives null.
const ColorSum* BumpMap::ColorRow(int channel, int row) const {
    ColorSum** const tables[4] = {fRed, fGreen, fBlue, fAlpha};
    ColorSum** t = tables[channel];
    return t == nullptr ? nullptr : t[row];
}

float BumpMap::mod(float a, float b) {
    // Floors the quotient, so the result takes the sign of a positive b: mod(-1, 4) is -1 - 4 * -1
    // = 3, where fmod would give -1. The test below catches a result that rounding pushed under
    // zero.
    float r = a - b * std::floor(a / b);
    if (r < 0)
        r += b;
    return r;
}

float BumpMap::smoothstep(float e0, float e1, float x) {
    return SmoothStep(e0, e1, x);
}

float BumpMap::step(float e, float x) {
    return x >= e ? 1.0f : 0.0f;
}

// Without a key frame each parameter reads as 0.
float BumpMap::Param(uint32_t id) const {
    return fKeyFrame == nullptr ? 0.0f : fKeyFrame->GetParamValue(id).GetFloat();
}

uint32_t BumpMap::ParamWord(uint32_t id) const {
    return fKeyFrame == nullptr ? 0u : fKeyFrame->GetParamValue(id).GetUInt32();
}

namespace {

// The unit normal of a cell from its height steps along the row and
// across rows.
Vector3 CellNormal(float spacing, float dRow, float dCol) {
    // Unit tangents along the row and across rows; their cross product
    // points out of the surface.
    const Vector3 t1 = Normalised(Vector3(spacing, 0.0f, dRow));
    const Vector3 t2 = Normalised(Vector3(0.0f, spacing, dCol));
    // The cross product t1 x t2. Flat ground gives (0, 0, 1); a rise of 1 along the row at spacing
    // 1 gives about (-0.71, 0, 0.71), leaning away from the rise.
    return Normalised(
        Vector3(t1.y * t2.z - t1.z * t2.y, t1.z * t2.x - t1.x * t2.z, t1.x * t2.y - t1.y * t2.x));
}

} // namespace

#if ZKT_BUMP_AVX2
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
namespace avx2 {

// CellNormal of cells c .. c + 7 into x, y and z.
void CellNormals(float spacing, const float* cur, const float* prev, int c, float* x, float* y,
                 float* z) {
    const __m256 zero = _mm256_setzero_ps(), s = _mm256_set1_ps(spacing);
    const __m256 p = _mm256_loadu_ps(prev + c);
    // Reads up to prev[c + 8], one past the eight cells, so the height rows need an entry beyond
    // the last cell.
    const __m256 dRow = _mm256_sub_ps(_mm256_loadu_ps(prev + c + 1), p);
    const __m256 dCol = _mm256_sub_ps(_mm256_loadu_ps(cur + c), p);
    __m256 t1x = s, t1y = zero, t1z = dRow;
    bumpavx2::Normalise(t1x, t1y, t1z);
    __m256 t2x = zero, t2y = s, t2z = dCol;
    bumpavx2::Normalise(t2x, t2y, t2z);
    // The same products and differences in the same order as CellNormal, so that a map does not
    // depend on which form made it.
    __m256 nx = _mm256_sub_ps(_mm256_mul_ps(t1y, t2z), _mm256_mul_ps(t1z, t2y));
    __m256 ny = _mm256_sub_ps(_mm256_mul_ps(t1z, t2x), _mm256_mul_ps(t1x, t2z));
    __m256 nz = _mm256_sub_ps(_mm256_mul_ps(t1x, t2y), _mm256_mul_ps(t1y, t2x));
    bumpavx2::Normalise(nx, ny, nz);
    _mm256_storeu_ps(x, nx);
    _mm256_storeu_ps(y, ny);
    _mm256_storeu_ps(z, nz);
}

// The row's sums, the normals found eight at a time.
void RowNormalSums(NormalSum* out, int width, float spacing, const float* cur, const float* prev) {
    NormalSum sum;
    int c = 0;
    for (; c + 8 <= width; c += 8) {
        float x[8], y[8], z[8];
        CellNormals(spacing, cur, prev, c, x, y, z);
        // Only the normals are found in parallel. The running sum still adds cell by cell, because
        // each entry needs the one before it and another order would round differently.
        for (int k = 0; k < 8; ++k) {
            sum.x += x[k];
            sum.y += y[k];
            sum.z += z[k];
            out[c + k] = sum;
        }
    }
    // The cells left over from the groups of eight: at width 20, the last four.
    for (; c < width; ++c) {
        const Vector3 n = CellNormal(spacing, prev[c + 1] - prev[c], cur[c] - prev[c]);
        sum.x += n.x;
        sum.y += n.y;
        sum.z += n.z;
        out[c] = sum;
    }
}

} // namespace avx2
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

namespace {

// One row of unit normals from two height rows, summed along the row.
void RowNormalSums(NormalSum* out, int width, float spacing, const float* cur, const float* prev) {
#if ZKT_BUMP_AVX2
    // Chosen at run time, since the AVX2 form would fault on a processor without those
    // instructions.
    if (ProcessorHasAvx2()) {
        avx2::RowNormalSums(out, width, spacing, cur, prev);
        return;
    }
#endif
    NormalSum sum;
    for (int c = 0; c < width; ++c) {
        // Both steps start from prev[c]: one to the next column, one to the next height row. prev
        // therefore needs width + 1 entries.
        const Vector3 n = CellNormal(spacing, prev[c + 1] - prev[c], cur[c] - prev[c]);
        sum.x += n.x;
        sum.y += n.y;
        sum.z += n.z;
        out[c] = sum;
    }
}

// Cells first .. last of a row of sums onto the row above's, the above
// first.
void AddRowAbove(NormalSum* out, const NormalSum* above, int first, int last) {
    // Both ends are included, matching the bounds the row bands hand out.
    for (int c = first; c <= last; ++c)
        out[c] = {above[c].x + out[c].x, above[c].y + out[c].y, above[c].z + out[c].z};
}

// A run of table rows starts from the height row above its first, and a run
// of columns walks every row: long runs keep the repeat small and the
// columns' reads together.
constexpr SInt32 kTableRunRows = 32;

} // namespace

void BumpMap::fGenerateSummedAreaTable(int row, float spacing, const float* cur,
                                       const float* prev) {
    // row numbers the height row in cur, from 1 to fHeight, and the result goes to table row - 1.
    // Other rows are ignored.
    if (fNorm == nullptr || row < 1 || row > fHeight)
        return;
    RowNormalSums(fNorm[row - 1], fWidth, spacing, cur, prev);
    // The row above must already be complete, so rows have to be passed from the top down.
    if (row >= 2)
        AddRowAbove(fNorm[row - 1], fNorm[row - 2], 0, fWidth - 1);
}

void BumpMap::GenerateNormalTable(float spacing, const std::function<void(int, float*)>& heights) {
    // Drops the ownership flag, so this form suits callbacks without side effects: a height row on
    // a band boundary is asked for twice.
    GenerateNormalTable(spacing, [&](int row, float* out, bool) { heights(row, out); });
}

void BumpMap::GenerateNormalTable(float spacing,
                                  const std::function<void(int, float*, bool)>& heights) {
    if (fNorm == nullptr || fWidth < 1 || fHeight < 1)
        return;
    // The callback is asked for h + 1 height rows, 0 to h, of w + 1 samples each.
    const int w = fWidth, h = fHeight;
    // A run's first height row is its own only at the top: the run above
    // made it as its last.
    const auto rows = [&](SInt32 first, SInt32 last) {
        // Each band has its own two buffers, since bands may run at the same time.
        std::vector<float> cur(size_t(w) + 1), prev(size_t(w) + 1);
        // A band of table rows 32..63 starts by remaking height row 32, which the band above owns
        // and makes as its last; the flag is false so that side effects such as colour sums happen
        // once.
        heights(first, prev.data(), first == 0);
        for (SInt32 t = first; t <= last; ++t) {
            heights(t + 1, cur.data(), true);
            RowNormalSums(fNorm[t], w, spacing, cur.data(), prev.data());
            // The row just made becomes the upper row of the next step, so within a band each
            // height row is computed once.
            std::swap(cur, prev);
        }
    };
    // On the queue this pass sums along the rows only; the column pass below finishes the table.
    if (!TextureRowBands(fHost, h, kTableRunRows).Run(rows)) {
        // Without the queue one walk down the rows adds each onto the one
        // above as it goes.
        std::vector<float> cur(size_t(w) + 1), prev(size_t(w) + 1);
        heights(0, prev.data(), true);
        for (int t = 0; t < h; ++t) {
            heights(t + 1, cur.data(), true);
            fGenerateSummedAreaTable(t + 1, spacing, cur.data(), prev.data());
            std::swap(cur, prev);
        }
        return;
    }
    // Each row's sums onto those above it, the above first, as the
    // two-row form adds them.
    const auto columns = [&](SInt32 first, SInt32 last) {
        // Within a band the rows go top to bottom, as each needs the finished row above. Columns
        // do not depend on each other, so bands of columns can run side by side. With z sums of 1,
        // 2 in both rows, the second row becomes 2, 4.
        for (int r = 1; r < h; ++r)
            AddRowAbove(fNorm[r], fNorm[r - 1], first, last);
    };
    if (!TextureRowBands(fHost, w, kTableRunRows).Run(columns))
        columns(0, w - 1);
}

// Finishes colour rows that already hold their sums along the row. Run it once, after the last row
// is written: a second run would add the rows above again.
void BumpMap::AccumulateColorRows() {
    if (fRed == nullptr)
        return;
    const int h = fHeight;
    ColorSum** const tables[4] = {fRed, fGreen, fBlue, fAlpha};
    const auto columns = [&](SInt32 first, SInt32 last) {
        for (ColorSum** t : tables)
            for (int r = 1; r < h; ++r)
                for (SInt32 c = first; c <= last; ++c)
                    t[r][c] += t[r - 1][c];
    };
    if (!TextureRowBands(fHost, fWidth, kTableRunRows).Run(columns))
        columns(0, fWidth - 1);
}

void BumpMap::fGenerateSummedAreaTable(int row, int col, ColorSum r, ColorSum g, ColorSum b,
                                       ColorSum a) {
    // Cells outside the table, or a surface without colour, are ignored.
    if (fRed == nullptr || row < 0 || row >= fHeight || col < 0 || col >= fWidth)
        return;
    // r, g, b and a must be the running sums along this row up to col; adding the finished entry
    // above makes the total of the whole rectangle. Rows must come top down.
    if (row > 0) {
        r += fRed[row - 1][col];
        g += fGreen[row - 1][col];
        b += fBlue[row - 1][col];
        a += fAlpha[row - 1][col];
    }
    fRed[row][col] = r;
    fGreen[row][col] = g;
    fBlue[row][col] = b;
    fAlpha[row][col] = a;
}

void BumpMap::fGetResolution(BaseKeyFrame* keyFrame, int group, int multipleX, int multipleY,
                             int& width, int& height) {
    // A missing key frame gives 0, which AllocRows then refuses.
    const int r =
        keyFrame == nullptr
            ? 0
            : TruncToInt(keyFrame->GetParamValue(WithGroup(kResolution, group)).GetFloat());
    // Rounds down to a multiple, so that a noise period divides the map evenly: 255 with a
    // multiple of 4 becomes 252. A multiple of 0 or less leaves the value alone.
    width = multipleX > 0 ? multipleX * (r / multipleX) : r;
    height = multipleY > 0 ? multipleY * (r / multipleY) : r;
}

namespace {

// What a factory makes of a procedural kind: type, size, periods, the
// scale factor over Scale X and Y, and whether it takes colours.
struct Layout {
    SurfaceType type;
    int width, height;
    int periodX, periodY;
    float factor;
    bool color;
};

// The surface object of a layout, its tables allocated; null when it
// cannot be had.
BumpMap* NewSurface(const Layout& layout, PixWorld* image) {
    const int w = layout.width, h = layout.height;
    switch (layout.type) {
    case SurfaceImage:
        // The image surface is given only the image and the colour flag; the layout's width and
        // height are not used.
        return new (std::nothrow) ImageSurface(image, layout.color);
    case SurfaceRock:
        return new (std::nothrow) RockSurface(w, h, layout.color);
    case SurfaceBrick:
        return new (std::nothrow) BrickSurface(w, h, layout.color);
    case SurfaceSteelPlate:
        return new (std::nothrow) SteelPlateSurface(w, h, layout.color);
    case SurfaceScratch:
        return new (std::nothrow) ScratchSurface(w, h, layout.color);
    }
    return nullptr;
}

} // namespace

// Kinds 2..4 are rock, brick and steel plate; any other is the scratch
// surface. The group form takes the scratch direction from its key frame.
static Layout ProceduralLayout(BaseKeyFrame* keyFrame, int group, uint32_t kind, bool color,
                               bool withGroup) {
    BaseKeyFrame& k = *keyFrame;
    // The scratch layout is the starting point: period 32 across and 1 down. The branches for the
    // other kinds replace it entirely.
    Layout l{SurfaceScratch, 0, 0, 32, 1, 100.0f, false};
    if (kind == 2) {
        l = {SurfaceRock, 0, 0, 4, 4, 100.0f, false};
        BumpMap::fGetResolution(keyFrame, group, 4, 4, l.width, l.height);
    } else if (kind == 3) {
        const bool coarse =
            k.GetParamValue(WithGroup(BumpMap::kBrickCoarseness, group)).GetUInt32() != 0;
        // Only a roughened wall needs a size that is a multiple of 4; a smooth one has period 0
        // and keeps the resolution as given.
        l = {SurfaceBrick, 0, 0, coarse ? 4 : 0, coarse ? 4 : 0, 400.0f, color};
        BumpMap::fGetResolution(keyFrame, group, coarse ? 4 : 1, coarse ? 4 : 1, l.width, l.height);
    } else if (kind == 4) {
        l = {SurfaceSteelPlate, 0, 0, 0, 0, 400.0f, false};
        BumpMap::fGetResolution(keyFrame, group, 1, 1, l.width, l.height);
    } else {
        // Direction 0 turns the scratches by exchanging the two periods.
        if (withGroup &&
            k.GetParamValue(WithGroup(BumpMap::kScratchDirection, group)).GetUInt32() == 0) {
            l.periodX = 1;
            l.periodY = 32;
        }
        // The periods double as the multiples: a resolution of 100 with periods 32 and 1 gives a
        // map 96 wide and 100 high.
        BumpMap::fGetResolution(keyFrame, group, l.periodX, l.periodY, l.width, l.height);
    }
    return l;
}

// On false, out holds null: there was no key frame or no memory for the object. On success the
// caller owns the map.
bool BumpMap::fCreateMap(PixWorld* image, BaseKeyFrame* keyFrame, Host* host, BumpMap** out) {
    *out = nullptr;
    if (keyFrame == nullptr)
        return false;
    BaseKeyFrame& k = *keyFrame;
    const uint32_t kind = k.GetParamValue(kSurfaceKind).GetUInt32();
    const bool color = k.GetParamValue(kUseTextureColor).GetUInt32() != 0;
    const float scaleX = k.GetParamValue(kScaleX).GetFloat();
    const float scaleY = k.GetParamValue(kScaleY).GetFloat();
    const Layout layout = kind == 1 ? Layout{SurfaceImage, 0, 0, 0, 0, 100.0f, color}
                                    : ProceduralLayout(keyFrame, 0, kind, color, false);
    BumpMap* map = NewSurface(layout, image);
    if (map == nullptr)
        return false;
    map->fType = layout.type;
    // Absolute scales apply to image surfaces only, and are used as given rather than divided into
    // the factor.
    if (kind == 1 && k.GetParamValue(kAbsoluteScale).GetUInt32() != 0) {
        map->fScaleX = k.GetParamValue(kAbsoluteScaleX).GetFloat();
        map->fScaleY = k.GetParamValue(kAbsoluteScaleY).GetFloat();
    } else {
        // A larger scale parameter gives a smaller stored scale: a brick surface at 100 gets 400 /
        // 100 = 4, a rock one 100 / 100 = 1.
        map->fScaleX = layout.factor / scaleX;
        map->fScaleY = layout.factor / scaleY;
    }
    map->fPeriodX = layout.periodX;
    map->fPeriodY = layout.periodY;
    // The key frame is kept as a plain pointer and read while generating, so it is set before
    // fGenerateMap, as are the periods and the host.
    map->fKeyFrame = keyFrame;
    map->fHost = host;
    map->ClearTables();
    map->fGenerateMap();
    *out = map;
    return true;
}

// The form for a numbered parameter group. Unlike the other it assigns neither the scales nor the
// host, which stay as the constructor left them.
bool BumpMap::fCreateMap(PixWorld* image, int group, BaseKeyFrame* keyFrame, BumpMap** out) {
    *out = nullptr;
    if (keyFrame == nullptr)
        return false;
    BaseKeyFrame& k = *keyFrame;
    const uint32_t kind = k.GetParamValue(WithGroup(kSurfaceKind, group)).GetUInt32();
    const bool color = k.GetParamValue(WithGroup(kUseTextureColor, group)).GetUInt32() != 0;
    // An image surface with no image chosen is a success without a map, so the caller must test
    // the pointer as well as the result.
    if (kind == 1 && k.GetParamValue(WithGroup(kImageKind, group)).GetUInt32() == 0)
        return true;
    const Layout layout = kind == 1 ? Layout{SurfaceImage, 0, 0, 0, 0, 100.0f, color}
                                    : ProceduralLayout(keyFrame, group, kind, color, true);
    BumpMap* map = NewSurface(layout, image);
    if (map == nullptr)
        return false;
    map->fType = layout.type;
    map->fPeriodX = layout.periodX;
    map->fPeriodY = layout.periodY;
    map->fKeyFrame = keyFrame;
    map->ClearTables();
    map->fGenerateMap();
    *out = map;
    return true;
}

void BumpMap::InitParameterMap(ParamDescription& d, bool limited) {
    // kOffsetX is the first entry added, so its presence means the set is already there. Surfaces
    // that add their own parameters call this first.
    if (d.exists(kOffsetX))
        return;
    const Pix32 white = Pix32::White;
    d[kOffsetX] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0);
    d[kOffsetY] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0);
    d[kUseTextureColor] = ParamDescriptor(1u, 17, false);
    d[kScaleX] = ParamDescriptor(1.0f, 5000.0f, 1.0f, 200.0f, 100.0f, 0, 0);
    d[kScaleY] = ParamDescriptor(1.0f, 5000.0f, 1.0f, 200.0f, 100.0f, 0, 0);
    // The outer range stays the same either way; limited only widens the inner one, here from 100
    // to 400 each way. Resolution and light intensity below follow the same pattern, with upper
    // ends of 1024 and 400 in place of 512 and 200.
    d[kBumpHeight] = ParamDescriptor(-1000.0f, 1000.0f, limited ? -400.0f : -100.0f,
                                     limited ? 400.0f : 100.0f, 50.0f, 0, 0);
    d[kBumpDetail] = ParamDescriptor(1.0f, 100.0f, 1.0f, 100.0f, 50.0f, 0, 0);
    d[kRotation] = ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 0.0f, 1, 0);
    d[kResolution] =
        ParamDescriptor(64.0f, 1024.0f, 64.0f, limited ? 1024.0f : 512.0f, 256.0f, 14, 0);
    d[kTilingStyle] = ParamDescriptor(0u, 18, false);
    d[kUseAlpha] = ParamDescriptor(0u, 17, false);
    d[kLightType] = ParamDescriptor(0u, 18, false);
    d[kLightX] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0);
    d[kLightY] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0);
    d[kLightZ] = ParamDescriptor(0.0f, 10.0f, 0.4f, 5, 0);
    d[kLightIntensity] =
        ParamDescriptor(0.0f, 1000.0f, 0.0f, limited ? 400.0f : 200.0f, 100.0f, 0, 0);
    d[kLightColor] = ParamDescriptor(white, 12, 0);
    d[kSpotX] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0);
    d[kSpotY] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0);
    d[kSpotZ] = ParamDescriptor(0.0f, 10.0f, 0.0f, 5, 0);
    d[kSpotAngle] = ParamDescriptor(0.0f, 180.0f, 90.0f, 0, 0);
    d[kSpotFalloff] = ParamDescriptor(0.0f, 100.0f, 50.0f, 0, 0);
    d[kColor] = ParamDescriptor(white, 12, 0);
    d[kWhiteInSpecular] = ParamDescriptor(0.0f, 100.0f, 25.0f, 0, 0);
    d[kAmbientIntensity] = ParamDescriptor(0.0f, 100.0f, 25.0f, 0, 0);
    d[kDiffuseIntensity] = ParamDescriptor(0.0f, 100.0f, 25.0f, 0, 0);
    d[kSpecularIntensity] = ParamDescriptor(0.0f, 100.0f, 25.0f, 0, 0);
    d[kShininess] = ParamDescriptor(0.0f, 100.0f, 5.0f, 0, 0);
    d[kOpacity] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kBumpSmoothness] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    d[kImagePositionX] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0);
    d[kImagePositionY] = ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0);
    d[kLockImageScale] = ParamDescriptor(1u, 17, false);
    d[kImageScaleX] = ParamDescriptor(1.0f, 5000.0f, 1.0f, 600.0f, 100.0f, 0, 0);
    d[kImageScaleY] = ParamDescriptor(1.0f, 5000.0f, 1.0f, 600.0f, 100.0f, 0, 0);
    d[kImageRotation] = ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 0.0f, 1, 0);
    d[kImageOpacity] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kSourceAlpha] = ParamDescriptor(1u, 17, false);
    d[kStainAmount] = ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0);
    d[kStainSmoothness] = ParamDescriptor(1.0f, 100.0f, 60.0f, 0, 0);
    d[kStainDetail] = ParamDescriptor(1.0f, 100.0f, 40.0f, 0, 0);
    d[kStainScaleX] = ParamDescriptor(1.0f, 5000.0f, 1.0f, 200.0f, 100.0f, 0, 0);
    d[kStainScaleY] = ParamDescriptor(1.0f, 5000.0f, 1.0f, 200.0f, 100.0f, 0, 0);
    d[kStainMutation] = ParamDescriptor(-10.0f, 10.0f, 1.0f, 5, 0);
    d[kStainColor] = ParamDescriptor(Pix32::VeryDark, 12, 0);
}

ZKT_END_NAMESPACE
