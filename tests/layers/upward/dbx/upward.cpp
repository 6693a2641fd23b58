// A DBX source that reaches up into the file writing: the include check must name it.
#include "base/number_text.h"
#include "idf/idf_numbers.h"
