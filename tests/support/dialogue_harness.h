// A window over the stand-in editor serving a design description given as JSON text, with a
// fake view, files in memory and a fixed clock.
#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "app/dialogue.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"
#include "support/fake_view.h"
#include "support/memory_files.h"
#include "support/recording_library.h"

namespace corvane::testing {

inline std::tm FixedClock() {
    std::tm time{};
    time.tm_year = 2001 - 1900;
    time.tm_mon = 10;
    time.tm_mday = 20;
    time.tm_hour = 14;
    time.tm_min = 10;
    time.tm_sec = 18;
    return time;
}

struct DialogueHarness {
    explicit DialogueHarness(const std::string& json, const std::string& name = "C:\\PCB\\TEST.PCB")
        : standin(ParseDesignDescription(json, name)),
          library(standin),
          dialogue(DialogueEnvironment{library, files, FixedClock}, view) {}

    // Load and the first activation, as at start-up.
    void start() {
        dialogue.Load();
        dialogue.Activate();
    }

    StandinLibrary standin;
    RecordingLibrary library;
    MemoryFiles files;
    FakeView view;
    Dialogue dialogue;
};

}  // namespace corvane::testing
