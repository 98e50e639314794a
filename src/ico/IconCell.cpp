#include "ico/IconReaderInternal.h"

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The decoded frame placed in its square cell.
namespace rt::ico::detail {
namespace {

// Copies `from` into `to` with its top-left corner at (x, y); both premultiplied ARGB32.
void blit(const QImage& from, QImage& to, int x, int y)
{
    for (int row = 0; row < from.height(); ++row)
        std::memcpy(to.scanLine(y + row) + x * 4, from.constScanLine(row), size_t(from.width()) * 4);
}

// The rows of one block summed, sixteen bytes of each row at a time; `K` known when it is
// one of the usual factors, so that the compiler unrolls the rows.
template <int K>
void sumBlockRows(const uchar* const* rows, int k, int rowBytes, std::uint16_t* acc)
{
    const int n = K > 0 ? K : k;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= rowBytes; i += 16) {
        __m128i lo = zero, hi = zero;
#pragma GCC unroll 16
        for (int r = 0; r < n; ++r) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + i));
            lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(v, zero));
            hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(v, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(acc + i + 8), hi);
    }
#endif
    for (; i < rowBytes; ++i) {
        std::uint16_t sum = 0;
        for (int r = 0; r < n; ++r)
            sum = std::uint16_t(sum + rows[r][i]);
        acc[i] = sum;
    }
}

// `from` made `k` times smaller in each direction (its sides multiples of `k`, k <= 16), each
// pixel the exact mean of its k x k block, rounded half up; premultiplied ARGB32 in and
// out. A block's rows are summed first (sumBlockRows) into 16-bit sums (which hold
// 16 x 16 x 255), then the pixels of each block in those sums; the mean is a
// multiplication by the reciprocal, exact for every sum.
QImage boxDownscale(const QImage& from, int k)
{
    const int w = from.width() / k, h = from.height() / k;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const int rowBytes = from.width() * 4;
    const std::uint32_t area = std::uint32_t(k * k);
    const std::uint64_t reciprocal = ((std::uint64_t(1) << 40) + area - 1) / area;
    thread_local std::vector<std::uint16_t> sums;
    sums.resize(size_t(rowBytes) + 8);
    std::uint16_t* const acc = sums.data();
    for (int y = 0; y < h; ++y) {
        const uchar* rows[16];
        for (int r = 0; r < k; ++r)
            rows[r] = from.constScanLine(y * k + r);
        switch (k) {
        case 2: sumBlockRows<2>(rows, k, rowBytes, acc); break;
        case 4: sumBlockRows<4>(rows, k, rowBytes, acc); break;
        case 8: sumBlockRows<8>(rows, k, rowBytes, acc); break;
        case 16: sumBlockRows<16>(rows, k, rowBytes, acc); break;
        default: sumBlockRows<0>(rows, k, rowBytes, acc); break;
        }
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::uint16_t* block = acc + x * k * 4;
            std::uint32_t sum[4] = {0, 0, 0, 0};
            int j = 0;
#if defined(__SSE2__)
            __m128i pair = _mm_setzero_si128();  // two pixels' channels
            for (; j + 2 <= k; j += 2)
                pair = _mm_add_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j * 4)));
            pair = _mm_add_epi16(pair, _mm_srli_si128(pair, 8));
            alignas(16) std::uint16_t lanes[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes), pair);
            for (int c = 0; c < 4; ++c)
                sum[c] = lanes[c];
#endif
            for (; j < k; ++j)
                for (int c = 0; c < 4; ++c)
                    sum[c] += block[j * 4 + c];
            for (int c = 0; c < 4; ++c)
                dst[x * 4 + c] = uchar(((sum[c] + area / 2) * reciprocal) >> 40);
        }
    }
    return out;
}

} // namespace

QImage placeInCell(const QImage& frame, int target)
{
    if (frame.width() == target && frame.height() == target)
        return frame;
    QImage cell(target, target, QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull())
        return cell;
    cell.fill(0u);
    const int w = frame.width();
    const int h = frame.height();
    const int extent = std::max(w, h);
    if (extent == target) {
        blit(frame, cell, (target - w) / 2, (target - h) / 2);
        return cell;
    }
    if (extent < target && target % extent == 0) {
        const int k = target / extent;
        const int left = (target - w * k) / 2;
        const int top = (target - h * k) / 2;
        for (int y = 0; y < h * k; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(frame.constScanLine(y / k));
            auto* dst = reinterpret_cast<QRgb*>(cell.scanLine(top + y)) + left;
            for (int x = 0; x < w * k; ++x)
                dst[x] = src[x / k];
        }
        return cell;
    }
    const int sw = std::max(1, int(std::lround(double(w) * target / extent)));
    const int sh = std::max(1, int(std::lround(double(h) * target / extent)));
    // Smaller by a whole factor: the mean of each block, our own and exact; any other
    // factor by Qt's smooth scaling.
    const int k = extent / target;
    const bool byBlocks = extent > target && extent % target == 0 && w % k == 0 && h % k == 0 && k <= 16
        && frame.format() == QImage::Format_ARGB32_Premultiplied;
    QImage scaled = byBlocks ? boxDownscale(frame, k)
                             : frame.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return QImage();
    blit(scaled, cell, (target - sw) / 2, (target - sh) / 2);
    return cell;
}

} // namespace rt::ico::detail
