/*
 * Passes picture and animation requests on to the held frame and adds the object's own part:
 * resizing, refreshing, and summing delays over a range of frames.
 */
#include "engine/graphics/PictureObject.h"

#include <cstdint>

void PictureObject::SetImage(const ImageInfo* pInfo, bool bResize) {
    if (pInfo) m_frame.SetImageInfo(*pInfo);
    if (pInfo && bResize) Resize(static_cast<double>(pInfo->nWidth), static_cast<double>(pInfo->nHeight));
    Refresh();
}

ImageInfo* PictureObject::GetImageInfo(ImageInfo* pOut) const {
    if (pOut) m_frame.GetImageInfo(pOut);
    return pOut;
}

DWORD PictureObject::GetFramesDuration(int nFrom, int nTo) const {
    const int count = m_frame.GetFrameCount();
    if (count <= 0) return 0;
    int64_t to = nTo;
    // A range that wraps is made linear by adding the frame count: with 5 frames, 3 to 1 becomes 3
    // to 6, a span of 3. Equal ends give a span of 0 and so no time.
    if (nFrom > nTo) to += count;
    const int64_t span = to - nFrom;
    if (span <= 0) return 0;
    // The frame sees 16-bit indexes, so the delays repeat every 65536 steps:
    // a span of any length costs at most two such periods.
    constexpr int64_t kPeriod = 65536;
    auto delayAt = [&](int64_t i) { return m_frame.GetFrameDelay(static_cast<WORD>(i & 0xFFFF)); };
    DWORD sum = 0;
    if (span >= kPeriod) {
        DWORD period = 0;
        for (int64_t i = 0; i < kPeriod; ++i) period += delayAt(i);
        sum = period * static_cast<DWORD>(static_cast<uint64_t>(span / kPeriod));
    }
    const int64_t rest = span % kPeriod;
    // The whole periods are already in the sum, so the remainder starts behind them.
    const int64_t from = nFrom + (span - rest);
    for (int64_t i = 0; i < rest; ++i) sum += delayAt(from + i);
    return sum;
}

DWORD PictureObject::SetFrameByTime(DWORD dwTime, DWORD dwStart) {
    m_frame.SetFrameByTime(dwTime, static_cast<int>(dwStart & 0xFFFF));
    return static_cast<DWORD>(m_frame.GetFrame());
}
