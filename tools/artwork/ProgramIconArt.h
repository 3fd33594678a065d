#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

namespace kivo::art {

// The sizes of the default program icon, in the order its directory lists them.
inline constexpr int kIconSizes[] = {16, 32, 48, 256};

// Draws the program icon into the square (0, 0)-(size, size); small sizes get a simpler
// drawing rather than a scaled-down big one.
void drawProgramIcon(QPainter& painter, int size);

QImage programIcon(int size);

// A Windows icon file holding each image as PNG bytes (readable by every Windows since
// Vista and by the builder's icon writer, which copies the bytes unchanged).
QByteArray icoFile(const QList<QImage>& images);

bool writeProgramIcon(const QString& path);

} // namespace kivo::art
