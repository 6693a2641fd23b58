// The cache of model heights across runs: what it saves, and that it is never believed when it
// may be wrong.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "models/height_cache.h"
#include "models/model_files.h"
#include "models/model_heights.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::PutFile;
using testing::ScratchFolder;
using testing::WholeFile;

// Sets the file's time back, since a model written moments ago is not cached. Without this the
// tests that expect zero reads would fail. A smaller number of minutes means a newer file.
void Settle(const std::string& path, int minutesAgo = 60) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

// A box of the given height in millimetres (VRML units of 2.54 mm), its file settled.
void WriteBox(const std::string& path, double heightMm, int minutesAgo = 60) {
    PutFile(path, testing::VrmlBox(0, 0, 0, 1, 1, heightMm / 2.54));
    // Must come after the writing, which would set the time to now again.
    Settle(path, minutesAgo);
}

// Turned by 90 degrees either way, a box from WriteBox lies on its side, and its height becomes
// the 1 unit side of its base, 2.54 mm, whatever height it was given.
ModelPlacement TurnedAboutX(double degrees) {
    ModelPlacement placement;
    placement.rotateDegrees[0] = degrees;
    return placement;
}

// Runs over one cache folder, counting the model files read.
class CacheRuns {
public:
    explicit CacheRuns(std::string folder) : m_folder(std::move(folder)) {}

    // Builds fresh options for each call, so nothing but the cache folder carries over from one
    // run to the next. The callbacks hold this object's address and are used while MeasureModels
    // runs.
    std::vector<ModelAnswer> run(const std::vector<ModelRequest>& requests) {
        ModelOptions options;
        options.cacheFolder = m_folder;
        options.onFileRead = [this](const std::string&) { ++reads; };
        options.notice = [this](const std::string& text) { notices.push_back(text); };
        // Cleared before measuring, so reads and notices describe the latest run only and not a
        // running total.
        reads = 0;
        notices.clear();
        return MeasureModels(requests, options);
    }

    int reads = 0;
    std::vector<std::string> notices;

private:
    std::string m_folder;
};

TEST(ModelCache, ASecondRunReadsNoModel) {
    ScratchFolder folder("cache-warm");
    WriteBox(folder.file("a.wrl"), 2);
    WriteBox(folder.file("b.wrl"), 3);
    CacheRuns runs(folder.file("cache"));
    // The third request names a.step, which is never written; it is answered from a.wrl beside it.
    // Hence three requests need two file reads in the cold run.
    const std::vector<ModelRequest> requests{
        {folder.file("a.wrl"), {}}, {folder.file("b.wrl"), TurnedAboutX(-90)}, {folder.file("a.step"), {}}};
    const std::vector<ModelAnswer> cold = runs.run(requests);
    EXPECT_EQ(runs.reads, 2);
    const std::vector<ModelAnswer> warm = runs.run(requests);
    EXPECT_EQ(runs.reads, 0);
    ASSERT_EQ(warm.size(), cold.size());
    for (std::size_t i = 0; i < warm.size(); ++i) {
        EXPECT_EQ(warm[i].outcome, ModelOutcome::height);
        EXPECT_EQ(warm[i].heightMm, cold[i].heightMm);  // bit for bit
        EXPECT_EQ(warm[i].reachMm, cold[i].reachMm);    // the body too
        EXPECT_EQ(warm[i].fileUsed, cold[i].fileUsed);
    }
    EXPECT_DOUBLE_EQ(warm[0].heightMm, 2);
    EXPECT_DOUBLE_EQ(warm[1].heightMm, 2.54);
    // The answer must name the file really measured, also when it comes from the cache.
    EXPECT_EQ(warm[2].fileUsed, folder.file("a.wrl"));
}

TEST(ModelCache, AnotherPlacementDirectionReadsTheModelOnceMore) {
    ScratchFolder folder("cache-direction");
    WriteBox(folder.file("a.wrl"), 2);
    CacheRuns runs(folder.file("cache"));
    // Fills the cache with the height for the unturned direction only.
    runs.run({{folder.file("a.wrl"), {}}});
    ModelPlacement lifted;
    lifted.offsetMm[2] = 5;  // the offset does not change what is cached
    // The cached 2 mm plus the 5 mm offset gives 7 without opening the model, so the offset is
    // added after the lookup.
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), lifted}})[0].heightMm, 7);
    EXPECT_EQ(runs.reads, 0);
    // A turned model needs its highest point along another direction, which the cache does not
    // hold yet, so the file is read once.
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), TurnedAboutX(-90)}})[0].heightMm, 2.54);
    EXPECT_EQ(runs.reads, 1);
    // Both directions are answered now: storing the second must not have pushed out the first.
    runs.run({{folder.file("a.wrl"), {}}, {folder.file("a.wrl"), TurnedAboutX(-90)}});
    EXPECT_EQ(runs.reads, 0);
}

TEST(ModelCache, AChangedModelIsReadAgain) {
    ScratchFolder folder("cache-changed");
    CacheRuns runs(folder.file("cache"));
    // Two hours old, so that the next version, one hour old, has a different time while both are
    // old enough to be cached.
    WriteBox(folder.file("a.wrl"), 2, 120);
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), {}}})[0].heightMm, 2);
    // The same size and a newer time, and a different size at the old time: both read anew.
    WriteBox(folder.file("a.wrl"), 4, 60);
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), {}}})[0].heightMm, 4);
    EXPECT_EQ(runs.reads, 1);
    // 5.08 mm is 2 VRML units, a shorter text than 4 mm's 1.5748031496062993: another size.
    WriteBox(folder.file("a.wrl"), 5.08, 60);
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), {}}})[0].heightMm, 5.08);
    EXPECT_EQ(runs.reads, 1);
}

TEST(ModelCache, AModelJustWrittenIsNotCached) {
    // Changed again within the file system's time resolution, it would keep its time.
    ScratchFolder folder("cache-fresh");
    // Written without Settle on purpose, which leaves the modification time at the present.
    PutFile(folder.file("a.wrl"), testing::VrmlBox(0, 0, 0, 1, 1, 1));
    CacheRuns runs(folder.file("cache"));
    runs.run({{folder.file("a.wrl"), {}}});
    runs.run({{folder.file("a.wrl"), {}}});
    // Counts the second run alone: the first run's answer was not kept, so the model is opened
    // again.
    EXPECT_EQ(runs.reads, 1);
}

TEST(ModelCache, AnUnreadableModelIsRememberedAsSuch) {
    ScratchFolder folder("cache-broken");
    PutFile(folder.file("bad.wrl"), "#VRML V2.0 utf8\nShape {");
    Settle(folder.file("bad.wrl"));
    CacheRuns runs(folder.file("cache"));
    const ModelAnswer cold = runs.run({{folder.file("bad.wrl"), {}}})[0];
    const ModelAnswer warm = runs.run({{folder.file("bad.wrl"), {}}})[0];
    // This is the count of the warm run: a failure is cached like a height, and a broken model is
    // not parsed again each time.
    EXPECT_EQ(runs.reads, 0);
    EXPECT_EQ(warm.outcome, ModelOutcome::unreadable);
    EXPECT_EQ(warm.detail, cold.detail);
    // The full text is checked as well, since comparing warm with cold alone would also pass if
    // both were empty.
    EXPECT_EQ(warm.detail,
              folder.file("bad.wrl") + ":2: expected a field name or '}' in Shape (line 2), found the end of the file");
}

// --- Damaged cache files are passed over ---------------------------------------------------------

struct DamageCase {
    const char* name;
    // Takes the text of a good cache file and returns what is to be put in its place.
    std::function<std::string(const std::string& text)> damage;
};

class DamagedCacheTest : public ::testing::TestWithParam<DamageCase> {};

// A first run writes a good cache file, the case damages it, and the next run must go back to the
// model. The forged cases hold a height of 99, so the expected 2 shows that the cached value was
// not used.
TEST_P(DamagedCacheTest, IsNotBelieved) {
    ScratchFolder folder("cache-damaged");
    WriteBox(folder.file("a.wrl"), 2);
    CacheRuns runs(folder.file("cache"));
    runs.run({{folder.file("a.wrl"), {}}});
    const HeightCache cache(folder.file("cache"));
    // The cache file is found from the model's absolute, normalised path. The path has to be
    // formed this way here too, or the damage would go to a file the run does not open.
    const std::string cacheFile = cache.fileFor(fs::absolute(folder.file("a.wrl")).lexically_normal().string());
    ASSERT_TRUE(fs::exists(cacheFile));
    PutFile(cacheFile, GetParam().damage(WholeFile(cacheFile)));
    const ModelAnswer answer = runs.run({{folder.file("a.wrl"), {}}})[0];
    EXPECT_EQ(runs.reads, 1);
    EXPECT_EQ(answer.outcome, ModelOutcome::height);
    EXPECT_DOUBLE_EQ(answer.heightMm, 2);
    // Written anew: the next run believes it again.
    runs.run({{folder.file("a.wrl"), {}}});
    EXPECT_EQ(runs.reads, 0);
}

// The cache file's text with one line's value replaced, its checksum made to match again.
// The cache file `text` written anew with the key's field changed and a height of 99 straight
// up; every other direction it holds is kept, so that a run asks for nothing more.
std::string Reforged(const std::string& text, const std::string& key, const std::string& value) {
    // Two keys are gathered: `written` as the file has it, needed to decode the text, and `stamp`
    // with the one field changed, used to encode it again.
    ModelFileStamp written;
    ModelFileStamp stamp;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A line without a space gives the whole line as both word and rest, because npos + 1
        // wraps round to 0.
        const std::string word = line.substr(0, line.find(' '));
        const std::string rest = line.substr(line.find(' ') + 1);
        // An empty key matches none of the three field names, so `stamp` then equals `written` and
        // only the height is forged.
        const std::string field = word == key ? value : rest;
        if (word == "path") stamp.path = field, written.path = rest;
        if (word == "size") stamp.size = std::stoull(field), written.size = std::stoull(rest);
        if (word == "modified") stamp.modified = std::stoll(field), written.modified = std::stoll(rest);
    }
    // If the text cannot be decoded, the work goes on with no heights, and the forged one is added
    // below.
    CachedHeights heights = HeightCache::decode(text, written).value_or(CachedHeights{});
    // Straight up is one VRML unit along z, given in millimetres. The comparison below is exact,
    // so these must be the very numbers the cache holds.
    const std::array<double, 3> up = {0, 0, 2.54};
    bool forged = false;
    // Bound by reference, so the assignment changes the stored entry itself.
    for (auto& [direction, highest] : heights.highest) {
        if (direction == up) highest = 99, forged = true;
    }
    // Adds the direction when the file did not have it, so the result holds a height of 99 in
    // either case.
    if (!forged) heights.highest.push_back({up, 99});
    return HeightCache::encode(stamp, heights);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCacheTest,
    ::testing::Values(
        DamageCase{"empty", [](const std::string&) { return std::string(); }},
        DamageCase{"truncated", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        DamageCase{"one_digit_changed",
                   [](const std::string& text) {
                       std::string changed = text;
                       // The word and its space take 8 characters, so the changed one lies 12
                       // characters into the value.
                       const std::size_t at = changed.find("highest ") + 20;
                       // A '0' becomes '1' and anything else becomes '0', so the text always
                       // differs, while its length stays the same.
                       changed[at] = changed[at] == '0' ? '1' : '0';
                       return changed;
                   }},
        DamageCase{"garbage", [](const std::string& text) { return std::string(text.size(), '\x7f'); }},
        // Well-formed files whose key does not match the model: never taken for it.
        DamageCase{"another_path", [](const std::string& text) { return Reforged(text, "path", "/elsewhere/a.wrl"); }},
        DamageCase{"another_size", [](const std::string& text) { return Reforged(text, "size", "1"); }},
        DamageCase{"another_time", [](const std::string& text) { return Reforged(text, "modified", "12345"); }}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(ModelCache, ReforgedKeyIsTheOnlyDifference) {
    // The damage cases above are believable but for their key: with the right key, the forged
    // height is taken (which shows that the key, not the form, made them refused).
    ScratchFolder folder("cache-forged");
    WriteBox(folder.file("a.wrl"), 2);
    CacheRuns runs(folder.file("cache"));
    runs.run({{folder.file("a.wrl"), {}}});
    const HeightCache cache(folder.file("cache"));
    const std::string cacheFile = cache.fileFor(fs::absolute(folder.file("a.wrl")).lexically_normal().string());
    // With no field to change, the file keeps its true path, size and time and carries only the
    // false height.
    PutFile(cacheFile, Reforged(WholeFile(cacheFile), "", ""));
    // The box is really 2 mm high, so 99 can only have come from the cache.
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), {}}})[0].heightMm, 99);
    EXPECT_EQ(runs.reads, 0);
}

TEST(ModelCache, KeepsWhatTheModelsNoteSaysAndReadsAgainAModelThatInlinesFiles) {
    ScratchFolder folder("cache-note");
    const std::string box = testing::VrmlBox(0, 0, 0, 1, 1, 1);
    PutFile(folder.file("noted.wrl"), box + "\nFog { }\nMyProto { }\n");
    PutFile(folder.file("inlined.wrl"), box);
    // The holder lifts the inlined box of 1 unit by 1 more, so its top is at 2 units, or 5.08 mm.
    PutFile(folder.file("holder.wrl"),
            "#VRML V2.0 utf8\nTransform { translation 0 0 1 children [ Inline { url \"inlined.wrl\" } ] }\n");
    // The inlined file is settled as well, so a fresh time on it cannot be the reason why the
    // holder is read again.
    for (const char* name : {"noted.wrl", "inlined.wrl", "holder.wrl"}) Settle(folder.file(name));
    CacheRuns runs(folder.file("cache"));
    const std::vector<ModelRequest> requests{{folder.file("noted.wrl"), {}}, {folder.file("holder.wrl"), {}}};
    // Run 0 starts with an empty cache and run 1 finds what it left. Heights and notices must be
    // the same in both; only the number of reads may differ.
    for (int run = 0; run < 2; ++run) {
        const std::vector<ModelAnswer> answers = runs.run(requests);
        EXPECT_DOUBLE_EQ(answers[0].heightMm, 2.54) << run;
        EXPECT_DOUBLE_EQ(answers[1].heightMm, 5.08) << run;
        // In run 1 noted.wrl is not opened, so its notice must come from the cache. An ASSERT,
        // because the next lines use the first notice.
        ASSERT_EQ(runs.notices.size(), 1u) << run;
        EXPECT_NE(runs.notices[0].find("MyProto"), std::string::npos) << runs.notices[0];
        EXPECT_EQ(runs.notices[0].find("Fog"), std::string::npos) << runs.notices[0];
        // The model that inlines a file is read again: the cache would not see the inlined file change.
        EXPECT_EQ(runs.reads, run == 0 ? 2 : 1) << run;
    }
}

TEST(ModelCache, NoCacheWhereTheFolderCannotBeMade) {
    ScratchFolder folder("cache-blocked");
    WriteBox(folder.file("a.wrl"), 2);
    // An ordinary file stands where a parent folder is needed, so the cache folder cannot be
    // created.
    PutFile(folder.file("blocker"), "a file where the folder would be");
    CacheRuns runs(folder.file("blocker") + "/corvane");
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), {}}})[0].heightMm, 2);
    EXPECT_DOUBLE_EQ(runs.run({{folder.file("a.wrl"), {}}})[0].heightMm, 2);
    // The second run reads the model again: without a usable folder the heights are still right,
    // but nothing is saved.
    EXPECT_EQ(runs.reads, 1);
}

#ifndef _WIN32
TEST(ModelCache, FolderAndFilesArePrivate) {
    ScratchFolder folder("cache-private");
    WriteBox(folder.file("a.wrl"), 2);
    // The parent does not exist either, so the cache has to create both levels.
    CacheRuns runs(folder.file("parent/cache"));
    runs.run({{folder.file("a.wrl"), {}}});
    struct stat status {};
    ASSERT_EQ(::stat(folder.file("parent/cache").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions,
    // which must give access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("parent/cache"))) {
        ASSERT_EQ(::stat(entry.path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 1);  // no temporary file left
}

TEST(ModelCache, DefaultFolderFollowsTheXdgRules) {
    const char* savedXdg = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    // The values are copied before the first setenv, which may invalidate the text getenv
    // returned. Afterwards the two pointers only tell whether a variable was set at all.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
    // The checks are EXPECT and not ASSERT, so a failure still reaches the lines that restore the
    // environment.
    EXPECT_EQ(DefaultModelCacheFolder(), "/var/cache/someone/corvane");
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    // A relative XDG_CACHE_HOME is ignored as if unset, and the folder under HOME is used.
    EXPECT_EQ(DefaultModelCacheFolder(), "/home/someone/.cache/corvane");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(DefaultModelCacheFolder(), "/home/someone/.cache/corvane");
    ::unsetenv("HOME");
    // With neither variable there is no place for a cache, which is reported as an empty path.
    EXPECT_EQ(DefaultModelCacheFolder(), "");
    // Puts the environment back for later tests in this process; a variable that was unset is
    // removed again, not left set to an empty text.
    savedXdg ? ::setenv("XDG_CACHE_HOME", xdg.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    savedHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}
#endif

}  // namespace
}  // namespace corvane
