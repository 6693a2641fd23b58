#include "app/board_preview.h"

#include <filesystem>
#include <sstream>

#include "base/file_commit.h"
#include "idf/idf_paths.h"
#include "idfread/check_run.h"
#include "idfread/svg_preview.h"

namespace corvane {
namespace {

// The part of a path after its last "\" or "/".
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

PictureRect ViewRect(const idfread::PreviewLayout& layout, bool bottom) {
    const idfread::PreviewView view = idfread::PreviewViewOf(layout, bottom);
    return PictureRect{view.left, view.top, layout.board.width(), layout.board.height()};
}

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

BoardPreview PreviewOf(const idfread::CheckedFiles& checked) {
    using namespace idfread;
    const CheckResult& result = checked.result;
    BoardPreview preview;
    preview.boardPath = checked.board.path;
    if (checked.library) preview.libraryPath = checked.library->path;
    preview.svg = PreviewSvg(checked.board, checked.libraryFile(), result);
    const PreviewLayout layout = LayoutPreview(checked.board, result);
    preview.picture = PictureRect{0, 0, layout.width, layout.height};
    preview.topView = ViewRect(layout, false);
    preview.bottomView = ViewRect(layout, true);
    const PreviewView top = PreviewViewOf(layout, false);
    const PreviewView bottom = PreviewViewOf(layout, true);
    for (const Finding& finding : result.findings) {
        PreviewFinding shown;
        shown.error = finding.severity == Severity::error;
        shown.text = FileName(finding.file) + ":" + std::to_string(finding.line) + ": " +
                     (shown.error ? "error" : "warning") + ": " + finding.subject + ": " + finding.text;
        if (finding.mark) {
            const Mark& mark = *finding.mark;
            if (mark.side != MarkSide::bottom) shown.onTop = PicturePoint{top.x(mark.x), top.y(mark.y)};
            if (mark.side != MarkSide::top) shown.onBottom = PicturePoint{bottom.x(mark.x), bottom.y(mark.y)};
        }
        preview.findings.push_back(std::move(shown));
    }
    preview.counts.parts = static_cast<int>(checked.board.placements.size());
    preview.counts.holes = static_cast<int>(checked.board.holes.size());
    preview.counts.errors = result.errors;
    preview.counts.warnings = result.warnings;
    preview.counts.defaultHeightParts = result.board.defaultHeightParts;
    return preview;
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
    if (designPath.empty() || !IsFile(boardPath)) return reading;
    const std::string libraryPath = IdfFilePath(designPath, "LIB");
    std::ostringstream err;
    const std::optional<idfread::CheckedFiles> checked =
        idfread::ReadAndCheckFiles(boardPath, IsFile(libraryPath) ? std::optional(libraryPath) : std::nullopt, err);
    if (!checked) {
        reading.failure = err.str();
        while (!reading.failure.empty() && reading.failure.back() == '\n') reading.failure.pop_back();
        return reading;
    }
    reading.preview = PreviewOf(*checked);
    return reading;
}

bool PreviewFollower::follow(const std::string& designPath, int runs) {
    std::pair<std::string, int> work(designPath, runs);
    if (m_followed == work) return false;
    m_followed = std::move(work);
    m_reading = ReadBoardPreview(designPath);
    return true;
}

std::string PreviewPicturePath(const std::string& designPath) {
    const std::size_t slash = designPath.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : designPath.substr(0, slash + 1)) + "board.svg";
}

std::array<std::string, 2> ShowPreviewInViewer(const std::string& designPath, FileSeam& files,
                                               const PictureViewer& viewer) {
    const PreviewReading reading = ReadBoardPreview(designPath);
    if (!reading.preview) {
        if (!reading.failure.empty())
            return {"No preview: " + reading.failure.substr(reading.failure.find(' ') + 1), ""};
        return {"No preview yet: Start writes the files it is drawn from.", ""};
    }
    const std::string path = PreviewPicturePath(designPath);
    if (auto failure = CommitFile(files, path, reading.preview->svg)) {
        return {"The picture could not be saved as " + path + ": " + *failure, ""};
    }
    const std::string saved = "Picture saved as " + path;
    switch (viewer(path)) {
        case ViewerOutcome::opened:
            return {saved, CountsLine(reading.preview->counts)};
        case ViewerOutcome::noViewer:
            return {saved, "No program is registered to show SVG pictures: open it with a web browser."};
        case ViewerOutcome::failed:
            break;
    }
    return {saved, "The system could not open the picture."};
}

}  // namespace corvane
