// kivo_artgen OUT_DIR: draws every picture the builder ships and writes them beside it,
//   OUT_DIR/data/dicon.ico   default program icon, 16, 32, 48 and 256 px, PNG images
//   OUT_DIR/data/splash.png  480 x 300 splash with per-pixel transparency
//   OUT_DIR/data/1.jpg       145 x 105 default picture of a new Image item
//   OUT_DIR/data/a.jpg b c   120 x 53 Image Button: mouse off, mouse on, mouse down
//   OUT_DIR/data/3.jpg       264 x 17 Track Bar background
//   OUT_DIR/data/2.jpg 4.jpg 11 x 17 Track Bar thumb: mouse on, mouse down
//   OUT_DIR/data/icons/kivo-<size>.png  the builder's own icon for the desktop's theme
//   OUT_DIR/data/fnheader-open.png, fnheader-closed.png  462 x 40 Functions dialog category
//                            headers, with "@2x" copies
//   OUT_DIR/bin/0..96.png    toolbox and window frame pictures (numbers in ToolboxArt.cpp),
//                            each with a twice-as-large "<n>@2x.png" drawn from the same code
// Nothing is read from disk and nothing depends on the clock, so every run draws the same
// pictures. The offscreen platform lets it run on build machines without a display.
#include "ArtPainting.h"
#include "BuilderIconArt.h"
#include "FunctionsArt.h"
#include "PictureArt.h"
#include "ProgramIconArt.h"
#include "ToolboxArt.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kivo_artgen OUT_DIR\n");
        return 2;
    }
    const QDir out(args[1]);
    const QString dataDir = out.filePath(QStringLiteral("data"));
    const QString binDir = out.filePath(QStringLiteral("bin"));
    if (!QDir().mkpath(dataDir) || !QDir().mkpath(binDir)) {
        std::fprintf(stderr, "kivo_artgen: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    const bool ok =
        kivo::art::writeProgramIcon(QDir(dataDir).filePath(QStringLiteral("dicon.ico"))) &&
        kivo::art::writeDataPictures(dataDir) && kivo::art::writeFunctionsPictures(dataDir) &&
        kivo::art::writeToolboxPictures(binDir) &&
        kivo::art::writeBuilderIcons(QDir(dataDir).filePath(QStringLiteral("icons")));
    return ok ? 0 : 1;
}
