// The preview of the board as mechanical CAD will get it: the two files beside the design read
// back and checked, the picture of them, the check's findings with the places they mark in the
// picture, and the counts. Or the comparison of that pair with a pair mechanical CAD returned:
// the picture of the changes, and the changes in place of the findings. The window shows it;
// this side decides what it shows.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class FileSeam;

// A place in the picture, in its own units (those of its view box).
struct PicturePoint {
    double x = 0;
    double y = 0;
};

struct PictureRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// One entry of the list beside the picture: a finding of the check, or a change of a comparison
// (never an error).
struct PreviewFinding {
    bool error = false;
    // "DEMO.BRD:12: error: part U3: The part's outline reaches beyond the board's edge ...", or
    // for a change "RETURNED.BRD:40: moved: part U7: ..."
    std::string text;
    // Where the picture marks it: in the top view, in the bottom view, or both; neither for a
    // finding about the file as a whole.
    std::optional<PicturePoint> onTop;
    std::optional<PicturePoint> onBottom;
    // Where the view goes to show it: the top's mark, else the bottom's.
    std::optional<PicturePoint> place() const { return onTop ? onTop : onBottom; }
};

struct PreviewCounts {
    int parts = 0;
    int holes = 0;
    int errors = 0;
    int warnings = 0;
    int defaultHeightParts = 0;  // parts that kept the default height (no height attribute)
};

// "12 parts, 8 holes, 0 errors, 3 warnings, 2 parts kept the default height"
std::string CountsLine(const PreviewCounts& counts);

struct BoardPreview {
    std::string boardPath;      // a comparison's: the returned board file
    std::string libraryPath;    // empty when there is no library file
    std::string sentBoardPath;  // a comparison's: the board file sent; empty for the check's preview
    // The picture, as corvane-cli --preview writes it (a comparison's as corvane-check --compare
    // --preview does).
    std::string svg;
    PictureRect picture;                   // its view box
    PictureRect topView;                   // the top, seen from above
    PictureRect bottomView;                // the bottom, seen from below
    std::vector<PreviewFinding> findings;  // a comparison's: its changes
    PreviewCounts counts;                  // a comparison's: the returned pair's
    // The line under the picture: CountsLine(counts), or for a comparison
    // "5 changes, 0 errors and 2 warnings in the returned pair".
    std::string summary;
    bool isComparison() const { return !sentBoardPath.empty(); }
};

// What there is to preview for a design: nothing while no board file is beside it (before the
// first run), the reason when the files cannot be read, else the preview.
struct PreviewReading {
    std::optional<BoardPreview> preview;
    std::string failure;  // "error: cannot read the board file ..." when the files are unreadable
};
PreviewReading ReadBoardPreview(const std::string& designPath);

// The pair beside the design (the one Start wrote, as sent to mechanical CAD) compared with the
// returned board file at `returnedBoardPath` and the library file beside it. There is always a
// failure when there is no preview: the sent pair is not there yet, or a file cannot be read.
PreviewReading ReadComparePreview(const std::string& designPath, const std::string& returnedBoardPath);

// Keeps the preview in step with the window's work: a new design or a new run reads the files
// again; anything else keeps what was read.
class PreviewFollower {
public:
    // True when the preview was read again (it may now be empty).
    bool follow(const std::string& designPath, int runs);
    const PreviewReading& reading() const { return m_reading; }

private:
    std::optional<std::pair<std::string, int>> m_followed;
    PreviewReading m_reading;
};

// The design's folder: the part of its path up to and with its last "\" or "/"; empty for a bare
// name.
std::string DesignFolder(const std::string& designPath);

// The picture's file for a window that leaves showing it to the system: board.svg in the
// design's folder, beside the two files.
std::string PreviewPicturePath(const std::string& designPath);
// The same for a comparison's picture: compare.svg beside board.svg.
std::string ComparePicturePath(const std::string& designPath);

// What the system's viewer made of the picture.
enum class ViewerOutcome { opened, noViewer, failed };
using PictureViewer = std::function<ViewerOutcome(const std::string& path)>;

// The Preview button of such a window: writes the picture and opens it with `viewer`; the two
// status lines say what came of it (the picture's path and the counts, or why not).
std::array<std::string, 2> ShowPreviewInViewer(const std::string& designPath, FileSeam& files,
                                               const PictureViewer& viewer);
// The same for a comparison with the returned board file at `returnedBoardPath`: the picture of
// the changes written as compare.svg and opened; the status lines say where it is and how many
// changes there are, or why there is nothing to show.
std::array<std::string, 2> ShowComparisonInViewer(const std::string& designPath, const std::string& returnedBoardPath,
                                                  FileSeam& files, const PictureViewer& viewer);

}  // namespace corvane
