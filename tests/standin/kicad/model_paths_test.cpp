// The paths of 3D models as KiCad resolves them: the variables they name, from --model-path, the
// environment, KiCad's configuration and its defaults, then the board's folder.
#include "standin/kicad/model_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/file_text.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The expectations of the path tests are written with POSIX paths ("/usr/share/...", "/lib"),
// which are not absolute on Windows; the Windows build resolves the same way with its own roots.
#ifndef _WIN32

struct PathCase {
    // Becomes the last part of the test's name through the lambda at the end of the suite, so it
    // may hold only letters, digits and underscores and must differ from case to case.
    const char* name;
    const char* path;
    // A list of pairs and not a map, because a name may be given twice and the later pair wins:
    // LIB as "/first" and then "/cli" resolves to "/cli".
    std::vector<std::pair<std::string, std::string>> modelPaths;
    std::map<std::string, std::string> environment;
    const char* expected;
    // The bare name without "${" and "}", or "" when no variable was left unresolved.
    const char* unknownVariable;
};

class ModelPathTest : public ::testing::TestWithParam<PathCase> {};

// Both results are checked in every case, because an unresolved variable still yields a path: the
// text "${NOPE}" stays in it and the whole counts as relative to the board's folder.
TEST_P(ModelPathTest, ResolvesAsKicadDoes) {
    KicadHeightOptions options;
    options.modelPaths = GetParam().modelPaths;
    const std::map<std::string, std::string> environment = GetParam().environment;
    // The lambda holds its own copy of the map. A name that is absent answers nullopt, which
    // differs from a variable that is set to an empty text.
    options.environment = [environment](const std::string& name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    // The second argument is the board's folder: it replaces ${KIPRJMOD} and is the base of
    // relative paths.
    ModelPathResolver resolver(options, "/boards/clock");
    const ModelPathResolver::Resolved resolved = resolver.resolve(GetParam().path);
    EXPECT_EQ(resolved.path, GetParam().expected);
    EXPECT_EQ(resolved.unknownVariable, GetParam().unknownVariable);
}

// Values are expanded again and ".." is folded afterwards: "${PARTS}/R.wrl" becomes
// "${KIPRJMOD}/../parts/R.wrl", then "/boards/clock/../parts/R.wrl", then "/boards/parts/R.wrl".
// KIPRJMOD is the exception to the order of sources, as the board's folder wins over an
// environment value. A "${" without its "}" names no variable, so the text is kept and
// unknownVariable stays empty.
INSTANTIATE_TEST_SUITE_P(
    Sources, ModelPathTest,
    ::testing::Values(
        PathCase{"environment", "${LIB}/R.wrl", {}, {{"LIB", "/env/lib"}}, "/env/lib/R.wrl", ""},
        PathCase{"parenthesis_form", "$(LIB)/R.wrl", {}, {{"LIB", "/env/lib"}}, "/env/lib/R.wrl", ""},
        PathCase{"command_line_before_environment",
                 "${LIB}/R.wrl",
                 {{"LIB", "/first"}, {"LIB", "/cli"}},
                 {{"LIB", "/env/lib"}},
                 "/cli/R.wrl",
                 ""},
        PathCase{"kicad_default",
                 "${KICAD8_3DMODEL_DIR}/R.3dshapes/R.wrl",
                 {},
                 {},
                 "/usr/share/kicad/3dmodels/R.3dshapes/R.wrl",
                 ""},
        PathCase{"kicad5_default", "${KISYS3DMOD}/R.wrl", {}, {}, "/usr/share/kicad/3dmodels/R.wrl", ""},
        PathCase{"environment_before_default",
                 "${KICAD9_3DMODEL_DIR}/R.wrl",
                 {},
                 {{"KICAD9_3DMODEL_DIR", "/opt/kicad9"}},
                 "/opt/kicad9/R.wrl",
                 ""},
        PathCase{"project_folder", "${KIPRJMOD}/3d/case.step", {}, {}, "/boards/clock/3d/case.step", ""},
        PathCase{"project_folder_not_overridden",
                 "${KIPRJMOD}/3d/case.step",
                 {},
                 {{"KIPRJMOD", "/elsewhere"}},
                 "/boards/clock/3d/case.step",
                 ""},
        PathCase{"variable_naming_a_variable",
                 "${PARTS}/R.wrl",
                 {},
                 {{"PARTS", "${KIPRJMOD}/../parts"}},
                 "/boards/parts/R.wrl",
                 ""},
        PathCase{"relative_to_the_board", "models/../shapes/R.wrl", {}, {}, "/boards/clock/shapes/R.wrl", ""},
        PathCase{"absolute", "/srv/R.wrl", {}, {}, "/srv/R.wrl", ""},
        PathCase{"unknown_variable",
                 "${NOPE}/R.wrl",
                 {},
                 {{"HOME", "/nonexistent-home"}},
                 "/boards/clock/${NOPE}/R.wrl",
                 "NOPE"},
        PathCase{"unclosed_brace_kept", "${LIB/R.wrl", {}, {{"LIB", "/env"}}, "/boards/clock/${LIB/R.wrl", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A relative path that the board's folder lacks is looked up in KiCad's own 3D library, as KiCad
// does for paths written before it had variables; the board's folder comes first.
TEST(ModelPath, ARelativePathMissingBesideTheBoardComesFromKicadsLibrary) {
    testing::ScratchFolder folder("relative-models");
    const std::string board = folder.file("board");
    const std::string library = folder.file("library");
    // One file lies in both folders, to show which is preferred, and two lie only in the library.
    // C exists only as .step although the case below asks for .wrl.
    for (const char* file : {"board/here.3dshapes/both.wrl", "library/here.3dshapes/both.wrl",
                             "library/old.3dshapes/R.wrl", "library/old.3dshapes/C.step"}) {
        // The folders must exist before the files are written. Calling this again for a folder
        // that is already there, as with the second file of old.3dshapes, is not an error.
        fs::create_directories(fs::path(folder.file(file)).parent_path());
        testing::WriteFile(folder.file(file), "#VRML V2.0 utf8\n");
    }
    KicadHeightOptions options;
    // No variable is set, HOME included, so the outcome rests on the two folders alone.
    options.environment = [](const std::string&) { return std::nullopt; };
    // The library is a scratch folder, so the expected paths do not depend on an installed KiCad.
    options.systemModelFolder = library;
    ModelPathResolver resolver(options, board);
    // A file found in neither folder keeps the board's path, so X.wrl is expected there and not in
    // the library. An absolute path is left as it is, even where its tail matches a library file.
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"here.3dshapes/both.wrl", board + "/here.3dshapes/both.wrl"},
        {"old.3dshapes/R.wrl", library + "/old.3dshapes/R.wrl"},
        // The model reader takes the STEP file of the same name in its place.
        {"old.3dshapes/C.wrl", library + "/old.3dshapes/C.wrl"},
        {"gone.3dshapes/X.wrl", board + "/gone.3dshapes/X.wrl"},
        {"/abs/old.3dshapes/R.wrl", "/abs/old.3dshapes/R.wrl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolver.resolve(c.path).path, fs::path(c.expected).generic_string()) << c.path;
}

// kicad_common.json of the newest KiCad version folder: after the environment, before KiCad's
// defaults.
TEST(ModelPath, TakesKicadsConfiguredVariables) {
    testing::ScratchFolder home("corvane-kicad-config");
    const fs::path config = home.path() / ".config" / "kicad";
    fs::create_directories(config / "7.0");
    fs::create_directories(config / "8.0");
    fs::create_directories(config / "10.0");  // no file: passed over
    // Gives LIB another value than 8.0 does, so a result of "/old" would show that the wrong
    // version folder was read.
    testing::WriteFile((config / "7.0" / "kicad_common.json").string(),
                       R"({"environment": {"vars": {"LIB": "/old"}}})");
    // N is a number and not a text, to show that such an entry defines no variable.
    testing::WriteFile((config / "8.0" / "kicad_common.json").string(),
                       R"({"environment": {"show_warning_dialog": false,
                           "vars": {"LIB": "/configured", "KICAD8_3DMODEL_DIR": "/my/kicad/3d", "N": 5}}})");
    KicadHeightOptions options;
    std::map<std::string, std::string> environment{{"HOME", home.path().string()}};
    // Captures the map by reference, unlike the path tests above: the edits to the map further
    // down reach every later lookup without setting options.environment again. The map must
    // therefore outlive the resolvers.
    options.environment = [&environment](const std::string& name) -> std::optional<std::string> {
        const auto it = environment.find(name);
        return it == environment.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(FindKicadCommonFile(options.environment), (config / "8.0" / "kicad_common.json").string());
    {
        // Each stage builds a new resolver after the environment or the file has changed, so the
        // checks do not depend on when a resolver reads them.
        ModelPathResolver resolver(options, "/b");
        EXPECT_EQ(resolver.resolve("${LIB}/R.wrl").path, "/configured/R.wrl");
        EXPECT_EQ(resolver.resolve("${KICAD8_3DMODEL_DIR}/R.wrl").path, "/my/kicad/3d/R.wrl");
        EXPECT_EQ(resolver.resolve("${N}/R.wrl").unknownVariable, "N");
        // Checked after the lookups, so it also shows that the unusable N is passed over without a
        // problem being noted.
        EXPECT_TRUE(resolver.problems().empty());
    }
    environment["LIB"] = "/env";
    {
        ModelPathResolver resolver(options, "/b");
        EXPECT_EQ(resolver.resolve("${LIB}/R.wrl").path, "/env/R.wrl");
    }
    // A broken configuration is named once and passed over.
    testing::WriteFile((config / "8.0" / "kicad_common.json").string(), "{\"environment\": ");
    // With LIB still in the environment the lookup would succeed there and never show what the
    // broken file does.
    environment.erase("LIB");
    ModelPathResolver resolver(options, "/b");
    // The 7.0 folder still holds a valid file with LIB, yet LIB is unknown: a broken newest file
    // does not make the resolver fall back to an older version.
    EXPECT_EQ(resolver.resolve("${LIB}/R.wrl").unknownVariable, "LIB");
    EXPECT_EQ(resolver.resolve("${KICAD8_3DMODEL_DIR}/R.wrl").path, "/usr/share/kicad/3dmodels/R.wrl");
    // Two lookups ran past the environment, but the broken file is noted once.
    ASSERT_EQ(resolver.problems().size(), 1u);
    EXPECT_NE(resolver.problems()[0].find("kicad_common.json: not a JSON document"), std::string::npos);
    // KICAD_CONFIG_HOME names the folder of the version folders.
    environment["KICAD_CONFIG_HOME"] = (home.path() / ".config" / "kicad").string();
    // Without HOME the file can be found only through KICAD_CONFIG_HOME. The 8.0 file is still the
    // broken one, and its path is returned all the same, since finding it does not depend on its
    // content.
    environment.erase("HOME");
    EXPECT_EQ(FindKicadCommonFile(options.environment), (config / "8.0" / "kicad_common.json").string());
}

#endif  // _WIN32

}  // namespace
}  // namespace corvane
