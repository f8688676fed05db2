#pragma once

#include "workbooks/kit/GeneratorRun.h"

namespace workbooks {

// The generator of a number; nullptr for a number without one.
const Generator* FindGenerator(int number);

} // namespace workbooks
