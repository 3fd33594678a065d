#pragma once

#include <QImage>
#include <QString>

namespace kivo::art {

// The sizes of the builder's own icon for the desktop's icon theme.
inline constexpr int kBuilderIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The builder's icon: the program icon with a pencil across its lower right corner, so that
// the tool and the programs it makes are told apart in a menu.
QImage builderIcon(int size);

// Writes OUT_DIR/kivo-<size>.png for every size.
bool writeBuilderIcons(const QString& folder);

} // namespace kivo::art
