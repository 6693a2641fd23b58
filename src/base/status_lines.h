// The status-line port: the two lines under the window's buttons, Status(0) and Status(1), that
// the conversion and the file writing report their progress on. The window, the command line
// and the tests each implement it.
#pragma once

#include <string_view>

namespace corvane {

class StatusLines {
public:
    virtual ~StatusLines() = default;
    virtual void SetStatus(int line, std::string_view text) = 0;
};

}  // namespace corvane
