#pragma once

// Ranges are declared with the workbook and its sheets.
#include "platform/sheet/Workbook.h"
