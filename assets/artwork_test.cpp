// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the properties of the drawn pictures that the game relies on.
#include "Artwork.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

// Failures are recorded through EXPECT_TRUE, so one broken check does not stop the remaining
// checks in the same test.
#define CHECK(condition) EXPECT_TRUE(condition)

namespace {

TEST(Artwork, DiscsAreFlatCirclesWithAnOutlineOfOneDevicePixelPerScale)
{
    const QRgb fills[5] = {qRgb(255, 255, 255), qRgb(123, 123, 255), qRgb(255, 123, 123),
                           qRgb(123, 255, 123), qRgb(255, 255, 0)};
    const QRgb black = qRgb(0, 0, 0);
    // Five discs at scales 1 and 2 give ten images, each held to the rules the header states for
    // Disc.
    for (int scale : {1, 2}) {
        for (int i = 0; i < 5; ++i) {
            const QImage disc = Artwork::Disc(i, scale);
            const int n = 28 * scale;
            CHECK(disc.width() == n && disc.height() == n);
            CHECK(disc.format() == QImage::Format_ARGB32);
            CHECK(disc.devicePixelRatio() == scale);
            bool oneBitAlpha = true, flatColours = true, symmetric = true;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const QRgb p = disc.pixel(x, y);
                    oneBitAlpha &= qAlpha(p) == 0 || qAlpha(p) == 255;
                    flatColours &= qAlpha(p) == 0 || p == fills[i] || p == black;
                    // Equality with the left-right mirror and with the transposed pixel together
                    // imply all eight symmetries of the square.
                    symmetric &= p == disc.pixel(n - 1 - x, y) && p == disc.pixel(y, x);
                }
            CHECK(oneBitAlpha);
            CHECK(flatColours);
            CHECK(symmetric);
            // Corners lie outside the circle: for n = 28 the pixel at (0, 0) gives (2*0+1-28)^2
            // twice, 729 + 729 = 1458, which is not below 28^2 = 784.
            for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {0, n - 1}, {n - 1, n - 1}})
                CHECK(qAlpha(disc.pixel(x, y)) == 0);
            CHECK(disc.pixel(n / 2, n / 2) == fills[i]);
            // Along the middle row the outline is exactly `scale` pixels wide on each side,
            // and the circle reaches the edges of the square.
            const int mid = n / 2;
            // For n = 28, mid = 14, and the edge pixel (0, 14) gives 729 + 1 = 730 < 784, so the
            // circle touches the square's sides on the middle row.
            CHECK(qAlpha(disc.pixel(0, mid)) == 255 && qAlpha(disc.pixel(n - 1, mid)) == 255);
            for (int k = 0; k < scale; ++k)
                CHECK(disc.pixel(k, mid) == black && disc.pixel(n - 1 - k, mid) == black);
            CHECK(disc.pixel(scale, mid) == fills[i]);
            // The outline is every disc pixel within `scale` pixels of the outside, and nothing else.
            auto outside = [&](int x, int y) {
                return x < 0 || y < 0 || x >= n || y >= n || qAlpha(disc.pixel(x, y)) == 0;
            };
            bool outlineExact = true;
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    if (outside(x, y))
                        continue;
                    // The outline rule is rebuilt here from the picture alone, using the same
                    // round neighbourhood of radius `scale`, so outlineExact only holds if black
                    // pixels and near-outside pixels match both ways.
                    bool nearOutside = false;
                    for (int dy = -scale; dy <= scale; ++dy)
                        for (int dx = -scale; dx <= scale; ++dx)
                            nearOutside |= dx * dx + dy * dy <= scale * scale && outside(x + dx, y + dy);
                    outlineExact &= nearOutside == (disc.pixel(x, y) == black);
                }
            CHECK(outlineExact);
        }
    }
    // Index 5 is past the last fill, so a null image is expected.
    CHECK(Artwork::Disc(5).isNull());
}

TEST(Artwork, IconIsOpaqueAtEverySize)
{
    // Sizes 16 and 22 fall below 24, where the lighter faces are skipped. At 32 the glint is one
    // device pixel wide and drawn without smoothing, so exact red and exact lump yellow must still
    // appear.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon = Artwork::Icon(size);
        CHECK(icon.width() == size && icon.height() == size);
        bool opaque = true, hasRed = false, hasYellow = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = icon.pixel(x, y);
                opaque &= qAlpha(p) == 255;
                hasRed |= p == qRgb(255, 0, 0);
                hasYellow |= p == qRgb(255, 255, 64);
            }
        CHECK(opaque);
        CHECK(hasRed);
        CHECK(hasYellow);
        // The top-left pixel is never covered by a lump, so it keeps the ground colour.
        CHECK(icon.pixel(0, 0) == qRgb(193, 246, 124));
    }
}

TEST(Artwork, TitleCarriesTheRedLetteringAndTheVersion)
{
    const QImage title = Artwork::Title();
    CHECK(title.width() == 169 && title.height() == 121);
    CHECK(!title.hasAlphaChannel());
    // Drawing must be repeatable: two calls have to compare equal pixel for pixel.
    CHECK(title == Artwork::Title());

    int red = 0;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if (title.pixel(x, y) == qRgb(255, 64, 64)) {
                // Pure face red must stay above row 91; the lower title line is placed with its
                // outline bottom at y 88.
                CHECK(y < 91);
                ++red;
            }
    CHECK(red > 1500);

    // The version label only changes the lower left corner.
    const QImage other = Artwork::Title(QStringLiteral("2.5"));
    bool changed = false, confined = true;
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x)
            if (title.pixel(x, y) != other.pixel(x, y)) {
                changed = true;
                // Only a margin around the label box (x 10..92, y 101..117) may change, leaving
                // room for the rim and the offset shadow.
                confined &= x >= 5 && x <= 97 && y >= 96;
            }
    CHECK(changed);
    CHECK(confined);
}

// The committed pictures are the ones the code draws: regenerate them after changing the drawing.
TEST(Artwork, CommittedPicturesMatchTheDrawing)
{
    for (int i = 0; i < 5; ++i) {
        // A missing file loads as a null image and fails the comparison.
        const QImage file(QStringLiteral(ARTWORK_DIR "/disc%1.png").arg(i));
        EXPECT_EQ(file.convertToFormat(QImage::Format_ARGB32), Artwork::Disc(i)) << "disc " << i;
    }
    const QImage icon(QStringLiteral(ARTWORK_DIR "/icon.png"));
    EXPECT_EQ(icon.convertToFormat(QImage::Format_RGB32), Artwork::Icon(32));
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is selected before QGuiApplication is built, so the tests run without
    // a display while fonts stay available.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
