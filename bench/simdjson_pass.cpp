// The yardstick of the description loader: one simdjson On-Demand pass over a description that
// touches every value (every key and text read, every number parsed), with nothing kept.
//
//   corvane-bench-simdjson-pass DESIGN.json     (prints a checksum of what it read)
#include <simdjson.h>

#include <cstdint>
#include <cstdio>

namespace {

namespace ondemand = simdjson::ondemand;

std::uint64_t Touch(ondemand::value value) {
    std::uint64_t sum = 0;
    switch (value.type().value()) {
        case ondemand::json_type::object:
            for (auto field : value.get_object()) {
                sum += field.unescaped_key().value().size();
                sum += Touch(field.value().value());
            }
            break;
        case ondemand::json_type::array:
            for (auto element : value.get_array()) sum += Touch(element.value());
            break;
        case ondemand::json_type::string:
            sum += value.get_string().value().size();
            break;
        case ondemand::json_type::number: {
            std::int64_t integer = 0;
            if (value.get_int64().get(integer) == simdjson::SUCCESS) {
                sum += static_cast<std::uint64_t>(integer);
            } else {
                sum += static_cast<std::uint64_t>(value.get_double().value());
            }
            break;
        }
        case ondemand::json_type::boolean:
            sum += value.get_bool().value();
            break;
        case ondemand::json_type::null:
            break;
    }
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-bench-simdjson-pass DESIGN.json\n");
        return 2;
    }
    try {
        const simdjson::padded_string text = simdjson::padded_string::load(argv[1]);
        ondemand::parser parser;
        ondemand::document document = parser.iterate(text);
        std::printf("%llu\n", static_cast<unsigned long long>(Touch(document.get_value())));
    } catch (const simdjson::simdjson_error& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
    return 0;
}
