// The program's icon and logo, drawn here rather than loaded from files: a small green board
// with a drilled hole in each corner and one chip (the icon), and the same board lifted into a
// solid slab with its parts standing on it, as mechanical CAD will see it (the logo).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace corvane {

// The icon at `sizePixels` logical pixels square, sharp at the given device pixel ratio.
QPixmap DrawProgramIcon(int sizePixels, qreal devicePixelRatio = 1.0);
// The icon at the usual sizes, for the windows' title bars and the task bar.
QIcon ProgramIcon();
// The logo, filling `size` logical pixels.
QPixmap DrawProgramLogo(QSize size, qreal devicePixelRatio = 1.0);

}  // namespace corvane
