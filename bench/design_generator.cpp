/*
 * Builds a synthetic board design as one JSON string, repeatable from the options and the seed.
 * GenerateDesignDescription has the footprints drawn up first, sizes the board as a grid of parts
 * with a band of cutouts above it, then writes the free items and after them one component per
 * grid cell. OutlineBuilder keeps its items as separate strings because they are shuffled before
 * writing, while ComponentWriter appends straight to the shared text and sends footprint
 * coordinates through a Placement. One Random serves all the steps that draw, so adding, dropping
 * or reordering a draw changes what is generated after it.
 */
#include "design_generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::bench {
namespace {

constexpr std::int64_t kMm = 100000;  // DBX units per millimetre
constexpr std::int64_t kMil = 2540;   // DBX units per mil
// Sets the distance between part origins only. Footprint sizes do not enter it, so the board's
// width follows from the component count alone.
constexpr std::int64_t kPartPitch = 5 * kMm;
// A cutout is 2 mm across and sits at the same offset in each 4 mm cell, so neighbouring cutouts
// stay 2 mm apart and never merge into one loop.
constexpr std::int64_t kCutoutPitch = 4 * kMm;
constexpr std::int64_t kMargin = 10 * kMm;
constexpr std::int64_t kCornerRadius = 3 * kMm;

// Layer ids.
constexpr int kTopLayer = 1;
// The layer ids are repeated as literals in the layer table and in some free items that
// GenerateDesignDescription writes, so a change here has to be made there too.
constexpr int kBoardLayer = 3;
constexpr int kTopSilk = 6;
constexpr int kBottomSilk = 7;
constexpr int kTopAssembly = 10;
constexpr int kBottomAssembly = 11;
constexpr int kAttributeLayer = 12;

// Pad style ids.
constexpr int kSmdRect = 1;
constexpr int kSmdRound = 2;
// Hole sizes are written out in the padStyles table in DBX units: 35 mil x 2540 = 88900 for this
// style and the next, 100 mil = 254000, 40 mil = 101600.
constexpr int kThRound = 3;   // 35-mil hole
constexpr int kThSquare = 4;  // 35-mil hole, pin 1
constexpr int kThLarge = 5;   // 100-mil hole: always drilled
constexpr int kMounting = 6;  // hole-only pad
constexpr int kFiducial = 7;
constexpr int kThMedium = 8;  // 40-mil hole

// A random sequence that is the same on every platform (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        // The state moves on by a fixed odd step and wraps, so it passes through all 2^64 values
        // before repeating. The step is added before the mixing, so a seed of 0 works like any
        // other.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number in [0, bound).
    std::int64_t below(std::int64_t bound) {
        // The bound must be positive: 0 would divide by zero, and a negative one would turn into a
        // huge unsigned number. The remainder's slight bias does not matter for bounds far below
        // 2^64.
        return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(bound));
    }
    // True with the given chance in a thousand.
    bool perMille(int chance) { return below(1000) < chance; }
    // Fisher-Yates from the back, drawing one number fewer than there are values. std::shuffle
    // would not do, since the standard leaves its exact order to each library.
    template <typename T>
    void shuffle(std::vector<T>& values) {
        for (std::size_t i = values.size(); i > 1; --i) {
            std::swap(values[i - 1], values[static_cast<std::size_t>(below(static_cast<std::int64_t>(i)))]);
        }
    }

private:
    std::uint64_t m_state;
};

// Appends JSON text without building a tree.
class JsonText {
public:
    std::string& text() { return m_text; }
    JsonText& raw(std::string_view s) {
        m_text.append(s);
        return *this;
    }
    JsonText& number(std::int64_t value) {
        // The longest 64-bit value, with its minus sign, takes 20 characters, so to_chars cannot
        // run out of room and its error code needs no test.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        m_text.append(buffer, result.ptr);
        return *this;
    }
    // Only letters, digits and a few signs reach the description, so nothing needs escaping
    // but the path separator, which is never generated.
    JsonText& quoted(std::string_view s) {
        m_text.push_back('"');
        m_text.append(s);
        m_text.push_back('"');
        return *this;
    }
    JsonText& point(std::int64_t x, std::int64_t y) {
        m_text.push_back('[');
        number(x);
        m_text.append(", ");
        number(y);
        m_text.push_back(']');
        return *this;
    }

private:
    std::string m_text;
};

// A new family needs a case in HeightText and in both ComponentWriter::pads and items. FixedPads
// and PadRule have a default that would take it in silently.
enum class Family { Chip, Sot, Soic, Qfp, Bga, Dip, Radial, Connector, Fiducial, Logo };

struct FamilyInfo {
    Family family;
    int shareInThousand;  // of the definitions
    std::string_view typePrefix;
    std::string_view refPrefix;
    double padFactor;  // for the families whose pad count follows the average; 0 for fixed ones
};

// The shares add up to 1000. The first entry also receives the definitions that rounding leaves
// over, and each Definition points into this table, which therefore has to outlive them.
constexpr FamilyInfo kFamilies[] = {
    {Family::Chip, 400, "RES", "R", 0},           {Family::Sot, 100, "SOT23", "Q", 0},
    {Family::Soic, 120, "SOIC", "U", 0.35},       {Family::Qfp, 80, "QFP", "U", 1.6},
    {Family::Bga, 50, "BGA", "U", 2.6},           {Family::Dip, 80, "DIP", "U", 0.35},
    {Family::Radial, 70, "LED_5MM", "D", 0},      {Family::Connector, 60, "HEADER", "J", 0.6},
    {Family::Fiducial, 20, "FIDUCIAL", "FID", 0}, {Family::Logo, 20, "VIS_LOGO", "LOGO", 0},
};

// Each count must equal the number of pads ComponentWriter::pads writes for that family. The
// default is right for Fiducial and Logo only; families with a varying count also land there, so
// ask HasFixedPads first.
int FixedPads(Family family) {
    switch (family) {
        case Family::Chip:
        case Family::Radial:
            return 2;
        case Family::Sot:
            return 3;
        default:
            return 1;
    }
}

bool HasFixedPads(const FamilyInfo& info) { return info.padFactor == 0; }

// The smallest pad count and the step between counts of a family whose count varies.
std::pair<int, int> PadRule(Family family) {
    // The steps follow from the layouts in ComponentWriter::pads: two rows need an even count,
    // four sides a multiple of four. Bga uses the default, as its grid takes any count.
    switch (family) {
        case Family::Soic:
        case Family::Dip:
            return {4, 2};
        case Family::Qfp:
            return {8, 4};
        case Family::Connector:
            return {4, 1};  // two of them are the mounting pads
        default:
            return {4, 1};
    }
}

struct Definition {
    const FamilyInfo* info = nullptr;
    int pads = 0;
    std::string typeName;
    std::string pattern;
    std::string height;  // the COMPONENTHEIGHT value; empty for none
    // Whole millimetres, from 2 to 9. Only Chip, Bga and Logo draw their geometry from it, but the
    // pattern name of every family contains it.
    std::int64_t bodySize = 0;
};

// The variant is the definition's index, which spreads the heights of some families: for Chip, 7
// gives 35 + 3 * 10 = 65 and so "0.65mm". The empty text for Fiducial makes WriteComponent leave
// the height attribute out.
std::string HeightText(Family family, std::int64_t variant) {
    switch (family) {
        case Family::Chip:
            return "0." + std::to_string(35 + variant % 4 * 10) + "mm";
        case Family::Sot:
            return "1.1mm";
        case Family::Soic:
            return "1.75MM";
        case Family::Qfp:
            return "1.6mm";
        case Family::Bga:
            return "1." + std::to_string(1 + variant % 8) + "mm";
        case Family::Dip:
            return "180";
        case Family::Radial:
            return "8.6mm";
        case Family::Connector:
            return std::to_string(330 + variant % 5 * 10);
        case Family::Fiducial:
            return "";
        case Family::Logo:
            return "0.1mm";
    }
    return "";
}

// Works in four steps that build on each other: families by share, pad counts that aim at the
// requested average, a correction for rounding, then names and heights. The average is taken over
// definitions, not over the components that later use them.
std::vector<Definition> MakeDefinitions(const GeneratorOptions& options, Random& random) {
    const auto count = static_cast<std::size_t>(options.definitions);
    std::vector<Definition> definitions(count);
    // Families in proportion to their shares, then shuffled.
    std::size_t at = 0;
    for (const FamilyInfo& info : kFamilies) {
        // With 2000 definitions Chip gets 800 and Logo 40. With very few, shares round to 0 and
        // the loop below fills the gap with Chip; where they round up, the test on the count stops
        // the filling.
        const auto share =
            static_cast<std::size_t>(std::llround(static_cast<double>(count) * info.shareInThousand / 1000.0));
        for (std::size_t i = 0; i < share && at < count; ++i) definitions[at++].info = &info;
    }
    while (at < count) definitions[at++].info = &kFamilies[0];
    // The families lie in blocks until here. Names, heights and the choice of variants go by index
    // afterwards, so the shuffle has to come first.
    random.shuffle(definitions);

    // Fixed counts first; the families that vary share what is left of the average.
    const double target = static_cast<double>(options.padsPerPart) * static_cast<double>(count);
    // For 2000 definitions of 10 pads the target is 20000. The fixed families use 2560 of it, the
    // weights of the others add up to 728, and each unit of weight gets 17440 / 728, about 23.96
    // pads: some 62 for an average Bga and 8 for a Soic.
    double fixedPads = 0;
    double varyingWeight = 0;
    for (const Definition& d : definitions) {
        if (HasFixedPads(*d.info)) {
            fixedPads += FixedPads(d.info->family);
        } else {
            varyingWeight += d.info->padFactor;
        }
    }
    // If the fixed families alone reach the target, this is 0 and the varying ones fall back to
    // their least count. The test on the weight avoids dividing by zero when no family varies.
    const double perWeight = varyingWeight > 0 ? std::max(0.0, target - fixedPads) / varyingWeight : 0;
    std::int64_t total = 0;
    for (Definition& d : definitions) {
        if (HasFixedPads(*d.info)) {
            d.pads = FixedPads(d.info->family);
        } else {
            const auto [least, step] = PadRule(d.info->family);
            // The random factor runs from 0.75 to 1.25 and averages 1, so counts differ between
            // definitions without moving the total much.
            const double wanted =
                perWeight * d.info->padFactor * (0.75 + 0.5 * static_cast<double>(random.below(1001)) / 1000.0);
            // Rounds to a whole number of steps: a Qfp that wants 38.3 pads has 9.6 steps of 4,
            // rounded to 10, and gets 40.
            d.pads = std::max(least, static_cast<int>(std::llround(wanted / step)) * step);
        }
        total += d.pads;
    }
    // The ball grids and connectors take up the rounding so that the average comes out right.
    auto remainder = static_cast<std::int64_t>(std::llround(target)) - total;
    // Each definition takes about an eighth of what is left, so the correction is spread out. If
    // there is no grid or connector, or all are at their least count, the remainder stays and the
    // loop ends after four passes.
    for (std::size_t pass = 0; pass < 4 && remainder != 0; ++pass) {
        for (Definition& d : definitions) {
            if (remainder == 0) break;
            if (d.info->family != Family::Bga && d.info->family != Family::Connector) continue;
            const std::int64_t least = PadRule(d.info->family).first;
            // Of a remainder of 80 the first takes 10, the next 70 / 8 = 8. When pads have to go,
            // the extra -1 keeps small remainders moving, since -5 / 8 is 0, and the second bound
            // stops a count from falling below its least.
            const std::int64_t share = remainder > 0 ? std::max<std::int64_t>(1, remainder / 8)
                                                     : std::max<std::int64_t>(remainder / 8 - 1, least - d.pads);
            // Limits the step to what is left, so the remainder reaches 0 without changing sign.
            const std::int64_t change = remainder > 0 ? std::min(share, remainder) : std::max(share, remainder);
            d.pads = static_cast<int>(d.pads + change);
            remainder -= change;
        }
    }

    // Names: every definition its own type, except a few that give a known type another height.
    const std::size_t variants = std::min<std::size_t>(50, count / 100);
    for (std::size_t i = 0; i < count; ++i) {
        Definition& d = definitions[i];
        d.bodySize = (2 + random.below(8)) * kMm;
        // The index makes the type name unique, while the pattern name leaves it out: definition
        // 0, a Chip with a 5 mm body, is "RES2_1" with pattern "RES2_P5", and other definitions
        // may share that pattern.
        d.typeName = std::string(d.info->typePrefix) + std::to_string(d.pads) + "_" + std::to_string(i + 1);
        d.pattern = std::string(d.info->typePrefix) + std::to_string(d.pads) + "_P" + std::to_string(d.bodySize / kMm);
        d.height = HeightText(d.info->family, static_cast<std::int64_t>(i));
    }
    // With 2000 definitions there are 20 variants, 100 apart: 1 copies 0, 101 copies 100, and so
    // on. The distance is at least 100, so a copy never hits another base. Below 100 definitions
    // there are no variants and the division is never reached.
    for (std::size_t v = 0; v < variants; ++v) {
        // Spread over the list; the copy keeps the geometry and gets a height of its own.
        const std::size_t base = v * (count / variants);
        const std::size_t copy = base + 1;
        Definition& d = definitions[copy];
        d = definitions[base];
        // Starts at 400, above the unitless heights HeightText gives, so the copy's height text
        // always differs from its base's and the two share a type name but not a height.
        d.height = std::to_string(400 + v * 10);
    }
    return definitions;
}

// Where a point of a footprint lands on the board: the footprint's frame mirrored for the
// bottom side, turned by the rotation, moved to the origin.
struct Placement {
    std::int64_t x = 0;
    std::int64_t y = 0;
    int rotationTenths = 0;
    bool flipped = false;
    // The cosine and sine of rotationTenths. Nothing here derives them, so whoever sets the
    // rotation has to set both, or the pads will not match the rotation written for the component.
    double cosA = 1;
    double sinA = 0;

    // The x offset is negated after the turn, and the order matters: (0, 100000) turned by 900
    // becomes (-100000, 0), and on the bottom side (100000, 0). Rounding to whole units also
    // removes the tiny error of a cosine that should be 0.
    std::pair<std::int64_t, std::int64_t> at(std::int64_t localX, std::int64_t localY) const {
        const double rx = static_cast<double>(localX) * cosA - static_cast<double>(localY) * sinA;
        const double ry = static_cast<double>(localX) * sinA + static_cast<double>(localY) * cosA;
        const std::int64_t dx = std::llround(rx);
        return {x + (flipped ? -dx : dx), y + std::llround(ry)};
    }
};

// Writes one component only, because its counters decide where commas go. It keeps references to
// the output, the placement and the counts, which must outlive it, and the caller opens and closes
// the arrays around pads and items.
class ComponentWriter {
public:
    ComponentWriter(JsonText& out, const Placement& placement, GeneratedCounts& counts)
        : m_out(out), m_place(placement), m_counts(counts) {}

    int silk() const { return m_place.flipped ? kBottomSilk : kTopSilk; }
    int assembly() const { return m_place.flipped ? kBottomAssembly : kTopAssembly; }

    void pad(int style, std::int64_t lx, std::int64_t ly, int pin) {
        const auto [x, y] = m_place.at(lx, ly);
        // The separator goes in front of each pad but the first, so the list ends without a
        // trailing comma.
        m_out.raw(m_pads == 0 ? "\n     " : ",\n     ").raw("{\"style\": ").number(style).raw(", \"at\": ");
        m_out.point(x, y).raw(", \"pin\": ").number(pin).raw("}");
        ++m_pads;
        ++m_counts.pads;
    }
    void line(int layer, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
        const auto [ax, ay] = m_place.at(x1, y1);
        const auto [bx, by] = m_place.at(x2, y2);
        beginItem().raw("{\"type\": \"line\", \"layer\": ").number(layer).raw(", \"start\": ").point(ax, ay);
        m_out.raw(", \"end\": ").point(bx, by).raw("}");
    }
    // Angles in the footprint's frame, counter-clockwise from start to end. Turned with the
    // part; on the bottom side the mirror also swaps the two ends.
    void arc(int layer, std::int64_t cx, std::int64_t cy, std::int64_t radius, int start, int end) {
        const auto [x, y] = m_place.at(cx, cy);
        int s = start;
        int e = end;
        // Equal angles mean a full circle, which looks the same after any turn, so they are
        // written unchanged.
        if (start != end) {
            const int turn = m_place.rotationTenths;
            // Mirroring takes an angle a to 1800 - a and reverses the direction, hence the
            // exchanged ends. A notch from 1800 to 0, turned by 900 on the bottom side, gives s =
            // 900 and e = -900, which becomes 2700 below.
            s = m_place.flipped ? 1800 - (end + turn) : start + turn;
            e = m_place.flipped ? 1800 - (start + turn) : end + turn;
            // The remainder of a negative number is negative in C++, so 3600 is added before the
            // second remainder to end in 0 to 3599.
            s = (s % 3600 + 3600) % 3600;
            e = (e % 3600 + 3600) % 3600;
        }
        beginItem().raw("{\"type\": \"arc\", \"layer\": ").number(layer).raw(", \"center\": ").point(x, y);
        m_out.raw(", \"radius\": ").number(radius).raw(", \"startAngle\": ").number(s).raw(", \"endAngle\": ");
        m_out.number(e).raw("}");
    }
    // Counts as four items, where polygonBox makes a single item of the same rectangle.
    void box(int layer, std::int64_t halfW, std::int64_t halfH) {
        line(layer, -halfW, -halfH, halfW, -halfH);
        line(layer, halfW, -halfH, halfW, halfH);
        line(layer, halfW, halfH, -halfW, halfH);
        line(layer, -halfW, halfH, -halfW, -halfH);
    }
    void polygonBox(int layer, std::int64_t halfW, std::int64_t halfH) {
        beginItem().raw("{\"type\": \"polygon\", \"layer\": ").number(layer).raw(", \"kind\": 0, \"points\": [");
        const std::int64_t corners[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
        for (int i = 0; i < 4; ++i) {
            const auto [x, y] = m_place.at(corners[i][0], corners[i][1]);
            if (i > 0) m_out.raw(", ");
            m_out.point(x, y);
        }
        m_out.raw("]}");
    }
    void text(int layer) {
        beginItem().raw("{\"type\": \"other\", \"layer\": ").number(layer).raw(", \"itemType\": 12}");
    }

    // The pads, then the items, of one footprint.
    void pads(const Definition& d) {
        // Only the varying families read the count; the others write the fixed number that
        // FixedPads states. Pins count from 1, and 0 marks the connector's mounting pads.
        const int n = d.pads;
        switch (d.info->family) {
            case Family::Chip:
                pad(kSmdRect, -d.bodySize / 4, 0, 1);
                pad(kSmdRect, d.bodySize / 4, 0, 2);
                break;
            case Family::Sot:
                pad(kSmdRect, -95000, -110000, 1);
                pad(kSmdRect, 95000, -110000, 2);
                pad(kSmdRect, 0, 110000, 3);
                break;
            case Family::Soic:
            case Family::Dip: {
                const bool through = d.info->family == Family::Dip;
                const std::int64_t pitch = through ? 254000 : 127000;
                const std::int64_t row = through ? 381000 : 270000;
                const int perSide = n / 2;
                for (int i = 0; i < n; ++i) {
                    // Pins run down the left row and back up the right one. With 8 pins, i = 0 to
                    // 3 gives k = 0 to 3 and i = 4 to 7 gives k = 3 to 0, so pin 8 lies opposite
                    // pin 1 at the top.
                    const int k = i < perSide ? i : n - 1 - i;
                    const std::int64_t y = (perSide - 1) * pitch / 2 - k * pitch;
                    const int style = through ? (i == 0 ? kThSquare : kThRound) : kSmdRect;
                    pad(style, i < perSide ? -row : row, y, i + 1);
                }
                break;
            }
            case Family::Qfp: {
                // Relies on PadRule's multiple of four: any other count would let the side index
                // below reach 4, past the end of the coordinate arrays.
                const int perSide = n / 4;
                const std::int64_t pitch = 50000;
                const std::int64_t half = perSide * pitch / 2 + 50000;
                for (int i = 0; i < n; ++i) {
                    const int side = i / perSide;
                    const std::int64_t along = (i % perSide) * pitch - (perSide - 1) * pitch / 2;
                    // Goes counter-clockwise from the upper left: left side down, bottom to the
                    // right, right side up, top to the left. With 8 pads, pins 1 and 2 are at
                    // (-100000, 25000) and (-100000, -25000), and pin 3 starts the bottom at
                    // (-25000, -100000).
                    const std::int64_t xs[4] = {-half, along, half, -along};
                    const std::int64_t ys[4] = {-along, -half, along, half};
                    pad(kSmdRect, xs[side], ys[side], i + 1);
                }
                break;
            }
            case Family::Bga: {
                // The smallest square that holds all pads: 62 pads give 8 columns, seven full rows
                // and one of 6. Centring goes by the full square, so a short grid sits off centre.
                const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
                const std::int64_t pitch = 80000;
                for (int i = 0; i < n; ++i) {
                    pad(kSmdRound, (i % columns) * pitch - (columns - 1) * pitch / 2,
                        (i / columns) * pitch - (columns - 1) * pitch / 2, i + 1);
                }
                break;
            }
            case Family::Radial:
                pad(kThSquare, -127000, 0, 1);
                pad(kThMedium, 127000, 0, 2);
                break;
            case Family::Connector: {
                const int signal = n - 2;
                const std::int64_t pitch = 254000;
                for (int i = 0; i < signal; ++i) {
                    pad(i == 0 ? kThSquare : kThRound, i * pitch - (signal - 1) * pitch / 2, 0, i + 1);
                }
                // Keeps the mounting pads beyond the signal row: with 10 pads the 8 signal pins
                // reach out to 889000 and the mounting pads lie at 1243000.
                const std::int64_t end = (signal + 1) * pitch / 2 + 100000;
                pad(kThLarge, -end, 150000, 0);
                pad(kThLarge, end, 150000, 0);
                break;
            }
            case Family::Fiducial:
                pad(kFiducial, 0, 0, 1);
                break;
            case Family::Logo:
                pad(kSmdRound, 0, 0, 1);
                break;
        }
    }

    void items(const Definition& d) {
        const std::int64_t half = d.bodySize / 2;
        switch (d.info->family) {
            case Family::Chip:
                line(silk(), -half / 2, -half / 2 - 20000, half / 2, -half / 2 - 20000);
                line(silk(), -half / 2, half / 2 + 20000, half / 2, half / 2 + 20000);
                line(assembly(), -half / 2, -half / 4, half / 2, half / 4);
                break;
            case Family::Sot:
                box(silk(), 150000, 70000);
                break;
            case Family::Soic:
            case Family::Dip: {
                const bool through = d.info->family == Family::Dip;
                const std::int64_t pitch = through ? 254000 : 127000;
                const std::int64_t halfW = through ? 300000 : 200000;
                // Follows the length of the pad rows: a Soic with 8 pads gives 4 * 127000 / 2 +
                // 50000 = 304000, past the outermost pad centre at 190500.
                const std::int64_t halfH = d.pads / 2 * pitch / 2 + 50000;
                box(silk(), halfW, halfH);
                // The lower half of a circle centred on the top edge, so the notch dips into the
                // body.
                arc(silk(), 0, halfH, through ? 100000 : 30000, 1800, 0);
                text(silk());
                break;
            }
            case Family::Qfp: {
                // Stays inside the pad ring: with 8 pads this is 70000, while the pads lie at
                // 100000.
                const std::int64_t h = d.pads / 4 * 50000 / 2 + 20000;
                polygonBox(silk(), h, h);
                arc(silk(), -h + 30000, h - 30000, 10000, 0, 0);  // too small to count
                break;
            }
            case Family::Bga:
                box(silk(), half, half);
                polygonBox(assembly(), half - 20000, half - 20000);
                text(silk());
                break;
            case Family::Radial:
                arc(silk(), 0, 0, 290000, 0, 0);
                line(silk(), -290000, 200000, -200000, 200000);
                break;
            case Family::Connector: {
                // Wide enough for the mounting pads too: 1397000 against 1243000 with 10 pads.
                const std::int64_t halfW = (d.pads + 1) * 254000 / 2;
                box(silk(), halfW, 150000);
                text(silk());
                break;
            }
            case Family::Fiducial:
                arc(silk(), 0, 0, 100000, 0, 0);
                break;
            case Family::Logo:
                polygonBox(silk(), half, half / 2);
                break;
        }
    }

private:
    // Each kind of item starts here, which keeps the comma and the count of items in step.
    JsonText& beginItem() {
        m_out.raw(m_items == 0 ? "\n     " : ",\n     ");
        ++m_items;
        ++m_counts.componentItems;
        return m_out;
    }

    JsonText& m_out;
    const Placement& m_place;
    GeneratedCounts& m_counts;
    int m_pads = 0;
    int m_items = 0;
};

std::string_view ValueText(Family family, std::int64_t i) {
    static constexpr std::string_view kResistors[] = {"10k", "4k7", "100R", "1M", "22R"};
    static constexpr std::string_view kOthers[] = {"74HC00", "LM358", "STM32", "BAT54", "100nF"};
    return family == Family::Chip ? kResistors[i % 5] : kOthers[i % 5];
}

void WriteComponent(JsonText& out, const Definition& d, std::int64_t index, const Placement& place, bool excluded,
                    GeneratedCounts& counts) {
    // The number is the component's place in the whole design, so designators are unique, but the
    // numbers under one prefix have gaps, such as R1, U2, R3.
    out.raw("    {\"refDes\": ").quoted(std::string(d.info->refPrefix) + std::to_string(index + 1));
    out.raw(", \"type\": ").quoted(d.typeName).raw(", \"pattern\": ").quoted(d.pattern);
    out.raw(", \"at\": ").point(place.x, place.y);
    if (place.rotationTenths != 0) out.raw(", \"rotation\": ").number(place.rotationTenths);
    if (place.flipped) out.raw(", \"flipped\": 1");
    out.raw(",\n     \"attributes\": [");
    // Tracks the comma, since VALUE comes first when the definition has no height.
    bool first = true;
    auto attribute = [&](std::string_view name, std::string_view value) {
        out.raw(first ? "" : ", ").raw("{\"name\": ").quoted(name).raw(", \"value\": ").quoted(value).raw("}");
        first = false;
    };
    if (!d.height.empty()) attribute("COMPONENTHEIGHT", d.height);
    attribute("VALUE", ValueText(d.info->family, index));
    if (excluded) attribute("NONIDF", "TRUE");
    out.raw("],\n     \"pads\": [");
    ComponentWriter writer(out, place, counts);
    writer.pads(d);
    out.raw("],\n     \"items\": [");
    writer.items(d);
    out.raw("]}");
    ++counts.components;
}

// ---------------------------------------------------------------------------------------------
// The board outline and its cutouts, as free items.

struct OutlineBuilder {
    // The member order matters, because the builder is created with a braced list. Holding
    // finished strings lets the caller shuffle them together with other items.
    std::vector<std::string> items;
    Random& random;

    void line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
        // Drawn either way round, as a designer would.
        if (random.below(2) == 1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        JsonText t;
        t.raw("{\"type\": \"line\", \"layer\": ").number(kBoardLayer).raw(", \"start\": ").point(x1, y1);
        t.raw(", \"end\": ").point(x2, y2).raw("}");
        items.push_back(std::move(t.text()));
    }
    // Not turned round at random as lines are: exchanged angles would describe the other part of
    // the circle.
    void arc(std::int64_t cx, std::int64_t cy, std::int64_t radius, int start, int end) {
        JsonText t;
        t.raw("{\"type\": \"arc\", \"layer\": ").number(kBoardLayer).raw(", \"center\": ").point(cx, cy);
        t.raw(", \"radius\": ").number(radius).raw(", \"startAngle\": ").number(start).raw(", \"endAngle\": ");
        t.number(end).raw("}");
        items.push_back(std::move(t.text()));
    }

    // A rounded rectangle of `segments` lines and arcs (at least 8): four corner arcs, the rest
    // lines spread over the four sides.
    void board(std::int64_t width, std::int64_t height, std::int64_t segments) {
        const std::int64_t r = kCornerRadius;
        const std::int64_t lines = segments - 4;
        // Hands the odd lines to the first sides: 11 segments leave 7 lines, split 2, 2, 2 and 1.
        // From 8 segments on every side has a line; with fewer the outline would have a gap.
        const std::int64_t perSide[4] = {lines / 4 + (lines % 4 > 0), lines / 4 + (lines % 4 > 1),
                                         lines / 4 + (lines % 4 > 2), lines / 4};
        // Works out each point from the side's start, so rounding does not build up, and begins
        // each piece exactly where the last one ended, which keeps the outline closed.
        auto side = [&](std::int64_t count, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
            std::int64_t px = x1;
            std::int64_t py = y1;
            for (std::int64_t i = 1; i <= count; ++i) {
                const std::int64_t nx = i == count ? x2 : x1 + (x2 - x1) * i / count;
                const std::int64_t ny = i == count ? y2 : y1 + (y2 - y1) * i / count;
                line(px, py, nx, ny);
                px = nx;
                py = ny;
            }
        };
        side(perSide[0], r, 0, width - r, 0);
        // Runs from (width - r, 0) to (width, r), the end of the side before and the start of the
        // side after. The other corners join up in the same way.
        arc(width - r, r, r, 2700, 0);
        side(perSide[1], width, r, width, height - r);
        arc(width - r, height - r, r, 0, 900);
        side(perSide[2], width - r, height, r, height);
        arc(r, height - r, r, 900, 1800);
        side(perSide[3], 0, height - r, 0, r);
        arc(r, r, r, 1800, 2700);
    }

    // One cutout in the cell whose lower left corner is (x, y); `kind` 0 rectangle (4
    // segments), 1 slot (4), 2 triangle (3), 3 round hole (1).
    void cutout(int kind, std::int64_t x, std::int64_t y) {
        const std::int64_t size = 2 * kMm;
        switch (kind) {
            case 0:
                line(x, y, x + size, y);
                line(x + size, y, x + size, y + size);
                line(x + size, y + size, x, y + size);
                line(x, y + size, x, y);
                break;
            case 1: {
                const std::int64_t r = size / 4;
                const std::int64_t cy = y + size / 2;
                line(x + r, cy - r, x + size - r, cy - r);
                arc(x + size - r, cy, r, 2700, 900);
                line(x + size - r, cy + r, x + r, cy + r);
                arc(x + r, cy, r, 900, 2700);
                break;
            }
            case 2:
                line(x, y, x + size, y);
                line(x + size, y, x + size / 2, y + size);
                line(x + size / 2, y + size, x, y);
                break;
            default:
                arc(x + size / 2, y + size / 2, size / 2, 0, 0);
                break;
        }
    }
};

// Indexed by the kind passed to cutout and must match the number of items it adds, or the reported
// segment count will be wrong.
constexpr int kCutoutSegments[4] = {4, 4, 3, 1};

}  // namespace

std::string GenerateDesignDescription(const GeneratorOptions& options, GeneratedCounts* countsOut) {
    // Definitions may not outnumber components because each one is placed at least once.
    if (options.components < 1 || options.padsPerPart < 1 || options.definitions < 1 ||
        options.definitions > options.components || options.outlineSegments < 8) {
        throw std::invalid_argument(
            "expected at least 1 component, pad per part and definition, no more definitions than components and "
            "at least 8 outline segments");
    }
    GeneratedCounts counts;
    Random random(options.seed);
    const std::vector<Definition> definitions = MakeDefinitions(options, random);

    // The parts on a grid, the cutouts in a band above them.
    const auto columns = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(options.components))));
    // Rounds up so that a part-filled last row gets room: 10 components make 4 columns and 3 rows.
    const std::int64_t partRows = (options.components + columns - 1) / columns;
    // A fifth of the segments form the outer edge, but never fewer than 8: 1000 split into 200 and
    // 800 for cutouts, while 8 leave none for cutouts.
    const std::int64_t boardSegments =
        std::min(options.outlineSegments, std::max<std::int64_t>(8, options.outlineSegments / 5));
    std::int64_t width = 2 * kMargin + columns * kPartPitch;
    std::int64_t cutoutsPerRow = (width - 2 * kMargin) / kCutoutPitch;
    const std::int64_t cutoutSegments = options.outlineSegments - boardSegments;
    // Room for the worst case. 800 segments at 125 cells per row reserve 7 rows, though the mix of
    // cutouts fills only 266 cells, or 3 rows.
    std::int64_t cutoutRows = (cutoutSegments + cutoutsPerRow - 1) / cutoutsPerRow;  // one segment at least each
    const std::int64_t cutoutBase = 2 * kMargin + partRows * kPartPitch;
    std::int64_t height = cutoutBase + cutoutRows * kCutoutPitch + kMargin;
    if (height > std::numeric_limits<std::int32_t>::max()) {
        // Too many cutouts for the parts' width: the board widens to a square band of cutouts
        // (boards that fit are made as they always were).
        cutoutsPerRow = std::max(cutoutsPerRow,
                                 static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(cutoutSegments)))));
        width = std::max(width, 2 * kMargin + cutoutsPerRow * kCutoutPitch);
        cutoutRows = (cutoutSegments + cutoutsPerRow - 1) / cutoutsPerRow;
        height = cutoutBase + cutoutRows * kCutoutPitch + kMargin;
    }
    // Widening helps with the cutouts only, so a design with too many parts ends here.
    if (width > std::numeric_limits<std::int32_t>::max() || height > std::numeric_limits<std::int32_t>::max()) {
        throw std::invalid_argument("the board would not fit in 32-bit coordinates");
    }

    // Free items: the outline, mounting holes and test points, the board thickness, a logo.
    OutlineBuilder outline{{}, random};
    outline.board(width, height, boardSegments);
    std::int64_t left = cutoutSegments;
    for (std::int64_t cell = 0; left > 0; ++cell) {
        int kind = static_cast<int>(cell % 4);
        // Falls back to the one-segment round hole when the next shape needs more than is left, so
        // the count ends at exactly 0: with 2 left, two round holes follow.
        if (kCutoutSegments[kind] > left) kind = 3;
        outline.cutout(kind, kMargin + (cell % cutoutsPerRow) * kCutoutPitch + kMm / 2,
                       cutoutBase + (cell / cutoutsPerRow) * kCutoutPitch + kMm / 2);
        left -= kCutoutSegments[kind];
    }
    counts.outlineSegments = options.outlineSegments;
    std::vector<std::string> items = std::move(outline.items);
    auto freePad = [&](int style, std::int64_t x, std::int64_t y) {
        JsonText t;
        t.raw("{\"type\": \"pad\", \"style\": ").number(style).raw(", \"at\": ").point(x, y).raw(", \"pin\": 0}");
        items.push_back(std::move(t.text()));
    };
    freePad(kMounting, 4 * kMm, 4 * kMm);
    freePad(kMounting, width - 4 * kMm, 4 * kMm);
    freePad(kMounting, width - 4 * kMm, height - 4 * kMm);
    freePad(kMounting, 4 * kMm, height - 4 * kMm);
    // One pad per hundred components, every third with the large hole, placed within the area of
    // the parts and clear of the cutout band.
    for (std::int64_t i = 0; i < options.components / 100; ++i) {
        freePad(i % 3 == 0 ? kThLarge : kSmdRound, kMargin + random.below(width - 2 * kMargin),
                kMargin + random.below(cutoutBase - 2 * kMargin));
    }
    items.emplace_back(R"({"type": "attribute", "layer": 12, "name": "BOARD THICKNESS", "value": "1.6mm"})");
    items.emplace_back(R"({"type": "line", "layer": 6, "start": [1000000, 500000], "end": [3000000, 500000]})");
    items.emplace_back(R"({"type": "other", "layer": 6, "itemType": 12})");
    // Mixes outline segments with the other items, so a reader cannot rely on their order to
    // follow the outline.
    random.shuffle(items);
    counts.freeItems = static_cast<std::int64_t>(items.size());

    JsonText out;
    // An estimate of 400 bytes per component and 60 per pad, 10 MB for 10000 components of 10
    // pads. The string still grows if this falls short.
    out.text().reserve(static_cast<std::size_t>(options.components) *
                       (400 + 60 * static_cast<std::size_t>(options.padsPerPart)));
    out.raw("{\n  \"relativeOrigin\": ").point(kMargin, kMargin).raw(",\n  \"layers\": [\n");
    out.raw(
        "    {\"id\": 1, \"name\": \"TOP\"}, {\"id\": 2, \"name\": \"BOTTOM\"}, {\"id\": 3, \"name\": \"BOARD\"},\n");
    out.raw("    {\"id\": 6, \"name\": \"TOP SILK\"}, {\"id\": 7, \"name\": \"BOT SILK\"},\n");
    out.raw("    {\"id\": 10, \"name\": \"TOP ASSY\"}, {\"id\": 11, \"name\": \"BOT ASSY\"}, ");
    out.raw("{\"id\": 12, \"name\": \"MFGATTR\"}\n  ],\n  \"padStyles\": [\n");
    // The line break is a separate literal because a raw one would keep the backslash and the n as
    // two characters.
    out.raw(R"(    {"id": 1, "name": "P:RX50Y60", "holeDiameter": 0, "shapeType": 2},)"
            "\n");
    out.raw(R"(    {"id": 2, "name": "P:EX50Y50", "holeDiameter": 0, "shapeType": 1},)"
            "\n");
    out.raw(R"(    {"id": 3, "name": "P:EX60Y60D35", "holeDiameter": 88900, "shapeType": 1},)"
            "\n");
    out.raw(R"(    {"id": 4, "name": "P:RX60Y60D35", "holeDiameter": 88900, "shapeType": 2},)"
            "\n");
    out.raw(R"(    {"id": 5, "name": "P:EX150Y150D100", "holeDiameter": 254000, "shapeType": 1},)"
            "\n");
    out.raw(R"(    {"id": 6, "name": "P:MTG126", "holeDiameter": 320040, "type": 1, "shapeType": 10},)"
            "\n");
    out.raw(R"(    {"id": 7, "name": "P:FIDUCIAL40", "holeDiameter": 0, "shapeType": 1},)"
            "\n");
    out.raw(R"(    {"id": 8, "name": "P:EX70Y70D40", "holeDiameter": 101600, "shapeType": 1})"
            "\n  ],\n");
    out.raw("  \"items\": [\n");
    for (std::size_t i = 0; i < items.size(); ++i)
        out.raw("    ").raw(items[i]).raw(i + 1 < items.size() ? ",\n" : "\n");
    // The strings are already copied into the output, so they can go before the much larger
    // component list is written.
    items = {};
    out.raw("  ],\n  \"components\": [\n");

    // Every definition once, in a shuffled order, then the rest drawn at random.
    std::vector<std::uint32_t> order(static_cast<std::size_t>(options.definitions));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    // Also separates each variant from its base, which are neighbours in the list.
    random.shuffle(order);
    // Tenths of a degree, weighted by repetition: three in eight parts are not turned, and one in
    // eight stands at 45 degrees.
    static constexpr int kRotations[] = {0, 0, 0, 900, 900, 1800, 2700, 450};
    for (std::int64_t i = 0; i < options.components; ++i) {
        const bool firstUse = i < options.definitions;
        const Definition& d = definitions[firstUse ? order[static_cast<std::size_t>(i)]
                                                   : static_cast<std::size_t>(random.below(options.definitions))];
        Placement place;
        // The middle of the grid cell: with 100 columns, component 250 falls in column 50 of row
        // 2, at x = 262.5 mm and y = 22.5 mm.
        place.x = kMargin + (i % columns) * kPartPitch + kPartPitch / 2;
        place.y = kMargin + (i / columns) * kPartPitch + kPartPitch / 2;
        place.rotationTenths = kRotations[random.below(8)];
        place.flipped = random.perMille(150);
        const double radians = place.rotationTenths / 10.0 * 3.14159265358979 / 180.0;
        place.cosA = std::cos(radians);
        place.sinA = std::sin(radians);
        // Only repeats can be excluded, so each definition keeps at least one component without
        // the mark. The test comes first, so first uses draw no number here.
        const bool excluded = !firstUse && random.perMille(5);
        WriteComponent(out, d, i, place, excluded, counts);
        out.raw(i + 1 < options.components ? ",\n" : "\n");
    }
    out.raw("  ]\n}\n");
    counts.definitions = options.definitions;
    // The counts are optional; callers that need only the text pass null.
    if (countsOut) *countsOut = counts;
    // text() returns a reference, so without the move the whole description would be copied.
    return std::move(out.text());
}

}  // namespace corvane::bench
