// corvane-bench-run: one whole conversion of a design description, as corvane-cli does it
// (load, activate, Start, both files written beside the description), measured stage by stage
// in processor time, with the ratio of the whole to the loading alone and the peak memory
// against the description's size.
//
//   corvane-bench-run DESIGN.json
//
// Prints one "name value" line per figure, so that scripts can pick them out.
#include <sys/resource.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/dialogue.h"
#include "base/file_commit.h"
#include "base/reporter.h"
#include "bench_view.h"
#include "idf/board_file_writer.h"
#include "idf/idf_date.h"
#include "idf/library_file_writer.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"

namespace {

using corvane::bench::ProcessSeconds;
using corvane::bench::WallSeconds;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void Figure(const char* name, double value) { std::printf("%-24s %.3f\n", name, value); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: corvane-bench-run DESIGN.json\n";
        return 2;
    }
    const std::string path = argv[1];
    try {
        const double fileMegabytes = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
        const double start = ProcessSeconds();
        const double startWall = WallSeconds();

        // Loading: what corvane-cli does before it connects.
        corvane::StreamReporter notices(std::cerr);
        auto library = std::make_unique<corvane::StandinLibrary>(corvane::LoadDesign(path, {}, &notices));
        const double loaded = ProcessSeconds();

        corvane::DiskFileSeam files;
        corvane::bench::BenchView view;
        corvane::Dialogue dialogue(
            corvane::DialogueEnvironment{*library, files, [] { return corvane::IdfClockReading(1000000000); }}, view);
        view.dialogue = &dialogue;
        dialogue.Load();
        dialogue.Activate();
        const double activated = ProcessSeconds();

        // Each phase starts by setting Status(0); the components phase runs on into the board
        // file's text, which has no status of its own.
        double marks[4] = {activated, activated, activated, activated};
        view.onPhase = [&](std::string_view text) {
            const double now = ProcessSeconds();
            if (text.starts_with("Getting board outline")) marks[0] = now;
            if (text.starts_with("Getting drilled holes")) marks[1] = now;
            if (text.starts_with("Getting more drilled holes")) marks[2] = now;
            if (text.starts_with("Board file saved")) marks[3] = now;
        };
        dialogue.StartClick();
        const double done = ProcessSeconds();
        const double doneWall = WallSeconds();
        const double peak = PeakMegabytes();
        if (!dialogue.lastWrite().boardWritten || !dialogue.lastWrite().libraryWritten) {
            std::cerr << "error: the files were not written\n";
            return 3;
        }

        // The writers' own share, measured once more on the finished tables.
        const corvane::IdfOptions options{};
        const double writersStart = ProcessSeconds();
        const std::size_t boardBytes =
            corvane::BoardFileText(dialogue.tables(), options, "2001/09/09.01:46:40").text.size();
        const double boardDone = ProcessSeconds();
        const std::size_t libraryBytes =
            corvane::LibraryFileText(dialogue.tables().grdCompDef, options, "2001/09/09.01:46:40").text.size();
        const double libraryDone = ProcessSeconds();

        std::printf("design                   %s\n", path.c_str());
        Figure("file_mb", fileMegabytes);
        Figure("load_s", loaded - start);
        Figure("activate_s", activated - loaded);
        Figure("outline_s", marks[1] - marks[0]);
        Figure("board_holes_s", marks[2] - marks[1]);
        Figure("components_and_brd_s", marks[3] - marks[2]);
        Figure("library_file_s", done - marks[3]);
        Figure("whole_s", done - start);
        Figure("whole_wall_s", doneWall - startWall);
        Figure("ratio_whole_to_load", (done - start) / (loaded - start));
        Figure("peak_mb", peak);
        Figure("peak_to_file", peak / fileMegabytes);
        Figure("board_text_s", boardDone - writersStart);
        Figure("library_text_s", libraryDone - boardDone);
        std::printf("%-24s %zu\n", "board_bytes", boardBytes);
        std::printf("%-24s %zu\n", "library_bytes", libraryBytes);
        std::printf("%-24s %zu\n", "messages", view.messages.size());
        std::printf("%-24s %zu\n", "placements", dialogue.tables().grdCompInst.rowCount() - 1);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return 2;
    }
    return 0;
}
