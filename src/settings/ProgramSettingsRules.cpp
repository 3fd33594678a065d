/*
 * Checks the text of the timer frequency and splash seconds fields, and renders a chosen icon file
 * as a square preview. Both number parsers share one whole-number reader. The preview reports why
 * it failed through an optional out-parameter.
 */
#include "settings/ProgramSettingsRules.h"

#include "model/EmbeddedFiles.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace kivo {

namespace {

std::optional<int> parseWholeNumber(const QString& text)
{
    bool ok = false;
    // The text is trimmed and read as a 64-bit number: " 42 " gives 42, while "4.5" or
    // "3000000000" (above the int range) gives nothing.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

std::optional<int> parseTimerFrequency(const QString& text)
{
    const std::optional<int> value = parseWholeNumber(text);
    // Both bounds are inclusive.
    if (!value || *value < kTimerMinimum || *value > kTimerMaximum)
        return std::nullopt;
    return value;
}

std::optional<int> parseSplashSeconds(const QString& text)
{
    // Any int passes, zero and negatives included.
    return parseWholeNumber(text);
}

QImage iconPreview(const QString& file, QString* whyNot)
{
    // whyNot may be null; a failure then only returns a null image.
    const auto fail = [whyNot](const QString& reason) {
        if (whyNot)
            *whyNot = reason;
        return QImage();
    };
    EmbeddedFiles::ensure(file);
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("The icon \"%1\" cannot be found.").arg(file));
    // Only a real icon file will do: the built program's icon resources are made from it.
    QImageReader reader(file, "ico");
    const QImage icon = reader.read();
    if (icon.isNull())
        return fail(QStringLiteral("\"%1\" is not an icon file (%2).")
                        .arg(QFileInfo(file).fileName(), reader.errorString()));
    // The canvas is at least kIconPreviewSide on each side, so the final copy is a full square.
    // The icon is scaled into the top-left square whatever its own size.
    QImage drawing(icon.size().expandedTo(QSize(kIconPreviewSide, kIconPreviewSide)),
                   QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    QPainter painter(&drawing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, kIconPreviewSide, kIconPreviewSide), icon);
    painter.end();
    return drawing.copy(0, 0, kIconPreviewSide, kIconPreviewSide);
}

} // namespace kivo
