// corvane-bench: Google Benchmark measurements of the hot paths of a conversion, on designs made
// by the generator (bench/design_generator.h). Sizes are given in components; a design of N
// components has 10 pads per part on average, N/10 outline segments and N/5 definitions, the
// proportions of the largest board.
//
// Every benchmark reports processor time (the machine's other cores may be busy). The designs,
// and the tables that some benchmarks start from, are made once per size and kept.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/dialogue.h"
#include "bench_view.h"
#include "collect/board_outline.h"
#include "collect/component_extents.h"
#include "collect/components.h"
#include "collect/drilled_holes.h"
#include "design_generator.h"
#include "idf/board_file_writer.h"
#include "idf/library_file_writer.h"
#include "standin/design_loader.h"
#include "standin/standin_library.h"

namespace corvane::bench {
namespace {

constexpr std::string_view kHeaderDate = "2001/11/20.14:10:18";

GeneratorOptions OptionsFor(std::int64_t components) {
    GeneratorOptions options;
    options.components = components;
    options.padsPerPart = 10;
    options.outlineSegments = std::max<std::int64_t>(8, components / 10);
    options.definitions = std::max<std::int64_t>(1, components / 5);
    options.seed = 1;
    return options;
}

const std::string& DesignText(std::int64_t components) {
    static std::map<std::int64_t, std::string> texts;
    auto it = texts.find(components);
    if (it == texts.end()) it = texts.emplace(components, GenerateDesignDescription(OptionsFor(components))).first;
    return it->second;
}

// A board of a thousand components whose outline and cutouts have `segments` segments.
const std::string& OutlineDesignText(std::int64_t segments) {
    static std::map<std::int64_t, std::string> texts;
    auto it = texts.find(segments);
    if (it == texts.end()) {
        GeneratorOptions options = OptionsFor(1000);
        options.outlineSegments = segments;
        it = texts.emplace(segments, GenerateDesignDescription(options)).first;
    }
    return it->second;
}

class QuietMessages final : public MessagePort {
public:
    MessageAnswer ShowMessage(const MessageBoxRequest&) override { return MessageAnswer::Ok; }
};

class QuietStatus final : public StatusLines {
public:
    void SetStatus(int, std::string_view) override {}
};

// The phases of a run against the stand-in editor, without the window.
struct PhaseRun {
    explicit PhaseRun(std::int64_t components) : PhaseRun(DesignText(components)) {}
    explicit PhaseRun(const std::string& text) : library(ParseDesignDescription(text, "bench.json")), dbx(library) {
        dbx.TOpenDesign("pcb");
    }

    StandinLibrary library;
    DbxConnection dbx;
    SharedRecords records;
    WorkTables tables;
    QuietMessages messages;
    QuietStatus status;
    HoleOptions holeOptions;
    Conversion run{dbx, records, tables, messages, status, holeOptions};
};

// A finished run's tables, for the writers and the definition search.
const WorkTables& TablesAfterRun(std::int64_t components) {
    static std::map<std::int64_t, std::unique_ptr<PhaseRun>> runs;
    auto it = runs.find(components);
    if (it == runs.end()) {
        auto phases = std::make_unique<PhaseRun>(components);
        CollectBoardOutline(phases->run);
        OrderBoardOutline(phases->run);
        CollectBoardHoles(phases->run);
        CollectComponents(phases->run);
        it = runs.emplace(components, std::move(phases)).first;
    }
    return it->second->tables;
}

// A file seam that keeps nothing: the benchmarks measure the conversion, not the disk.
class NullFiles final : public FileSeam {
public:
    std::string resolveTarget(const std::string& targetPath) override { return targetPath; }
    bool isSameFile(const std::string&, const std::string&) override { return false; }
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override {
        temporaryPath = targetPath + ".tmp";
        return std::nullopt;
    }
    FileFailure write(std::string_view bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        return std::nullopt;
    }
    FileFailure flushAndClose() override { return std::nullopt; }
    FileFailure keep(const std::string&, std::string& keptPath) override {
        keptPath.clear();
        return std::nullopt;
    }
    FileFailure rename(const std::string&, const std::string&) override { return std::nullopt; }
    void remove(const std::string&) override {}
    void syncFolder(const std::string&) override {}
};

// ---------------------------------------------------------------------------------------------
// Records: every DBX call encodes its record before the call and decodes it after.

template <typename Record>
void BM_RecordEncode(benchmark::State& state) {
    Record record;
    for (auto _ : state) {
        EncodeWire(record);
        benchmark::DoNotOptimize(record.wire.data());
    }
}

template <typename Record>
void BM_RecordDecode(benchmark::State& state) {
    Record record;
    for (auto _ : state) {
        DecodeWire(record);
        benchmark::DoNotOptimize(record);
    }
}

BENCHMARK(BM_RecordEncode<DbxItem>);
BENCHMARK(BM_RecordDecode<DbxItem>);
BENCHMARK(BM_RecordEncode<DbxComponent>);
BENCHMARK(BM_RecordDecode<DbxComponent>);
BENCHMARK(BM_RecordEncode<DbxPad>);
BENCHMARK(BM_RecordDecode<DbxPad>);
BENCHMARK(BM_RecordEncode<DbxAttribute>);
BENCHMARK(BM_RecordDecode<DbxAttribute>);

// One Next call of a component's pad walk, or of its item walk, through the connection and the
// stand-in editor: encode, the editor's answer, decode. A walk that ends starts the next
// component's.
template <typename Record, DbxStatus (DbxConnection::*First)(const DbxComponent&, Record&),
          DbxStatus (DbxConnection::*Next)(Record&)>
void BM_ComponentListWalk(benchmark::State& state) {
    PhaseRun phases(1000);
    DbxConnection& dbx = phases.dbx;
    DbxComponent component;
    Record record;
    dbx.TGetFirstComponent(component);
    for (auto _ : state) {
        if ((dbx.*Next)(record) != kDbxOk) {
            if (dbx.TGetNextComponent(component) != kDbxOk) dbx.TGetFirstComponent(component);
            (dbx.*First)(component, record);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComponentListWalk<DbxPad, &DbxConnection::TGetFirstCompPad, &DbxConnection::TGetNextCompPad>)
    ->Name("BM_PadWalk");
BENCHMARK(BM_ComponentListWalk<DbxItem, &DbxConnection::TGetFirstCompItem, &DbxConnection::TGetNextCompItem>)
    ->Name("BM_ItemWalk");

// ---------------------------------------------------------------------------------------------
// The phases.

// Chaining the segments of grdPoint into loops; the argument is the number of outline
// segments.
void BM_OutlineOrdering(benchmark::State& state) {
    PhaseRun phases(OutlineDesignText(state.range(0)));
    for (auto _ : state) {
        // The segment rows as the scan leaves them (a copy of the table would lay them out in
        // memory otherwise).
        state.PauseTiming();
        phases.tables = WorkTables{};
        CollectBoardOutline(phases.run);
        state.ResumeTiming();
        OrderOutlineRows(phases.tables.grdPoint, phases.tables.grdPointTri);
        benchmark::DoNotOptimize(phases.tables.grdPointTri.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OutlineOrdering)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The definition search of the component walk: one look-up per component, over a table of
// N/5 definitions, in the order the design's components come.
void BM_DefinitionSearch(benchmark::State& state) {
    const WorkTables& tables = TablesAfterRun(state.range(0));
    const WorkTable& placements = tables.grdCompInst;
    const WorkTable& definitions = tables.grdCompDef;
    // The type names as the walk asks for them: without a variant suffix.
    std::vector<std::pair<std::string, std::string>> queries;
    std::mt19937 random(1);
    for (std::size_t row = 1; row < placements.rowCount(); ++row) {
        const std::size_t d = 1 + random() % (definitions.rowCount() - 1);
        std::string type(definitions.cell(d, grdCompDefColumn::Type));
        type = type.substr(0, type.find('['));
        queries.emplace_back(std::move(type), std::string(definitions.cell(d, grdCompDefColumn::Hauteur)));
    }
    CompDefIndex index(definitions);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& [type, height] = queries[next];
        benchmark::DoNotOptimize(index.find(type, height));
        if (++next == queries.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DefinitionSearch)->Arg(10000)->Arg(100000);

// The extent scan of every component of a design of 10,000 components, in walk order.
void BM_ExtentScan(benchmark::State& state) {
    PhaseRun phases(10000);
    std::vector<DbxComponent> components;
    DbxComponent component;
    for (DbxStatus s = phases.dbx.TGetFirstComponent(component); s == kDbxOk;
         s = phases.dbx.TGetNextComponent(component)) {
        components.push_back(component);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetCompExtents(phases.run, components[next]));
        if (++next == components.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExtentScan);

// The whole component walk (holes, attributes, definitions with their extents, placements).
void BM_ComponentWalk(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto phases = std::make_unique<PhaseRun>(state.range(0));
        state.ResumeTiming();
        CollectComponents(phases->run);
        state.PauseTiming();
        phases.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComponentWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The writers, from the tables of a finished run.

void BM_BoardFileText(benchmark::State& state) {
    const WorkTables& tables = TablesAfterRun(state.range(0));
    const IdfOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(BoardFileText(tables, options, kHeaderDate));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoardFileText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LibraryFileText(benchmark::State& state) {
    const WorkTables& tables = TablesAfterRun(state.range(0));
    const IdfOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(LibraryFileText(tables.grdCompDef, options, kHeaderDate));
    state.SetItemsProcessed(state.iterations() * (static_cast<std::int64_t>(tables.grdCompDef.rowCount()) - 1));
}
BENCHMARK(BM_LibraryFileText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Loading, and the whole run through the stand-in.

void BM_LoadDescription(benchmark::State& state) {
    const std::string& text = DesignText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ParseDesignDescription(text, "bench.json"));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LoadDescription)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What corvane-cli does after reading the file: parse, connect, Start, both files' texts.
void BM_WholeRun(benchmark::State& state) {
    const std::string& text = DesignText(state.range(0));
    for (auto _ : state) {
        StandinLibrary library(ParseDesignDescription(text, "bench.json"));
        NullFiles files;
        BenchView view;
        Dialogue dialogue(DialogueEnvironment{library, files, [] { return std::tm{}; }}, view);
        dialogue.Load();
        dialogue.Activate();
        dialogue.StartClick();
        benchmark::DoNotOptimize(dialogue.tables().grdCompInst.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WholeRun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::bench

BENCHMARK_MAIN();
