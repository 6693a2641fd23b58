#include "standin/load_design.h"

#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"

namespace corvane {

bool IsSexprText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '(';
}

Design LoadDesign(const std::string& path) {
    const DesignFileText file(path);
    const std::string_view text = file.text();
    if (IsSexprText(text)) return ParseKicadBoard(text, path);
    return ParseDesignDescription(text, path);
}

}  // namespace corvane
