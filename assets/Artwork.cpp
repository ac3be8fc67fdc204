// SPDX-License-Identifier: GPL-3.0-or-later
#include "Artwork.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Artwork {

namespace {

// ---------------------------------------------------------------------------
// Discs
// ---------------------------------------------------------------------------

constexpr int kDiscSize = 28;

constexpr std::array<QRgb, 5> kDiscFill = {
    0xffffffffu, // flash disc: white
    0xff7b7bffu, // 1: (123,123,255)
    0xffff7b7bu, // 2: (255,123,123)
    0xff7bff7bu, // 3: (123,255,123)
    0xffffff00u, // 4: (255,255,0)
};

// ---------------------------------------------------------------------------
// Small deterministic random numbers and noise
// ---------------------------------------------------------------------------

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_;
};

double latticeValue(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xffffffu) / double(0xffffff);
}

double smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// Value noise in [0, 1].
double valueNoise(double x, double y, std::uint32_t seed)
{
    const int xi = int(std::floor(x));
    const int yi = int(std::floor(y));
    const double fx = smooth(x - xi);
    const double fy = smooth(y - yi);
    const double a = latticeValue(xi, yi, seed);
    const double b = latticeValue(xi + 1, yi, seed);
    const double c = latticeValue(xi, yi + 1, seed);
    const double d = latticeValue(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) * (1.0 - fy) + (c + (d - c) * fx) * fy;
}

// Several octaves of value noise, roughly in [0, 1].
double fractalNoise(double x, double y, std::uint32_t seed, int octaves)
{
    double sum = 0.0;
    double amp = 0.5;
    double norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * valueNoise(x, y, seed + std::uint32_t(i) * 101u);
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum / norm;
}

int clampByte(double v) { return std::clamp(int(std::lround(v)), 0, 255); }

// ---------------------------------------------------------------------------
// Icon
// ---------------------------------------------------------------------------

QPolygonF polygon(std::initializer_list<QPointF> points) { return QPolygonF(QList<QPointF>(points)); }

// ---------------------------------------------------------------------------
// Title picture: a heap of lumps shaded pixel by pixel
// ---------------------------------------------------------------------------

struct Facet {
    double u, v;   // seed point inside the lump, in the lump's unit frame
    double tx, ty; // tilt of the facet plane
};

struct Lump {
    double cx, cy, rx, ry;
    double cosA, sinA;
    std::vector<std::pair<double, double>> corners; // outline polygon in the lump's unit frame, by angle
    std::vector<double> cornerAngles;
    double r, g, b;   // base colour
    double shine;     // strength of the specular glint
    std::vector<Facet> facets;
    std::uint32_t grain; // noise seed of the surface texture
};

struct LumpHit {
    double u = 0, v = 0; // position in the lump's frame, divided by the local radius
    double d = 2.0;      // distance from the centre, 1 at the rim
};

LumpHit locate(const Lump& lump, double x, double y)
{
    const double dx = x - lump.cx;
    const double dy = y - lump.cy;
    const double u = (dx * lump.cosA + dy * lump.sinA) / lump.rx;
    const double v = (-dx * lump.sinA + dy * lump.cosA) / lump.ry;
    LumpHit hit;
    const double len = std::sqrt(u * u + v * v);
    if (len > 1.2)
        return hit;
    if (len < 1e-9) {
        hit.d = 0.0;
        return hit;
    }
    // Distance from the centre to the polygon edge along the direction of (u, v).
    double theta = std::atan2(v, u);
    if (theta < lump.cornerAngles.front())
        theta += 6.283185307179586;
    const std::size_t n = lump.corners.size();
    std::size_t i = 0;
    while (i + 1 < n && lump.cornerAngles[i + 1] <= theta)
        ++i;
    const auto [ax, ay] = lump.corners[i];
    const auto [bx, by] = lump.corners[(i + 1) % n];
    const double ex = bx - ax, ey = by - ay;
    const double dirx = u / len, diry = v / len;
    const double denom = dirx * ey - diry * ex;
    const double radius = std::fabs(denom) < 1e-9 ? 1.0 : (ax * ey - ay * ex) / denom;
    hit.u = u / radius;
    hit.v = v / radius;
    hit.d = len / radius;
    return hit;
}

std::vector<Lump> makeHeap(int width, int height)
{
    Random rng(0x5a2b0c1du);
    struct Tint { double r, g, b, shine; };
    const std::array<Tint, 7> tints = {{
        {186, 196, 64, 0.55},  // yellow-green ore
        {160, 178, 52, 0.45},  // olive ore
        {206, 206, 92, 0.60},  // pale yellow ore
        {138, 160, 60, 0.40},  // green ore
        {132, 132, 128, 0.20}, // grey rock
        {164, 164, 158, 0.25}, // light grey rock
        {104, 106, 102, 0.15}, // dark grey rock
    }};

    std::vector<Lump> lumps;
    // Scattered over a jittered grid; lumps further down are closer to the eye and larger.
    const double cell = 13.0;
    for (double gy = -6.0; gy < height + 12.0; gy += cell * 0.8) {
        for (double gx = -8.0; gx < width + 12.0; gx += cell) {
            const double depth = std::clamp(gy / height, 0.0, 1.0);
            const double size = (8.0 + 6.5 * depth) * rng.range(0.75, 1.45);
            Lump lump;
            lump.cx = gx + rng.range(-cell * 0.5, cell * 0.5);
            lump.cy = gy + rng.range(-cell * 0.4, cell * 0.4);
            lump.rx = size * rng.range(0.95, 1.3);
            lump.ry = size * rng.range(0.7, 1.0);
            const double angle = rng.range(-0.9, 0.9);
            lump.cosA = std::cos(angle);
            lump.sinA = std::sin(angle);
            // An angular outline: a convex-ish polygon of 5 to 8 corners.
            const int cornerCount = 5 + int(rng.next() % 4);
            const double start = rng.range(-3.14159, -3.14159 + 0.8);
            for (int k = 0; k < cornerCount; ++k) {
                const double a = start + (k + rng.range(-0.3, 0.3)) * 6.283185307179586 / cornerCount;
                const double r = rng.range(0.8, 1.05);
                lump.cornerAngles.push_back(a);
                lump.corners.emplace_back(r * std::cos(a), r * std::sin(a));
            }
            const Tint& t = tints[std::size_t(rng.next() % tints.size())];
            const double vary = rng.range(0.88, 1.1);
            lump.r = t.r * vary;
            lump.g = t.g * vary;
            lump.b = t.b * vary;
            lump.shine = t.shine;
            // Faces: one around each corner leaning outwards, plus a top face.
            for (const auto& [cu, cv] : lump.corners)
                lump.facets.push_back({cu * 0.6, cv * 0.6, cu * 0.7 + rng.range(-0.25, 0.25),
                                       cv * 0.7 + rng.range(-0.25, 0.25)});
            lump.facets.push_back({rng.range(-0.2, 0.2), rng.range(-0.2, 0.2), rng.range(-0.2, 0.2),
                                   rng.range(-0.2, 0.2)});
            lump.grain = std::uint32_t(rng.next());
            lumps.push_back(lump);
        }
    }
    // Paint from back to front.
    std::stable_sort(lumps.begin(), lumps.end(),
                     [](const Lump& a, const Lump& b) { return a.cy + a.ry < b.cy + b.ry; });
    return lumps;
}

// Index of the front-most lump covering (x, y), or -1 for a gap in the heap.
int frontLump(const std::vector<Lump>& lumps, double x, double y, LumpHit* hitOut)
{
    for (int i = int(lumps.size()) - 1; i >= 0; --i) {
        const LumpHit hit = locate(lumps[std::size_t(i)], x, y);
        if (hit.d < 1.0) {
            if (hitOut)
                *hitOut = hit;
            return i;
        }
    }
    return -1;
}

void paintHeap(QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const std::vector<Lump> lumps = makeHeap(w, h);

    // Light from the upper left, slightly in front.
    const double lx = -0.52, ly = -0.62, lz = 0.58;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    const double Lx = lx / ll, Ly = ly / ll, Lz = lz / ll;
    // Direction towards the light within the picture plane, for cast shadows.
    const double pl = std::sqrt(lx * lx + ly * ly);
    const double sx = lx / pl, sy = ly / pl;

    for (int py = 0; py < h; ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < w; ++px) {
            const double x = px + 0.5;
            const double y = py + 0.5;
            const double grain = (latticeValue(px, py, 977u) - 0.5) * 10.0;

            LumpHit hit;
            const int index = frontLump(lumps, x, y, &hit);
            if (index < 0) {
                // Deep gap between lumps.
                const double n = fractalNoise(x * 0.3, y * 0.3, 31u, 3);
                const double v = 18.0 + 22.0 * n + grain;
                line[px] = qRgb(clampByte(v), clampByte(v * 1.05), clampByte(v * 0.85));
                continue;
            }
            const Lump& lump = lumps[std::size_t(index)];

            // Rounded body...
            const double d2 = std::min(hit.d * hit.d, 1.0);
            double nx = hit.u * 0.9;
            double ny = hit.v * 0.9;
            double nz = std::sqrt(1.0 - d2) * 0.9 + 0.15;
            // ...broken into flat, angular faces.
            double best = 1e9;
            const Facet* facet = nullptr;
            for (const Facet& f : lump.facets) {
                const double du = hit.u - f.u, dv = hit.v - f.v;
                const double dist = du * du + dv * dv;
                if (dist < best) {
                    best = dist;
                    facet = &f;
                }
            }
            if (facet) {
                nx = nx * 0.45 + facet->tx * 0.55;
                ny = ny * 0.45 + facet->ty * 0.55;
                nz = nz * 0.45 + 0.55;
            }
            // Rough surface: bend the normal with the slope of a noise field.
            const double e = 0.7;
            const double n0 = fractalNoise(x * 0.45, y * 0.45, lump.grain, 3);
            const double nxs = fractalNoise((x + e) * 0.45, y * 0.45, lump.grain, 3);
            const double nys = fractalNoise(x * 0.45, (y + e) * 0.45, lump.grain, 3);
            nx -= (nxs - n0) * 2.2;
            ny -= (nys - n0) * 2.2;
            const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl;
            ny /= nl;
            nz /= nl;

            const double diffuse = std::max(0.0, nx * Lx + ny * Ly + nz * Lz);
            // Specular: reflect the light about the normal, viewer looks along +z.
            const double rz = 2.0 * (nx * Lx + ny * Ly + nz * Lz) * nz - Lz;
            const double specular = std::pow(std::max(0.0, rz), 24.0) * lump.shine;

            double shade = 0.22 + 0.95 * diffuse;
            // Darker towards the rim where the lump curves away.
            if (hit.d > 0.78)
                shade *= 1.0 - 0.45 * smooth(std::min(1.0, (hit.d - 0.78) / 0.22));
            // Shadow cast by lumps lying further in front, towards the light.
            int covered = 0;
            for (double t : {1.5, 3.0, 4.5}) {
                const int other = frontLump(lumps, x + sx * t, y + sy * t, nullptr);
                if (other > index)
                    ++covered;
            }
            shade *= 1.0 - 0.17 * covered;

            const double tex = 0.82 + 0.36 * fractalNoise(x * 1.3, y * 1.3, lump.grain ^ 0x55u, 2);
            const double glow = specular * 255.0;
            line[px] = qRgb(clampByte(lump.r * shade * tex + glow + grain),
                            clampByte(lump.g * shade * tex + glow + grain),
                            clampByte(lump.b * shade * tex + glow * 0.9 + grain));
        }
    }
}

// Fine diagonal hatching laid over the whole picture.
void hatch(QImage& image)
{
    for (int py = 0; py < image.height(); ++py) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(py));
        for (int px = 0; px < image.width(); ++px) {
            if ((px + py) % 3 != 0)
                continue;
            const QRgb c = line[px];
            line[px] = qRgb(qRed(c) * 4 / 5, qGreen(c) * 4 / 5, qBlue(c) * 4 / 5);
        }
    }
}

// Outline of a text line, slanted to the right.
QPainterPath slantedText(const QString& text, const QFont& font, double slant)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    return QTransform().shear(-slant, 0).map(path);
}

// Draws a lettering path: a soft dark shadow, a dark rim, then the flat coloured face.
// The face is thickened by a stroke of its own colour so that the letters read as bold.
void paintLettering(QPainter& painter, const QPainterPath& path, const QColor& face, const QColor& rim,
                    double rimWidth, double boldWidth, double shadowOffset)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);

    QPainterPath shadow = path.translated(shadowOffset, shadowOffset);
    painter.setPen(QPen(QColor(0, 0, 0, 150), rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0, 0, 0, 150));
    painter.drawPath(shadow);

    painter.setPen(QPen(rim, rimWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(rim);
    painter.drawPath(path);

    painter.setPen(QPen(face, boldWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(face);
    painter.drawPath(path);
    painter.restore();
}

} // namespace

QImage Disc(int index, int scale)
{
    if (index < 0 || index >= int(kDiscFill.size()))
        return {};
    const int s = std::max(1, scale);
    const int n = kDiscSize * s;

    // A pixel belongs to the disc when its centre lies inside the circle of diameter n.
    // In doubled integer coordinates the test is exact: (2x+1-n)^2 + (2y+1-n)^2 < n^2.
    std::vector<char> inside(std::size_t(n) * std::size_t(n), 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const long long dx = 2LL * x + 1 - n;
            const long long dy = 2LL * y + 1 - n;
            inside[std::size_t(y) * std::size_t(n) + std::size_t(x)] = dx * dx + dy * dy < 1LL * n * n;
        }
    auto covered = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < n && y < n && inside[std::size_t(y) * std::size_t(n) + std::size_t(x)];
    };

    // The outline is every disc pixel lying within s pixels (centre to centre) of a pixel outside
    // the disc. For s = 1 these are the disc pixels with an empty pixel to the left, right, above
    // or below: a closed line exactly one pixel wide.
    std::vector<std::pair<int, int>> reach;
    for (int dy = -s; dy <= s; ++dy)
        for (int dx = -s; dx <= s; ++dx)
            if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= s * s)
                reach.emplace_back(dx, dy);

    QImage image(n, n, QImage::Format_ARGB32);
    const QRgb fill = kDiscFill[std::size_t(index)];
    const QRgb outline = qRgba(0, 0, 0, 255);
    const QRgb clear = qRgba(0, 0, 0, 0);
    for (int y = 0; y < n; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < n; ++x) {
            if (!covered(x, y)) {
                line[x] = clear;
                continue;
            }
            bool edge = false;
            for (const auto& [dx, dy] : reach)
                if (!covered(x + dx, y + dy)) {
                    edge = true;
                    break;
                }
            line[x] = edge ? outline : fill;
        }
    }
    image.setDevicePixelRatio(s);
    return image;
}

QImage Icon(int size)
{
    size = std::max(8, size);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(193, 246, 124));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The drawing is laid out on a 32x32 grid; lines are at least one device pixel wide.
    const double unit = size / 32.0;
    painter.scale(unit, unit);
    const double line = std::max(1.0, std::round(unit)) / unit;

    const QPen outlinePen(Qt::black, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    struct Piece {
        QPolygonF body;
        QPolygonF lit; // lighter face towards the upper left
        QColor colour;
    };
    const std::array<Piece, 3> pieces = {{
        // Yellow lump at the back, on the upper left.
        {polygon({{3.5, 14.5}, {6.5, 8.5}, {11.5, 5.5}, {16.5, 7.5}, {19.5, 12.5}, {17.5, 18.5}, {9.5, 20.5}, {4.5, 18.5}}),
         polygon({{6.5, 8.5}, {11.5, 5.5}, {16.5, 7.5}, {11.5, 11.5}}),
         QColor(255, 255, 64)},
        // Dark grey lump on the right, in front of the yellow one.
        {polygon({{13.5, 14.5}, {17.5, 9.5}, {24.5, 8.5}, {29.5, 12.5}, {30.5, 20.5}, {27.5, 26.5}, {20.5, 28.5}, {14.5, 24.5}}),
         polygon({{17.5, 9.5}, {24.5, 8.5}, {29.5, 12.5}, {22.5, 15.5}}),
         QColor(128, 128, 128)},
        // Light grey lump in front, at the bottom left.
        {polygon({{1.5, 24.5}, {4.5, 18.5}, {10.5, 16.5}, {17.5, 17.5}, {21.5, 22.5}, {20.5, 28.5}, {15.5, 30.5}, {5.5, 30.5}}),
         polygon({{4.5, 18.5}, {10.5, 16.5}, {17.5, 17.5}, {11.5, 21.5}}),
         QColor(192, 192, 192)},
    }};

    for (const Piece& piece : pieces) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(piece.colour);
        painter.drawPolygon(piece.body);
        if (size >= 24) {
            painter.setBrush(piece.colour.lighter(125));
            painter.drawPolygon(piece.lit);
        }
        painter.setPen(outlinePen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(piece.body);
    }

    // Glint: three short red strokes above the yellow lump.
    // The ends sit on device pixel centres so that thin strokes stay sharp at small sizes.
    auto snap = [unit](double x, double y) {
        return QPointF((std::floor(x * unit) + 0.5) / unit, (std::floor(y * unit) + 0.5) / unit);
    };
    // One-pixel strokes are drawn without smoothing so that they stay pure red.
    painter.setRenderHint(QPainter::Antialiasing, line * unit > 1.5);
    painter.setPen(QPen(QColor(255, 0, 0), line, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(snap(11.5, 0.5), snap(11.5, 3.5));
    painter.drawLine(snap(5.5, 1.5), snap(7.5, 3.5));
    painter.drawLine(snap(17.5, 1.5), snap(15.5, 3.5));
    painter.end();
    return image;
}

QImage Title(const QString& version)
{
    constexpr int kWidth = 169;
    constexpr int kHeight = 121;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    paintHeap(image);
    hatch(image);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Title lettering over two staggered lines.
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(50);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    const double slant = 0.22;
    QPainterPath first = slantedText(QStringLiteral("鈴星"), font, slant);
    QPainterPath second = slantedText(QStringLiteral("鉱"), font, slant);
    const QRectF b1 = first.boundingRect();
    const QRectF b2 = second.boundingRect();
    first.translate(5.0 - b1.left(), 4.0 - b1.top());
    second.translate(kWidth - 5.0 - b2.right(), 88.0 - b2.bottom());

    const QColor red(255, 64, 64);
    const QColor darkRed(56, 0, 0);
    paintLettering(painter, first, red, darkRed, 4.0, 1.4, 2.5);
    paintLettering(painter, second, red, darkRed, 4.0, 1.4, 2.5);

    // Version label at the lower left, fitted into x 9..93, y 100..118.
    QFont latin(QStringLiteral("IPAPGothic"));
    latin.setPixelSize(20);
    latin.setBold(true);
    latin.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath label = slantedText(QStringLiteral("Ver ") + version, latin, slant);
    const QRectF box(10.0, 101.0, 82.0, 16.0);
    QRectF lb = label.boundingRect();
    const double fit = std::min({1.0, box.width() / lb.width(), box.height() / lb.height()});
    label = QTransform::fromScale(fit, fit).map(label);
    lb = label.boundingRect();
    label.translate(box.left() - lb.left(), box.bottom() - lb.bottom());
    paintLettering(painter, label, QColor(0, 192, 0), QColor(0, 40, 0), 2.6, 0.8, 1.5);
    painter.end();
    return image;
}

} // namespace Artwork
