// libFuzzer target: any bytes as a design (a KiCad board file when they begin with "(", a
// design description otherwise), converted by the whole program: start-up, the options, Start
// with its selection question, every phase and both writers, files kept in memory. A design
// the readers refuse is left there. Otherwise the run must end in one of its outcomes (both
// files written; ended at a failed first connection or at the selection question with nothing
// written; a writer stopped at a number beyond 32 bits, said so and kept its file), and when every
// component's names fit the files (not empty, no control characters), both files must be well
// formed (a call scripted to answer 0 without filling its record counts as a name that does not
// fit, and so does a side other than 0 and 1, which the files write empty as the window's rules
// say). A selection that names one thing twice is refused, as the programs refuse it. The options
// and the answer to the selection question come from the input's length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/headless_view.h"
#include "base/text_cut.h"
#include "idf/idf_paths.h"
#include "robustness/idf_file_check.h"
#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "support/memory_files.h"

namespace {

using namespace corvane;

class FuzzView final : public HeadlessView {
public:
    explicit FuzzView(bool answerYes) : HeadlessView(answerYes) {}
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        if (request.buttons != MessageButtons::YesNo) lastBox = request.text;
        return answer(request);
    }
    std::string lastBox;
};

std::tm FixedClock() {
    std::tm time{};
    time.tm_year = 101;
    time.tm_mon = 10;
    time.tm_mday = 20;
    return time;
}

// A name the files can hold: what the 100-byte field keeps, trimmed, is not empty and holds no
// control character (inner blanks become "_").
bool FitsTheFiles(const std::string& name) {
    const std::string kept = TrimAtNul(WholeCharacterPrefix(name, wire::kShortText));
    if (kept.empty()) return false;
    for (char c : kept) {
        const auto code = static_cast<unsigned char>(c);
        if ((code < 32 && code != 0) || code == 127) return false;
    }
    return true;
}

bool NamesFitTheFiles(const Design& design) {
    // A call scripted to answer 0 leaves its record as it was, so a component walk can meet a
    // record that was never filled, with empty names.
    for (const ScriptedStatus& s : design.statuses) {
        if (s.status == kDbxOk) return false;
    }
    for (const DesignComponent& c : design.components) {
        if (!FitsTheFiles(c.refDes) || !FitsTheFiles(c.compType) || !FitsTheFiles(c.patternName)) return false;
        if (c.isFlipped != 0 && c.isFlipped != 1) return false;
    }
    return true;
}

void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Design design;
    try {
        design =
            IsSexprText(text) ? ParseKicadBoard(text, "fuzz.kicad_pcb") : ParseDesignDescription(text, "fuzz.json");
    } catch (const DesignError&) {
        return 0;
    }
    if (FindRepeatedSelection(design.selection)) return 0;
    const bool namesFit = NamesFitTheFiles(design);

    StandinLibrary library(std::move(design));
    testing::MemoryFiles files;
    FuzzView view(size % 16 != 15);
    Dialogue dialogue(DialogueEnvironment{library, files, FixedClock}, view);
    dialogue.Load();
    dialogue.Activate();
    if (dialogue.state().ended) {
        if (!files.files.empty()) Fail("ended at start-up", "but files were written");
        return 0;
    }
    dialogue.setUnits(size & 1 ? Units::Mil : Units::Inch);
    dialogue.setOrigin((size >> 1) & 1 ? Origin::Relative : Origin::Absolute);
    dialogue.setPin1((size >> 2) & 1);
    if (size & 8) dialogue.setDiameterText("0");
    dialogue.StartClick();
    if (dialogue.state().ended) {
        // No to the selection question.
        if (!files.files.empty()) Fail("ended at the selection question", "but files were written");
        return 0;
    }

    const std::string boardPath = IdfFilePath(dialogue.designPath(), "BRD");
    const std::string libraryPath = IdfFilePath(dialogue.designPath(), "LIB");
    if (dialogue.state().tag != "False" || dialogue.state().timerEnabled) Fail("the run", "is not in its end state");
    const IdfWriteResult& written = dialogue.lastWrite();
    if (!written.libraryWritten) {
        // A writer met a number that no 32-bit integer holds, a thickness that is not a finite
        // number or a height beyond what the files hold: it said so, and nothing of its file (or of the library file
        // after a board file) was written.
        if (view.lastBox.find("is not a 32-bit integer") == std::string::npos &&
            view.lastBox.find("is not a finite number") == std::string::npos &&
            view.lastBox.find("are accepted, as a number of mils") == std::string::npos) {
            Fail("a file was not written", "without saying which cell stopped it: " + view.lastBox);
        }
        if (files.files.count(libraryPath) || files.files.count(boardPath) != (written.boardWritten ? 1u : 0u)) {
            Fail("a writer stopped", "but its file was written");
        }
        return 0;
    }
    if (!written.boardWritten || files.files.size() != 2 || !files.files.count(boardPath) ||
        !files.files.count(libraryPath)) {
        Fail("the run ended", "without both files");
    }
    if (namesFit) {
        for (const std::string& problem : testing::BoardFileProblems(files.files.at(boardPath))) {
            Fail("board file", problem);
        }
        for (const std::string& problem : testing::LibraryFileProblems(files.files.at(libraryPath))) {
            Fail("library file", problem);
        }
    }
    return 0;
}
