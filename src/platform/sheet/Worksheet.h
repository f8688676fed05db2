#pragma once

// Worksheets are declared with the workbook and its ranges.
#include "platform/sheet/Workbook.h"
