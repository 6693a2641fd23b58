// What the two windows share in how they look and where they appear.
#pragma once

#include <QFont>

class QWidget;

namespace corvane {

// The windows' text: 8.25 points in the narrow sans-serif faces the layout was drawn for, in
// the first of them that is installed, else in the system's sans-serif face.
QFont WindowFont();
// lblTitre: Arial 15.75 points, bold italic, or a sans-serif face of the same widths.
QFont TitleFont();

// Puts the window in the middle of the primary screen's free area.
void CentreOnScreen(QWidget& window);

}  // namespace corvane
