// Opens a design for the stand-in editor, whichever kind of file it is: a KiCad board file
// (S-expressions, "(kicad_pcb ...") or a design description (JSON), told apart by the content.
#pragma once

#include <string>
#include <string_view>

#include "base/reporter.h"
#include "standin/design.h"
#include "standin/kicad/kicad_height_options.h"

namespace corvane {

// The whole content of the file at `path`; a DesignError "<path>: cannot read: <reason>" when
// it cannot be read.
std::string ReadDesignFile(const std::string& path);

// The whole content of the file at `path`, read into one buffer (ReadDesignFile, whose errors it
// throws). The file is not mapped: a file cut short while it is read must not end the program.
class DesignFileText {
public:
    explicit DesignFileText(const std::string& path);

    std::string_view text() const { return m_read; }

private:
    std::string m_read;
};

// True when the text is S-expressions (its first character after white space is "("), which
// the KiCad board reader then reads; any other text is read as a design description.
bool IsSexprText(std::string_view text);

// Reads the design at `path` with the reader its content calls for, and fits its design file
// name to the editor's field (FitDesignFile). Throws DesignError, whose message names the file
// and the place, when the file cannot be read, is not a design, or selects one thing twice.
// The design's notices, then a KiCad board's height summary, go to `reporter` as notes, before a
// selection that names one thing twice is refused; without a reporter they stay in
// Design::notices and Design::heightSummary only. `heights` sets up where a KiCad board's
// footprints get their heights; a design description has its heights in its attributes, so a
// table or model paths given for one are passed over with a notice.
Design LoadDesign(const std::string& path, const KicadHeightOptions& heights = {}, Reporter* reporter = nullptr);

// The editor reports the design file in a field of 100 bytes with its NUL. When the design
// reports the path it was opened by (a KiCad board, a description without "designFile") and
// that path does not fit, it reports the shortest form that names the same file and fits: the
// absolute path, the path with its links resolved, or the path relative to the current folder.
// When none fits, it reports the file's own name and sets `workingFolder` to its folder.
void FitDesignFile(Design& design, const std::string& path);

// Makes the design's working folder, if it has one, the current folder; throws DesignError
// when that fails.
void EnterWorkingFolder(const Design& design);

}  // namespace corvane
