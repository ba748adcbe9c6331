#pragma once

#include <QIcon>
#include <QPixmap>

namespace vorlane::app {

// The application icon, drawn at the given edge length in pixels: an archive
// box with a cut through its lid.
QPixmap DrawAppIcon(int size);

// The installed icon of the desktop's icon theme, else the drawn one with its
// 32 x 32 and 16 x 16 images.
QIcon AppIcon();

} // namespace vorlane::app
