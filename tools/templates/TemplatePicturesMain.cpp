// kivo_templatepictures PROJECT.kivo PICTURE.png: draws the main window of a template program
// as its user will see it, with the item widgets the designer and the built programs use, under
// a plain title bar. The build runs it for every template, so the gallery's pictures always
// show the templates as they are.

#include "itemwidgets/ItemWidgetFactory.h"
#include "model/ColorText.h"
#include "model/GlobalValuesU.h"
#include "model/KivoProjectU.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int kTitleBarHeight = 28;

QPixmap drawWindow(const kivo::TWindow& window)
{
    QWidget surface;
    surface.setAttribute(Qt::WA_DontShowOnScreen);
    surface.resize(window.Width, window.Height);
    QPalette palette = surface.palette();
    const QColor background = window.BGType == kivo::kBGColor ? kivo::toQColor(window.BGColor)
                                                              : kivo::toQColor(kivo::kClBtnFace);
    palette.setColor(QPalette::Window, background);
    surface.setPalette(palette);
    surface.setAutoFillBackground(true);
    kivo::ItemWidgetFactory::buildWindow(window, &surface);
    surface.show();
    QCoreApplication::processEvents();
    const QPixmap inside = surface.grab();

    QPixmap picture(window.Width, window.Height + kTitleBarHeight);
    picture.fill(QColor(0x3c, 0x44, 0x50));
    QPainter painter(&picture);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(12, 0, window.Width - 24, kTitleBarHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, window.Title);
    painter.drawPixmap(0, kTitleBarHeight, inside);
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kivo_templatepictures PROJECT.kivo PICTURE.png\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    kivo::TProject project;
    const kivo::ReadResult read = kivo::KivoProject::readDocument(project, file.readAll());
    if (!read.complete || project.ArrWindows.empty()) {
        std::fprintf(stderr, "%s is damaged\n", argv[1]);
        return 1;
    }
    if (!drawWindow(project.ArrWindows[0]).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
