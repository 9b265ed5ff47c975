// The base level's size rule and scaling filter.
#include "textures/BaseLevel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The filter divides a sum of weighted components by the box's area and keeps the whole part;
// a result that is an integer in exact arithmetic must not fall to the one below through the
// rounding of the sum.
constexpr double TruncationSlack = 1e-6;

// The source pixels that output pixel `index` covers along one axis, and by how much.
struct Taps {
    int first = 0;
    std::vector<double> weights;  // for source pixels first, first + 1, ...
};

// Output pixel o of an axis scaled from `from` to `to` pixels covers [o * from / to,
// (o + 1) * from / to) of the source; each source pixel weighs by the length it shares.
std::vector<Taps> AxisTaps(int from, int to) {
    const double step = double(from) / double(to);
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    for (int o = 0; o < to; ++o) {
        const double low = o * step, high = (o + 1) * step;
        Taps& tap = taps[std::size_t(o)];
        tap.first = std::min(int(std::floor(low)), from - 1);
        for (int p = tap.first; p < from && p < high; ++p)
            tap.weights.push_back(std::min(high, p + 1.0) - std::max(low, double(p)));
    }
    return taps;
}

std::size_t PackedStride(int width, int components) {
    return std::size_t(width) * std::size_t(components);
}

TextureImage EmptyScaled(const PixelView& source, TextureSize size) {
    TextureImage image;
    image.width = size.width;
    image.height = size.height;
    image.components = source.components;
    const std::size_t row = PackedStride(size.width, source.components);
    image.rowAlignment = row % 4 == 0 ? 4 : 1;
    image.pixels.resize(row * std::size_t(size.height));
    return image;
}

// Each output pixel is the rounded mean of a 2 x 2 block.
void Halve(const PixelView& source, TextureImage& out) {
    const int c = source.components;
    const std::size_t outStride = out.RowStride();
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* low = source.pixels + std::size_t(2 * y) * source.stride;
        const uint8_t* high = low + source.stride;
        uint8_t* to = out.pixels.data() + std::size_t(y) * outStride;
        for (int x = 0; x < out.width; ++x) {
            for (int k = 0; k < c; ++k) {
                const std::size_t left = std::size_t(2 * x * c + k), right = left + std::size_t(c);
                to[x * c + k] = uint8_t((low[left] + low[right] + high[left] + high[right] + 2) / 4);
            }
        }
    }
}

// One source row filtered along x into `to` (output width x components).
void FilterRow(const uint8_t* from, int components, const std::vector<Taps>& columns,
               double* to) {
    for (std::size_t x = 0; x < columns.size(); ++x) {
        const Taps& tap = columns[x];
        const uint8_t* pixel = from + std::size_t(tap.first) * std::size_t(components);
        for (int k = 0; k < components; ++k) {
            double total = 0;
            for (std::size_t t = 0; t < tap.weights.size(); ++t)
                total += tap.weights[t] * pixel[t * std::size_t(components) + std::size_t(k)];
            to[x * std::size_t(components) + std::size_t(k)] = total;
        }
    }
}

// Separable area-weighted box filter: each output row sums its source rows, each filtered
// along x once and kept while later output rows still cover it.
void BoxFilter(const PixelView& source, TextureImage& out) {
    const int c = source.components;
    const std::vector<Taps> columns = AxisTaps(source.width, out.width);
    const std::vector<Taps> rows = AxisTaps(source.height, out.height);
    const double area = double(source.width) / out.width * (double(source.height) / out.height);
    const std::size_t outRow = PackedStride(out.width, c);

    // Output rows take source rows in order, so a ring one longer than the most rows one output
    // row covers holds every filtered row still needed.
    std::size_t ringSize = 1;
    for (const Taps& tap : rows) ringSize = std::max(ringSize, tap.weights.size() + 1);
    std::vector<double> ring(ringSize * outRow), sum(outRow);
    std::vector<int> ringRow(ringSize, -1);

    for (int y = 0; y < out.height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        const Taps& rowTaps = rows[std::size_t(y)];
        for (std::size_t r = 0; r < rowTaps.weights.size(); ++r) {
            const int sourceRow = rowTaps.first + int(r);
            const std::size_t slot = std::size_t(sourceRow) % ringSize;
            double* filtered = ring.data() + slot * outRow;
            if (ringRow[slot] != sourceRow) {
                FilterRow(source.pixels + std::size_t(sourceRow) * source.stride, c, columns,
                          filtered);
                ringRow[slot] = sourceRow;
            }
            const double weight = rowTaps.weights[r];
            for (std::size_t i = 0; i < outRow; ++i) sum[i] += weight * filtered[i];
        }
        uint8_t* to = out.pixels.data() + std::size_t(y) * out.RowStride();
        for (std::size_t i = 0; i < outRow; ++i)
            to[i] = uint8_t(std::min(255.0, sum[i] / area + TruncationSlack));
    }
}

}  // namespace

PixelView ViewOf(const TextureImage& image) {
    return {image.width, image.height, image.components, image.RowStride(), image.pixels.data()};
}

int NearestPowerOfTwo(int side) {
    int power = 1;
    while (side >= 4) {
        side >>= 1;
        power <<= 1;
    }
    // side is now 1, 2 or 3 times power: the first two bits of the original side.
    return side == 3 ? power * 4 : side == 2 ? power * 2 : power;
}

TextureSize BaseLevelSize(int width, int height, int maxSide) {
    TextureSize size{NearestPowerOfTwo(width), NearestPowerOfTwo(height)};
    while ((size.width > maxSide || size.height > maxSide) && (size.width > 1 || size.height > 1)) {
        size.width = std::max(1, size.width / 2);
        size.height = std::max(1, size.height / 2);
    }
    return size;
}

TextureImage ScaleImage(const PixelView& source, TextureSize size) {
    TextureImage out = EmptyScaled(source, size);
    if (source.width == 2 * size.width && source.height == 2 * size.height)
        Halve(source, out);
    else
        BoxFilter(source, out);
    return out;
}

TextureImage MakeBaseLevel(TextureImage image, int maxSide) {
    if (image.width < 1 || image.height < 1 || maxSide < 1) return image;
    const TextureSize size = BaseLevelSize(image.width, image.height, maxSide);
    if (size == TextureSize{image.width, image.height}) return image;
    return ScaleImage(ViewOf(image), size);
}
