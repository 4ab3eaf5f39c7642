// An FFT2D transform with its passes in bands on the host's queue.
#pragma once

#include "FFT2D.h"
#include "jobs/BandedRows.h"

ZKT_BEGIN_NAMESPACE

// t.Forward() or t.Inverse(): where the host has a queue and the chunk plans
// can be had, the row pass, the column pass and the scaling each in bands,
// the same steps as the whole-frame plan; otherwise that plan.
inline void TransformInBands(FFT2D& t, bool inverse, Host* host) {
    if (!HostBands(host, 0, 2, 2).Queued() || !t.PrepareChunks()) {
        if (inverse)
            t.Inverse();
        else
            t.Forward();
        return;
    }
    auto chunks = [host, &t](SInt32 count, void (FFT2D::*pass)(int32_t)) {
        BandedRows(host, count, 0, [&](SInt32 i) { (t.*pass)(i); });
    };
    if (inverse) {
        chunks(t.ColumnChunks(), &FFT2D::InverseColumnChunk);
        chunks(t.RowChunks(), &FFT2D::InverseRowChunk);
    } else {
        chunks(t.RowChunks(), &FFT2D::ForwardRowChunk);
        chunks(t.ColumnChunks(), &FFT2D::ForwardColumnChunk);
    }
    QueuedBands(host, t.GetHeight(),
                [&](SInt32 first, SInt32 last) { t.ScaleRows(inverse, first, last); });
}

ZKT_END_NAMESPACE
