// The choices of the window's two option frames, "Pcb Origin" and "Output Units". Each value is
// the index of its option button in the frame.
#pragma once

namespace corvane {

// Where the coordinates of the IDF files start.
enum class Origin { Absolute = 0, Relative = 1 };

// The unit of the lengths in the IDF files: thousandths of an inch (written as inches) or mils.
enum class Units { Inch = 0, Mil = 1 };

}  // namespace corvane
