// The outline ordering written step by step on the tables, as plainly as it reads: the
// reference that the fast ordering must agree with.
#pragma once

#include "collect/work_table.h"

namespace corvane::testing {

void OrderOutlineRowsStepByStep(WorkTable& grdPoint, WorkTable& grdPointTri);

}  // namespace corvane::testing
