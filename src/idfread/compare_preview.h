// The picture of a comparison: the returned board as the check draws it, with the changes over
// it. A moved or turned part stands at its new place with its old place dashed and an arrow
// between; added parts and holes are green, removed ones red and dashed; the board's outline as
// sent is dashed over a changed one; each change with a place carries its number, and the legend
// says what the colours mean and lists the first changes.
#pragma once

#include <string>

#include "idfread/compare_run.h"
#include "idfread/svg_preview.h"

namespace corvane::idfread {

// The picture's layout: the returned board's, with the comparison's legend lines.
PreviewLayout LayoutComparePreview(const ComparedPairs& pairs);

std::string CompareSvg(const ComparedPairs& pairs);

}  // namespace corvane::idfread
