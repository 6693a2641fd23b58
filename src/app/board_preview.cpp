/*
 * Reads the pair of files beside a design, alone or against a returned pair, and turns the
 * reader's result into one BoardPreview: an SVG, a list of entries with their places in it, counts
 * and a summary. The two Read functions look for the files, run the reader with a string stream
 * for its errors, and pass the result to PreviewOf or ComparePreviewOf. The two Show functions
 * read afresh, save the SVG, start a viewer and answer with two status lines.
 */
#include "app/board_preview.h"

#include <filesystem>
#include <sstream>
#include <string_view>

#include "base/file_commit.h"
#include "idf/idf_paths.h"
#include "idfread/check_run.h"
#include "idfread/compare_preview.h"
#include "idfread/compare_run.h"
#include "idfread/svg_preview.h"

namespace corvane {
namespace {

// The part of a path after its last "\" or "/".
std::string FileName(const std::string& path) {
    // Both separators count on every system, even mixed: "C:\work/DEMO.BRD" gives "DEMO.BRD".
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The error_code overload keeps a path that cannot be examined from throwing; it counts as no
// file, and so does a folder of that name.
bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Both views have the board's own width and height; only their corner in the picture differs.
PictureRect ViewRect(const idfread::PreviewLayout& layout, bool bottom) {
    const idfread::PreviewView view = idfread::PreviewViewOf(layout, bottom);
    return PictureRect{view.left, view.top, layout.board.width(), layout.board.height()};
}

// Only 1 takes the singular: 0 gives "0 parts", 1 gives "1 part".
std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The picture's box and its two views, from its layout.
void SetPictureLayout(BoardPreview& preview, const idfread::PreviewLayout& layout) {
    preview.picture = PictureRect{0, 0, layout.width, layout.height};
    preview.topView = ViewRect(layout, false);
    preview.bottomView = ViewRect(layout, true);
}

// A mark in the board file's units, placed in the view (or views) of its side.
void PlaceMark(PreviewFinding& shown, const std::optional<idfread::Mark>& mark, const idfread::PreviewLayout& layout) {
    using namespace idfread;
    // Without a mark both points stay empty; the entry is still listed, but has no place to go to.
    if (!mark) return;
    const PreviewView top = PreviewViewOf(layout, false);
    const PreviewView bottom = PreviewViewOf(layout, true);
    // Each test rules out only the opposite side, so a mark that is neither top nor bottom passes
    // both and is placed twice, each time through that view's own mapping.
    if (mark->side != MarkSide::bottom) shown.onTop = PicturePoint{top.x(mark->x), top.y(mark->y)};
    if (mark->side != MarkSide::top) shown.onBottom = PicturePoint{bottom.x(mark->x), bottom.y(mark->y)};
}

// Errors and warnings are the check's own totals, not a count of the findings listed.
void SetCounts(BoardPreview& preview, const idfread::CheckedFiles& checked) {
    preview.counts.parts = static_cast<int>(checked.board.placements.size());
    preview.counts.holes = static_cast<int>(checked.board.holes.size());
    preview.counts.errors = checked.result.errors;
    preview.counts.warnings = checked.result.warnings;
    preview.counts.defaultHeightParts = checked.result.board.defaultHeightParts;
}

BoardPreview PreviewOf(const idfread::CheckedFiles& checked) {
    using namespace idfread;
    const CheckResult& result = checked.result;
    BoardPreview preview;
    preview.boardPath = checked.board.path;
    if (checked.library) preview.libraryPath = checked.library->path;
    preview.svg = PreviewSvg(checked.board, checked.libraryFile(), result);
    // Has to be made from the same board and result as the SVG above: the views and marks computed
    // from it must land on what is drawn there.
    const PreviewLayout layout = LayoutPreview(checked.board, result);
    SetPictureLayout(preview, layout);
    for (const Finding& finding : result.findings) {
        PreviewFinding shown;
        shown.error = finding.severity == Severity::error;
        shown.text = FileName(finding.file) + ":" + std::to_string(finding.line) + ": " +
                     (shown.error ? "error" : "warning") + ": " + finding.subject + ": " + finding.text;
        PlaceMark(shown, finding.mark, layout);
        preview.findings.push_back(std::move(shown));
    }
    SetCounts(preview, checked);
    preview.summary = CountsLine(preview.counts);
    return preview;
}

// The returned board drawn with the changes over it; the changes listed as corvane-check
// --compare prints them, with the files' names only.
BoardPreview ComparePreviewOf(const idfread::ComparedPairs& pairs) {
    using namespace idfread;
    BoardPreview preview;
    preview.boardPath = pairs.returned.board.path;
    if (pairs.returned.library) preview.libraryPath = pairs.returned.library->path;
    preview.sentBoardPath = pairs.sent.board.path;
    preview.svg = CompareSvg(pairs);
    // The comparison's picture has its own layout function; with the one for a single board, the
    // marks would not be tied to the SVG drawn from the two pairs.
    const PreviewLayout layout = LayoutComparePreview(pairs);
    SetPictureLayout(preview, layout);
    // How the files were taken (inch values under THOU, references given twice) comes first.
    for (const std::string& note : pairs.comparison.notes) {
        // A note carries no mark, so place() gives nothing for it, and it is never flagged as an
        // error.
        PreviewFinding shown;
        shown.text = "note: " + note;
        preview.findings.push_back(std::move(shown));
    }
    for (const Change& change : pairs.comparison.changes) {
        PreviewFinding shown;
        shown.text = FileName(change.file) + ":" + std::to_string(change.line) + ": " + ChangeKindName(change.kind) +
                     ": " + change.subject + ": " + change.text;
        PlaceMark(shown, change.mark, layout);
        preview.findings.push_back(std::move(shown));
    }
    SetCounts(preview, pairs.returned);
    // Notes are not in the number: with two notes and one change the list has three entries, but
    // the line begins "1 change, ".
    preview.summary = Counted(static_cast<int>(pairs.comparison.changes.size()), "change", "changes") + ", " +
                      Counted(preview.counts.errors, "error", "errors") + " and " +
                      Counted(preview.counts.warnings, "warning", "warnings") + " in the returned pair";
    return preview;
}

// The reader's "error: ..." line, without its line end.
std::string FailureText(const std::ostringstream& err) {
    std::string failure = err.str();
    while (!failure.empty() && failure.back() == '\n') failure.pop_back();
    return failure;
}

// The picture written to `path` and opened with `viewer`: the two status lines.
std::array<std::string, 2> SaveAndOpenPicture(const BoardPreview& preview, const std::string& path, FileSeam& files,
                                              const PictureViewer& viewer) {
    // CommitFile gives a reason on failure and nothing on success. The viewer gets the path and
    // not the SVG, so it may start only after the file is written.
    if (auto failure = CommitFile(files, path, preview.svg)) {
        return {"The picture could not be saved as " + path + ": " + *failure, ""};
    }
    const std::string saved = "Picture saved as " + path;
    switch (viewer(path)) {
        case ViewerOutcome::opened:
            return {saved, preview.summary};
        case ViewerOutcome::noViewer:
            return {saved, "No program is registered to show SVG pictures: open it with a web browser."};
        // Leaves the switch for the return below it, which also serves as the answer for a value
        // outside the enumeration.
        case ViewerOutcome::failed:
            break;
    }
    return {saved, "The system could not open the picture."};
}

}  // namespace

std::string CountsLine(const PreviewCounts& counts) {
    return Counted(counts.parts, "part", "parts") + ", " + Counted(counts.holes, "hole", "holes") + ", " +
           Counted(counts.errors, "error", "errors") + ", " + Counted(counts.warnings, "warning", "warnings") + ", " +
           Counted(counts.defaultHeightParts, "part", "parts") + " kept the default height";
}

PreviewReading ReadBoardPreview(const std::string& designPath) {
    PreviewReading reading;
    const std::string boardPath = IdfFilePath(designPath, "BRD");
    // A reading with neither preview nor failure means that nothing has been written yet;
    // ShowPreviewInViewer relies on this to tell it from files that cannot be read.
    if (designPath.empty() || !IsFile(boardPath)) return reading;
    const std::string libraryPath = IdfFilePath(designPath, "LIB");
    std::ostringstream err;
    // Only the board file is required. A missing library is passed on as nullopt, and the board is
    // then read and checked without one.
    const std::optional<idfread::CheckedFiles> checked =
        idfread::ReadAndCheckFiles(boardPath, IsFile(libraryPath) ? std::optional(libraryPath) : std::nullopt, err);
    if (!checked) {
        reading.failure = FailureText(err);
        return reading;
    }
    reading.preview = PreviewOf(*checked);
    return reading;
}

PreviewReading ReadComparePreview(const std::string& designPath, const std::string& returnedBoardPath) {
    PreviewReading reading;
    const std::string sentBoardPath = IdfFilePath(designPath, "BRD");
    // Here a missing pair gets a text of its own, without the reader's "error: " in front;
    // ShowComparisonInViewer tells the two cases apart by that prefix.
    if (designPath.empty() || !IsFile(sentBoardPath)) {
        reading.failure = "No comparison yet: Start writes the pair it is compared with.";
        return reading;
    }
    idfread::CompareRequest request;
    request.returnedBoardPath = returnedBoardPath;
    request.sentBoardPath = sentBoardPath;
    const std::string sentLibraryPath = IdfFilePath(designPath, "LIB");
    if (IsFile(sentLibraryPath)) request.sentLibraryPath = sentLibraryPath;
    std::ostringstream err;
    const std::optional<idfread::ComparedPairs> pairs = idfread::ReadAndComparePairs(request, err);
    if (!pairs) {
        reading.failure = FailureText(err);
        return reading;
    }
    reading.preview = ComparePreviewOf(*pairs);
    return reading;
}

bool PreviewFollower::follow(const std::string& designPath, int runs) {
    std::pair<std::string, int> work(designPath, runs);
    // The run count is part of the key because a run writes the files anew under the same path:
    // going from run 1 to run 2 reads again, asking twice at run 2 does not. A failed reading is
    // kept too, and is not retried until the path or the count changes. Before the first call
    // m_followed is empty, so that call reads.
    if (m_followed == work) return false;
    m_followed = std::move(work);
    m_reading = ReadBoardPreview(designPath);
    return true;
}

std::string DesignFolder(const std::string& designPath) {
    // The separator stays, so that a file name can be appended directly: "C:\work\demo.pcb" gives
    // "C:\work\". A bare name gives an empty folder, and the picture then goes to the current one.
    const std::size_t slash = designPath.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : designPath.substr(0, slash + 1);
}

std::string PreviewPicturePath(const std::string& designPath) { return DesignFolder(designPath) + "board.svg"; }

std::string ComparePicturePath(const std::string& designPath) { return DesignFolder(designPath) + "compare.svg"; }

std::array<std::string, 2> ShowPreviewInViewer(const std::string& designPath, FileSeam& files,
                                               const PictureViewer& viewer) {
    const PreviewReading reading = ReadBoardPreview(designPath);
    if (!reading.preview) {
        // The failure loses its first word: in "error: cannot read" the space is at index 6, so
        // the text goes on from 7 with "cannot read". Without a space, find gives npos, npos + 1
        // wraps to 0, and the whole text is kept.
        if (!reading.failure.empty())
            return {"No preview: " + reading.failure.substr(reading.failure.find(' ') + 1), ""};
        return {"No preview yet: Start writes the files it is drawn from.", ""};
    }
    return SaveAndOpenPicture(*reading.preview, PreviewPicturePath(designPath), files, viewer);
}

std::array<std::string, 2> ShowComparisonInViewer(const std::string& designPath, const std::string& returnedBoardPath,
                                                  FileSeam& files, const PictureViewer& viewer) {
    const PreviewReading reading = ReadComparePreview(designPath, returnedBoardPath);
    if (!reading.preview) {
        // A file that cannot be read: the reader's "error: ..." said as why there is none.
        const std::string_view error = "error: ";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The text for a pair not yet written fails it and is shown whole.
        if (reading.failure.rfind(error, 0) == 0) return {"No comparison: " + reading.failure.substr(error.size()), ""};
        return {reading.failure, ""};
    }
    return SaveAndOpenPicture(*reading.preview, ComparePicturePath(designPath), files, viewer);
}

}  // namespace corvane
