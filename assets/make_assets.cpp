// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's pictures as PNG files into the directory given as the first argument.
// Run with QT_QPA_PLATFORM=offscreen when no display is available.
#include "Artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

bool save(const QImage& image, const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    // A null image and a failed write are reported alike. The result is returned rather than
    // aborting, so the remaining files are still attempted.
    if (image.isNull() || !image.save(path, "PNG")) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_assets OUTPUT_DIRECTORY\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    // An existing directory is used as is; otherwise it is created together with any missing
    // parents.
    if (!dir.exists() && !QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "make_assets: cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    for (int i = 0; i <= 4; ++i) {
        ok &= save(Artwork::Disc(i, 1), dir, QStringLiteral("disc%1.png").arg(i));
        // The scale-2 disc carries the @2x suffix that Qt looks for when loading high-DPI
        // variants.
        ok &= save(Artwork::Disc(i, 2), dir, QStringLiteral("disc%1@2x.png").arg(i));
    }
    ok &= save(Artwork::Icon(32), dir, QStringLiteral("icon.png"));
    for (int size : {16, 22, 24, 48, 64, 128, 256})
        ok &= save(Artwork::Icon(size), dir, QStringLiteral("icon-%1.png").arg(size));
    ok &= save(Artwork::Title(), dir, QStringLiteral("title.png"));
    // Exit code 1 means at least one file failed; 2 is kept for a missing argument.
    return ok ? 0 : 1;
}
