#pragma once

#include "workbooks/deaths/DeathsList.h"

namespace core {
class TZrDBase;
}

namespace app {

// The deaths list hands its cases to the sanctions through these hooks, so
// that the report forms need not link the register: an ЭКМП added to each
// case, as the user who may add one.
workbooks::ExpertiseHooks ExpertiseThroughSanctions(core::TZrDBase& zr);

} // namespace app
