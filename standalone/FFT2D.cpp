#include "FFT2D.h"

#include "zktport/FftwLock.h"

#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// FFTW keeps its planner's tables in statics until the process ends, and
// one library serves every plug-in that loads it: it stays loaded when a
// plug-in goes, so no plan or table of another is left dangling.
struct KeepFftwLoaded {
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
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max()) / size;
    if (static_cast<uint64_t>(count) > limit)
        return 0;
    return static_cast<size_t>(count) * size;
}

} // namespace

FFT2D::~FFT2D() {
    Free();
}

void FFT2D::SetSize(int imageWidth, int imageHeight, int padX, int padY) {
    fPadX = padX;
    fPadY = padY;
    const int64_t width = static_cast<int64_t>(imageWidth) + padX;
    const int64_t height = static_cast<int64_t>(imageHeight) + padY;
    if (width == fWidth && height == fHeight && fReal.data)
        return;

    Free();
    fWidth = 0;
    fHeight = 0;
    const bool fits = width > 0 && height > 0 && width <= std::numeric_limits<int32_t>::max() &&
                      height <= std::numeric_limits<int32_t>::max();
    const size_t realBytes = fits ? BlockBytes(width * height, sizeof(float)) : 0;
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
    const float root = static_cast<float>(std::sqrt(static_cast<long double>(fWidth) * fHeight));
    return 1.0L / root;
}

void FFT2D::Forward() {
    Transform(fForwardPlan, fHasForwardPlan, false);
}

void FFT2D::Inverse() {
    Transform(fInversePlan, fHasInversePlan, true);
}

void FFT2D::Transform(fftwf_plan& plan, bool& hasPlan, bool inverse) {
    if (!fReal.data)
        return;
    if (!hasPlan) {
        ZktFftwPlannerScope planner;
        plan = inverse
                   ? fftwf_plan_dft_c2r_2d(fHeight, fWidth, fComplex.data, fReal.data, kPlanFlags)
                   : fftwf_plan_dft_r2c_2d(fHeight, fWidth, fReal.data, fComplex.data, kPlanFlags);
        hasPlan = plan != nullptr;
    }
    if (!hasPlan)
        return;
    fftwf_execute(plan);
    // The output: every real value, or both parts of every complex one.
    float* values = inverse ? fReal.data : &fComplex.data[0][0];
    const size_t count = inverse ? size_t(fReal.columns) * size_t(fReal.rows)
                                 : size_t(fComplex.columns) * size_t(fComplex.rows) * 2;
    const long double scale = Scale();
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(values[i] * scale);
}

void FFT2D::Free() {
    if (fReal.data)
        fftwf_free(fReal.data);
    fReal = RealBuffer2D();
    if (fComplex.data)
        fftwf_free(fComplex.data);
    fComplex = ComplexBuffer2D();
    if (fHasInversePlan || fHasForwardPlan) {
        ZktFftwPlannerScope planner;
        if (fHasInversePlan)
            fftwf_destroy_plan(fInversePlan);
        if (fHasForwardPlan)
            fftwf_destroy_plan(fForwardPlan);
    }
    fInversePlan = nullptr;
    fForwardPlan = nullptr;
    fHasInversePlan = false;
    fHasForwardPlan = false;
}
