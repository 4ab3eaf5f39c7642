/*
 * Runs a 2-D real FFT between an object's two buffers, either with one whole-frame plan or in row
 * and column chunks that threads can share out. SetSize allocates the buffers, and plans are made
 * on first need, taken from a module-wide store while it has room. fKeptPlans records who owns an
 * object's plans, and so whether Free destroys them or only forgets them. Making and destroying
 * plans happens under ZktFftwPlannerScope; running them does not take it. The chunk methods need a
 * PrepareChunks that returned true.
 */
#include "FFT2D.h"

#include "zktport/FftwLock.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// FFTW keeps its planner's tables in statics until the process ends, and
// one library serves every plug-in that loads it: it stays loaded when a
// plug-in goes, so no plan or table of another is left dangling.
struct KeepFftwLoaded {
    // dladdr turns the address of an FFTW function into the path of the library that holds it.
    // Opening that path again with RTLD_NODELETE marks the library to stay, so the handle need not
    // be kept.
    KeepFftwLoaded() {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&fftwf_malloc), &info) != 0 && info.dli_fname)
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NODELETE);
    }
} gKeepFftwLoaded;

// Bytes of count elements of size bytes each, or 0 when that passes what
// one block can hold.
size_t BlockBytes(int64_t count, size_t size) {
    if (count <= 0)
        return 0;
    // Dividing the limit avoids a product that could overflow: with 64-bit sizes and 8-byte
    // elements, the largest count let through is 2^60 - 1.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max()) / size;
    if (static_cast<uint64_t>(count) > limit)
        return 0;
    return static_cast<size_t>(count) * size;
}

} // namespace

// A size's plans, made on buffers of these alignments and run on any
// others of the same.
struct FFT2D::KeptPlans {
    int32_t width = 0;
    int32_t height = 0;
    int realAlignment = 0;
    int complexAlignment = 0;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    fftwf_plan chunks[kChunkPlanCount] = {};
    // A refusal is kept too, so later objects of this size do not repeat the planning just to be
    // refused again.
    ChunkState chunkState = kChunksUntried;
};

// Entries are never evicted or moved, so a returned pointer stays good for the module's life. A
// new entry has only its key; MakePlan and PrepareChunks fill in the plans. The alignments belong
// to the key because FFTW may run a plan on other arrays only if they are aligned like those it
// was made on. A ninth distinct key gets null, and the object then owns its plans.
FFT2D::KeptPlans* FFT2D::FindKeptPlans() const {
    // Kept for the module's life: every object of it that runs them is gone
    // when it goes, and FFTW, which the plans belong to, is still loaded.
    constexpr int kSizes = 8;
    struct Store {
        KeptPlans sizes[kSizes];
        int count = 0;
        ~Store() {
            ZktFftwPlannerScope planner;
            for (int i = 0; i < count; ++i) {
                KeptPlans& p = sizes[i];
                for (fftwf_plan plan : {p.forward, p.inverse})
                    if (plan)
                        fftwf_destroy_plan(plan);
                for (fftwf_plan plan : p.chunks)
                    if (plan)
                        fftwf_destroy_plan(plan);
            }
        }
    };
    static Store store;
    const int realAlignment = fftwf_alignment_of(fReal.data);
    const int complexAlignment = fftwf_alignment_of(&fComplex.data[0][0]);
    for (int i = 0; i < store.count; ++i) {
        KeptPlans* p = &store.sizes[i];
        if (p->width == fWidth && p->height == fHeight && p->realAlignment == realAlignment &&
            p->complexAlignment == complexAlignment)
            return p;
    }
    if (store.count == kSizes)
        return nullptr;
    KeptPlans* p = &store.sizes[store.count++];
    p->width = fWidth;
    p->height = fHeight;
    p->realAlignment = realAlignment;
    p->complexAlignment = complexAlignment;
    return p;
}

FFT2D::~FFT2D() {
    Free();
}

void FFT2D::SetSize(int imageWidth, int imageHeight, int padX, int padY) {
    fPadX = padX;
    fPadY = padY;
    // Added in 64 bits, so that a large image plus its padding cannot overflow before the range
    // check below.
    const int64_t width = static_cast<int64_t>(imageWidth) + padX;
    const int64_t height = static_cast<int64_t>(imageHeight) + padY;
    // Only the total counts: 500 + 12 and 508 + 4 both give 512 and keep buffers and plans. The
    // test of the data pointer matters after a direct Free, which leaves the old width and height
    // in place.
    if (width == fWidth && height == fHeight && fReal.data)
        return;

    Free();
    // Zero until both blocks are there, so a throw leaves no size that a later call could mistake
    // for an allocated one.
    fWidth = 0;
    fHeight = 0;
    const bool fits = width > 0 && height > 0 && width <= std::numeric_limits<int32_t>::max() &&
                      height <= std::numeric_limits<int32_t>::max();
    const size_t realBytes = fits ? BlockBytes(width * height, sizeof(float)) : 0;
    // The spectrum of real input is symmetric, so only width / 2 + 1 columns are stored: 257 for a
    // width of 512.
    const size_t complexBytes =
        fits ? BlockBytes((width / 2 + 1) * height, sizeof(fftwf_complex)) : 0;
    if (realBytes == 0 || complexBytes == 0)
        throw kOutOfMemory;

    fReal.data = static_cast<float*>(fftwf_malloc(realBytes));
    if (fReal.data)
        fComplex.data = static_cast<fftwf_complex*>(fftwf_malloc(complexBytes));
    if (!fReal.data || !fComplex.data) {
        Free();
        throw kOutOfMemory;
    }
    fWidth = static_cast<int32_t>(width);
    fHeight = static_cast<int32_t>(height);
    fReal.columns = fWidth;
    fReal.rows = fHeight;
    fComplex.columns = fWidth / 2 + 1;
    fComplex.rows = fHeight;
}

long double FFT2D::Scale() const {
    // Widened before multiplying, as the product may pass 32 bits. For 16 by 4 the root is 8 and
    // the factor 1/8; both directions together give 1/64, which cancels the gain of width * height
    // that FFTW leaves in a round trip.
    const float root = static_cast<float>(std::sqrt(static_cast<long double>(fWidth) * fHeight));
    return 1.0L / root;
}

void FFT2D::Forward() {
    Transform(fForwardPlan, fHasForwardPlan, false);
}

void FFT2D::Inverse() {
    Transform(fInversePlan, fHasInversePlan, true);
}

// Planning may come after the caller has filled the input buffer. That works because kPlanFlags
// holds FFTW_ESTIMATE, with which FFTW leaves the arrays untouched while planning; a measuring
// flag would overwrite the data.
void FFT2D::MakePlan(fftwf_plan& plan, bool& hasPlan, bool inverse) {
    if (hasPlan)
        return;
    ZktFftwPlannerScope planner;
    auto make = [&] {
        return inverse
                   ? fftwf_plan_dft_c2r_2d(fHeight, fWidth, fComplex.data, fReal.data, kPlanFlags)
                   : fftwf_plan_dft_r2c_2d(fHeight, fWidth, fReal.data, fComplex.data, kPlanFlags);
    };
    // One flag serves both directions: the store never drops an entry or regains room, so an
    // object's second plan comes from the same place as its first. The scope above covers lookup
    // and making, so two objects cannot both fill one slot.
    if (KeptPlans* kept = FindKeptPlans()) {
        fftwf_plan& shared = inverse ? kept->inverse : kept->forward;
        if (!shared)
            shared = make();
        plan = shared;
        fKeptPlans = true;
    } else {
        plan = make();
    }
    hasPlan = plan != nullptr;
}

void FFT2D::Transform(fftwf_plan& plan, bool& hasPlan, bool inverse) {
    if (!fReal.data)
        return;
    MakePlan(plan, hasPlan, inverse);
    if (!hasPlan)
        return;
    // On these buffers: a kept plan may have been made on another object's.
    if (inverse)
        fftwf_execute_dft_c2r(plan, fComplex.data, fReal.data);
    else
        fftwf_execute_dft_r2c(plan, fReal.data, fComplex.data);
    ScaleRows(inverse, 0, fHeight - 1);
}

void FFT2D::ScaleRows(bool inverse, int32_t first, int32_t last) {
    if (!fReal.data || first > last)
        return;
    // The output: every real value, or both parts of every complex one.
    const size_t rowValues = inverse ? size_t(fReal.columns) : size_t(fComplex.columns) * 2;
    float* values = (inverse ? fReal.data : &fComplex.data[0][0]) + size_t(first) * rowValues;
    const size_t count = size_t(last - first + 1) * rowValues;
    const long double scale = Scale();
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(values[i] * scale);
}

namespace {

// A plan's printed form without its loop lengths, whitespace made single.
std::string PlanShape(const fftwf_plan plan) {
    char* text = fftwf_sprint_plan(plan);
    // An empty shape for a frame plan cannot equal the text MakeChunkPlans builds, so a plan that
    // fails to print leads to refused chunks.
    if (!text)
        return std::string();
    std::string shape;
    for (const char* c = text; *c;) {
        // Loop lengths are the one permitted difference between a chunk and the frame: "-x8" and
        // "-x512" both become "-x#".
        if (c[0] == '-' && c[1] == 'x' && std::isdigit(static_cast<unsigned char>(c[2]))) {
            shape += "-x#";
            for (c += 2; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
            }
        } else if (std::isspace(static_cast<unsigned char>(*c))) {
            if (!shape.empty() && shape.back() != ' ')
                shape += ' ';
            ++c;
        } else {
            shape += *c++;
        }
    }
    // The string from fftwf_sprint_plan belongs to the caller and is released with plain free.
    free(text);
    return shape;
}

} // namespace

// The answer is remembered until the buffers are freed, so repeated calls cost nothing more. For
// kept plans the store is asked first, and asked again after planning, since the planner scope is
// not held across the two.
bool FFT2D::PrepareChunks() {
    if (!fReal.data)
        return false;
    if (fChunkState != kChunksUntried)
        return fChunkState == kChunksReady;
    MakePlan(fForwardPlan, fHasForwardPlan, false);
    MakePlan(fInversePlan, fHasInversePlan, true);
    if (fKeptPlans) {
        ZktFftwPlannerScope planner;
        // Not null here: fKeptPlans is set only once the entry was found, and entries stay.
        KeptPlans* kept = FindKeptPlans();
        if (kept->chunkState != kChunksUntried) {
            std::copy(kept->chunks, kept->chunks + kChunkPlanCount, fChunkPlans);
            fChunkState = kept->chunkState;
            return fChunkState == kChunksReady;
        }
    }
    fChunkState = MakeChunkPlans() ? kChunksReady : kChunksRefused;
    if (fKeptPlans) {
        ZktFftwPlannerScope planner;
        KeptPlans* kept = FindKeptPlans();
        // Plans made before the refusal are destroyed now, so that the store receives only nulls.
        // An object that owns its plans keeps them until Free.
        if (fChunkState == kChunksRefused) {
            for (fftwf_plan& plan : fChunkPlans) {
                if (plan)
                    fftwf_destroy_plan(plan);
                plan = nullptr;
            }
        }
        if (kept->chunkState == kChunksUntried) {
            // Ownership passes to the store with this copy; the object's pointers are borrowed
            // from here on.
            std::copy(fChunkPlans, fChunkPlans + kChunkPlanCount, kept->chunks);
            kept->chunkState = fChunkState;
        } else {
            // Another object's plans came first: the same, so take those.
            for (fftwf_plan plan : fChunkPlans)
                if (plan)
                    fftwf_destroy_plan(plan);
            std::copy(kept->chunks, kept->chunks + kChunkPlanCount, fChunkPlans);
            fChunkState = kept->chunkState;
        }
    }
    return fChunkState == kChunksReady;
}

bool FFT2D::MakeChunkPlans() {
    // MakePlan takes the planner scope itself, so both calls come before this function takes its
    // own.
    MakePlan(fForwardPlan, fHasForwardPlan, false);
    MakePlan(fInversePlan, fHasInversePlan, true);
    if (!fHasForwardPlan || !fHasInversePlan)
        return false;
    ZktFftwPlannerScope planner;
    const int32_t columns = fComplex.columns;
    // The last chunk carries the remainder: a height of 100 makes 12 chunks, 11 of 8 rows and a
    // last one of 12. Likewise 257 columns make 16 chunks, the last of 17.
    const int32_t lastRows = fHeight - (RowChunks() - 1) * kChunkRows;
    const int32_t lastColumns = columns - (ColumnChunks() - 1) * kChunkColumns;
    // A new-array execution needs the plan's alignment.
    const int realAlignment = fftwf_alignment_of(fReal.data);
    const int complexAlignment = fftwf_alignment_of(&fComplex.data[0][0]);
    // Checks the chunks that will borrow chunk 0's plan. Chunk 0 and the last are left out,
    // because their plans are made at their own starts.
    for (int32_t i = 1; i < std::max(RowChunks(), ColumnChunks()) - 1; ++i) {
        const size_t row = size_t(i) * kChunkRows;
        if ((i < RowChunks() - 1 &&
             (fftwf_alignment_of(fReal.data + row * size_t(fWidth)) != realAlignment ||
              fftwf_alignment_of(&fComplex.data[row * size_t(columns)][0]) != complexAlignment)) ||
            (i < ColumnChunks() - 1 &&
             fftwf_alignment_of(&fComplex.data[size_t(i) * kChunkColumns][0]) != complexAlignment))
            return false;
    }
    const int width[1] = {fWidth};
    const int height[1] = {fHeight};
    for (const bool last : {false, true}) {
        // The minimum keeps the full-chunk plan inside the buffer when the height is below 8. That
        // plan is made even if a single chunk means it is not run, as the check below wants every
        // plan.
        const int32_t rows = last ? lastRows : std::min(kChunkRows, fHeight);
        const int32_t spans = last ? lastColumns : std::min(kChunkColumns, columns);
        // Each plan over the chunk it runs first, so that the others share
        // its alignment.
        float* real = fReal.data + size_t(last ? fHeight - rows : 0) * size_t(fWidth);
        fftwf_complex* rowStart = fComplex.data + size_t(last ? fHeight - rows : 0) * columns;
        fftwf_complex* columnStart = fComplex.data + (last ? columns - spans : 0);
        const int k = last ? 1 : 0;
        fChunkPlans[kRowsForward + k] = fftwf_plan_many_dft_r2c(
            1, width, rows, real, nullptr, 1, fWidth, rowStart, nullptr, 1, columns, kPlanFlags);
        // Transforms run down the columns in place: successive values lie one row apart, hence the
        // stride of columns, and neighbouring transforms start one value apart.
        fChunkPlans[kColumnsForward + k] =
            fftwf_plan_many_dft(1, height, spans, columnStart, nullptr, columns, 1, columnStart,
                                nullptr, columns, 1, FFTW_FORWARD, kPlanFlags);
        fChunkPlans[kColumnsInverse + k] =
            fftwf_plan_many_dft(1, height, spans, columnStart, nullptr, columns, 1, columnStart,
                                nullptr, columns, 1, FFTW_BACKWARD, kPlanFlags);
        fChunkPlans[kRowsInverse + k] = fftwf_plan_many_dft_c2r(
            1, width, rows, rowStart, nullptr, 1, columns, real, nullptr, 1, fWidth, kPlanFlags);
    }
    for (fftwf_plan plan : fChunkPlans)
        if (!plan)
            return false;
    // The frame plans are a row pass and then a column pass; the chunks
    // must take the very same steps.
    for (const bool last : {false, true}) {
        const int k = last ? 1 : 0;
        // Wraps the two chunk shapes in the text FFTW prints for a row-column frame plan. Any
        // difference, be it another algorithm or another print format, refuses the chunks, and
        // TransformInBands then runs the whole-frame plan.
        const std::string forward = "(rdft2-rank>=2/1 " + PlanShape(fChunkPlans[kRowsForward + k]) +
                                    " " + PlanShape(fChunkPlans[kColumnsForward + k]) + ")";
        const std::string inverse = "(rdft2-rank>=2/1 " + PlanShape(fChunkPlans[kRowsInverse + k]) +
                                    " " + PlanShape(fChunkPlans[kColumnsInverse + k]) + ")";
        if (forward != PlanShape(fForwardPlan) || inverse != PlanShape(fInversePlan))
            return false;
    }
    return true;
}

fftwf_plan FFT2D::ChunkPlanFor(ChunkPlan full, int32_t chunk, int32_t chunks) const {
    // Relies on each last-chunk enumerator following its full one. With a single chunk, chunk 0 is
    // also the last and takes the last-chunk plan.
    return fChunkPlans[chunk == chunks - 1 ? full + 1 : full];
}

// Distinct chunks touch distinct rows of both buffers, so they may run at once. The chunk number
// is not checked.
void FFT2D::ForwardRowChunk(int32_t chunk) {
    const size_t row = size_t(chunk) * kChunkRows;
    fftwf_execute_dft_r2c(ChunkPlanFor(kRowsForward, chunk, RowChunks()),
                          fReal.data + row * size_t(fWidth),
                          fComplex.data + row * size_t(fComplex.columns));
}

// Each column spans every row, so all row chunks must have finished before the first of these
// starts.
void FFT2D::ForwardColumnChunk(int32_t chunk) {
    fftwf_complex* start = fComplex.data + size_t(chunk) * kChunkColumns;
    fftwf_execute_dft(ChunkPlanFor(kColumnsForward, chunk, ColumnChunks()), start, start);
}

void FFT2D::InverseColumnChunk(int32_t chunk) {
    fftwf_complex* start = fComplex.data + size_t(chunk) * kChunkColumns;
    fftwf_execute_dft(ChunkPlanFor(kColumnsInverse, chunk, ColumnChunks()), start, start);
}

// Needs every inverse column chunk done first. The spectrum rows it reads may be overwritten, as
// FFTW's complex-to-real transforms are free to do.
void FFT2D::InverseRowChunk(int32_t chunk) {
    const size_t row = size_t(chunk) * kChunkRows;
    fftwf_execute_dft_c2r(ChunkPlanFor(kRowsInverse, chunk, RowChunks()),
                          fComplex.data + row * size_t(fComplex.columns),
                          fReal.data + row * size_t(fWidth));
}

// For plans this object owns, with the planner scope held by the caller; on borrowed plans it
// would destroy what other objects still run.
void FFT2D::FreeChunkPlans() {
    for (fftwf_plan& plan : fChunkPlans) {
        if (plan)
            fftwf_destroy_plan(plan);
        plan = nullptr;
    }
    fChunkState = kChunksUntried;
}

void FFT2D::Free() {
    if (fReal.data)
        fftwf_free(fReal.data);
    fReal = RealBuffer2D();
    if (fComplex.data)
        fftwf_free(fComplex.data);
    fComplex = ComplexBuffer2D();
    // Borrowed plans are only forgotten. Clearing the flag lets the next size decide afresh
    // whether it gets a place in the store.
    if (fKeptPlans) {
        for (fftwf_plan& plan : fChunkPlans)
            plan = nullptr;
        fChunkState = kChunksUntried;
        fKeptPlans = false;
    } else if (fHasInversePlan || fHasForwardPlan || fChunkState != kChunksUntried) {
        ZktFftwPlannerScope planner;
        if (fHasInversePlan)
            fftwf_destroy_plan(fInversePlan);
        if (fHasForwardPlan)
            fftwf_destroy_plan(fForwardPlan);
        FreeChunkPlans();
    }
    fInversePlan = nullptr;
    fForwardPlan = nullptr;
    fHasInversePlan = false;
    fHasForwardPlan = false;
}
