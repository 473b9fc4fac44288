#include "TextGrounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace Ferrowind::TextGrounds {

namespace {

/// Channels of one ground differ by at most this much from the colour where it was first met: flat
/// grounds are flat, and anti-aliased glyph edges differ by far more.
constexpr int groundTolerance = 10;
/// A region of one colour this large (at 1×) is a ground; no glyph of screen text is this large.
constexpr int groundArea = 600;
/// A smaller flat region is a ground when it is a block at least this wide and high (at 1×) that fills most
/// of its bounding box (a pixelated disc fills about three quarters): a swatch or an icon, not a glyph.
constexpr int blockSide = 10;
constexpr double blockFill = 0.6;
/// How far (at 1×) the anti-aliased rim of a block reaches beyond its flat inside, and how far the blended
/// edge between two grounds reaches into each.
constexpr int blockRim = 2;
/// A pixel on the edge between two grounds is their blend: its colour lies this close to the line between
/// the two grounds' colours.
constexpr double blendTolerance = 24;
/// Ink is judged against the ground it is nearest to, but only this far (at 1×) from it.
constexpr int groundReach = 40;
/// The strongest ink on a ground is taken to be at least this far from it, so that faint noise on a ground
/// without text is not stretched into black.
constexpr double minimumContrast = 48;

constexpr int32_t unseen = -1;
constexpr int32_t noGround = -2;

struct Rgb {
    int red = 0, green = 0, blue = 0;
};

/// Calls `f(x, y)` for the pixels left, right, above and below (x, y) that lie inside the image.
template <typename F> void forEachNeighbour(int x, int y, int width, int height, F&& f) {
    if (x > 0) {
        f(x - 1, y);
    }
    if (x + 1 < width) {
        f(x + 1, y);
    }
    if (y > 0) {
        f(x, y - 1);
    }
    if (y + 1 < height) {
        f(x, y + 1);
    }
}

Rgb rgbOf(QRgb pixel) {
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

bool similar(const Rgb& a, const Rgb& b) {
    return std::abs(a.red - b.red) <= groundTolerance && std::abs(a.green - b.green) <= groundTolerance &&
           std::abs(a.blue - b.blue) <= groundTolerance;
}

double distance(const Rgb& a, const Rgb& b) {
    const double red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
    return std::sqrt(red * red + green * green + blue * blue);
}

/// Whether `colour` is a blend of `a` and `b`: it lies near the line between them, between the two.
bool isBlendOf(const Rgb& colour, const Rgb& a, const Rgb& b) {
    const double dr = b.red - a.red, dg = b.green - a.green, db = b.blue - a.blue;
    const double length = dr * dr + dg * dg + db * db;
    if (length == 0) {
        return false;
    }
    const double t = std::clamp(
        ((colour.red - a.red) * dr + (colour.green - a.green) * dg + (colour.blue - a.blue) * db) / length,
        0.0, 1.0);
    const double red = colour.red - (a.red + t * dr), green = colour.green - (a.green + t * dg),
                 blue = colour.blue - (a.blue + t * db);
    return std::sqrt(red * red + green * green + blue * blue) <= blendTolerance;
}

struct Grounds {
    int width = 0;
    int height = 0;
    /// Per pixel: the index of its ground, or `noGround` for ink.
    std::vector<int32_t> label;
    std::vector<Rgb> colour;
    /// Per ground: whether it is a small solid block (a swatch) rather than a large ground or a badge with
    /// text in it.
    std::vector<bool> swatch;
};

/// Whether every row of a region is one unbroken run: a swatch, not a badge with text cut out of it.
bool isSolid(const std::vector<int32_t>& region, int width, int top, int rows) {
    std::vector<int> first(std::size_t(rows), std::numeric_limits<int>::max()), last(std::size_t(rows), -1),
        count(std::size_t(rows), 0);
    for (const int32_t index : region) {
        const std::size_t row = std::size_t(index / width - top);
        const int x = index % width;
        first[row] = std::min(first[row], x);
        last[row] = std::max(last[row], x);
        ++count[row];
    }
    for (std::size_t row = 0; row < std::size_t(rows); ++row) {
        if (count[row] != last[row] - first[row] + 1) {
            return false;
        }
    }
    return true;
}

/// Flood-fills every region of one colour and keeps those that are grounds.
Grounds groundsOf(const QImage& image, int scale) {
    const int width = image.width(), height = image.height();
    Grounds grounds{
        width, height, std::vector<int32_t>(std::size_t(width) * std::size_t(height), unseen), {}, {}};
    std::vector<int32_t> region;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t start = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (grounds.label[start] != unseen) {
                continue;
            }
            const Rgb seed = rgbOf(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
            const int32_t candidate = int32_t(grounds.colour.size());
            region.assign(1, int32_t(start));
            grounds.label[start] = candidate;
            int left = x, right = x, top = y, bottom = y;
            for (std::size_t next = 0; next < region.size(); ++next) {
                const int px = region[next] % width, py = region[next] / width;
                left = std::min(left, px), right = std::max(right, px);
                top = std::min(top, py), bottom = std::max(bottom, py);
                const auto visit = [&](int nx, int ny) {
                    const std::size_t index = std::size_t(ny) * std::size_t(width) + std::size_t(nx);
                    if (grounds.label[index] == unseen &&
                        similar(seed, rgbOf(reinterpret_cast<const QRgb*>(image.constScanLine(ny))[nx]))) {
                        grounds.label[index] = candidate;
                        region.push_back(int32_t(index));
                    }
                };
                forEachNeighbour(px, py, width, height, visit);
            }
            const int boxWidth = right - left + 1, boxHeight = bottom - top + 1;
            const double area = double(region.size());
            // A crop of a single word is mostly ground, however small it is.
            const bool large =
                area >= std::min(double(groundArea) * scale * scale, 0.3 * double(width) * double(height));
            const bool block = std::min(boxWidth, boxHeight) >= blockSide * scale &&
                               area >= blockFill * double(boxWidth) * double(boxHeight);
            if (large || block) {
                grounds.colour.push_back(seed);
                grounds.swatch.push_back(!large && isSolid(region, width, top, boxHeight));
            } else {
                for (const int32_t index : region) {
                    grounds.label[std::size_t(index)] = noGround;
                }
            }
        }
    }
    return grounds;
}

/// For every pixel the ground nearest to it (breadth first, 4-connected) within `reach` steps, and how
/// many steps away it is; `noGround` beyond.
struct Nearest {
    std::vector<int32_t> ground;
    std::vector<uint16_t> steps;
};

Nearest nearestGrounds(const Grounds& grounds, int reach) {
    Nearest nearest{std::vector<int32_t>(grounds.label.size(), noGround),
                    std::vector<uint16_t>(grounds.label.size(), 0)};
    std::vector<int32_t> frontier;
    for (std::size_t index = 0; index < grounds.label.size(); ++index) {
        if (grounds.label[index] >= 0) {
            nearest.ground[index] = grounds.label[index];
            frontier.push_back(int32_t(index));
        }
    }
    const int width = grounds.width, height = grounds.height;
    std::vector<int32_t> following;
    for (int step = 1; step <= reach && !frontier.empty(); ++step) {
        following.clear();
        for (const int32_t index : frontier) {
            const int x = index % width, y = index / width;
            const auto spread = [&](int nx, int ny) {
                const std::size_t neighbour = std::size_t(ny) * std::size_t(width) + std::size_t(nx);
                if (nearest.ground[neighbour] == noGround) {
                    nearest.ground[neighbour] = nearest.ground[std::size_t(index)];
                    nearest.steps[neighbour] = uint16_t(step);
                    following.push_back(int32_t(neighbour));
                }
            };
            forEachNeighbour(x, y, width, height, spread);
        }
        std::swap(frontier, following);
    }
    return nearest;
}

/// Per pixel, whether it lies on the blended edge between two grounds: the anti-aliased outline of a card,
/// a banner, a tile or a rounded corner, not ink. Text seldom comes this close to the edge of its ground,
/// and its own edges blend its ground with the ink's colour, not with a neighbouring ground's.
std::vector<bool> edgesBetweenGrounds(const QImage& colour, const Grounds& grounds, const Nearest& nearest,
                                      int reach) {
    const int width = grounds.width, height = grounds.height;
    std::vector<bool> edge(grounds.label.size(), false);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t index = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const int32_t own = nearest.ground[index];
            if (grounds.label[index] != noGround || own < 0 || nearest.steps[index] > reach) {
                continue;
            }
            const Rgb pixel = rgbOf(row[x]);
            const Rgb& ownColour = grounds.colour[std::size_t(own)];
            for (int ny = std::max(0, y - reach); ny <= std::min(height - 1, y + reach) && !edge[index];
                 ++ny) {
                for (int nx = std::max(0, x - reach); nx <= std::min(width - 1, x + reach); ++nx) {
                    const int32_t other =
                        grounds.label[std::size_t(ny) * std::size_t(width) + std::size_t(nx)];
                    if (other >= 0 && other != own &&
                        isBlendOf(pixel, ownColour, grounds.colour[std::size_t(other)])) {
                        edge[index] = true;
                        break;
                    }
                }
            }
        }
    }
    return edge;
}

} // namespace

QImage darkOnLight(const QImage& image, int scale) {
    const QImage colour = image.convertToFormat(QImage::Format_RGB32);
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const Grounds grounds = groundsOf(colour, std::max(1, scale));
    const Nearest near = nearestGrounds(grounds, groundReach * std::max(1, scale));
    const std::vector<int32_t>& nearest = near.ground;
    const int rim = blockRim * std::max(1, scale);
    const std::vector<bool> edge = edgesBetweenGrounds(colour, grounds, near, rim);
    // The anti-aliased rim of a swatch is part of the swatch, not a ring of ink around it; the blended edge
    // between two grounds is no ink either.
    const auto belongsToGround = [&](std::size_t index) {
        return edge[index] || (nearest[index] >= 0 && grounds.swatch[std::size_t(nearest[index])] &&
                               near.steps[index] <= rim);
    };

    std::vector<double> strongest(grounds.colour.size(), minimumContrast);
    const int width = colour.width();
    const auto inkAt = [&](int x, int y) {
        const std::size_t index = std::size_t(y) * std::size_t(width) + std::size_t(x);
        const int32_t ground = nearest[index];
        return distance(rgbOf(reinterpret_cast<const QRgb*>(colour.constScanLine(y))[x]),
                        grounds.colour[std::size_t(ground)]);
    };
    for (int y = 0; y < colour.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t index = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (grounds.label[index] == noGround && nearest[index] >= 0 && !belongsToGround(index)) {
                double& ground = strongest[std::size_t(nearest[index])];
                ground = std::max(ground, inkAt(x, y));
            }
        }
    }

    QImage result(colour.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < colour.height(); ++y) {
        uchar* row = result.scanLine(y);
        const uchar* plain = grey.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t index = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (grounds.label[index] >= 0 || belongsToGround(index)) {
                row[x] = 255;
            } else if (nearest[index] >= 0) {
                const double ink = std::min(1.0, inkAt(x, y) / strongest[std::size_t(nearest[index])]);
                row[x] = uchar(std::lround(255 * (1 - ink)));
            } else {
                row[x] = plain[x];
            }
        }
    }
    return result;
}

} // namespace Ferrowind::TextGrounds
