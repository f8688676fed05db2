#pragma once

#include <QString>

#include <array>

namespace platform::fb {
class Database;
}

namespace workbooks {

// The short names of the region's three insurers (core::RegionalInsurer)
// as the insurers book of the region holds them; the code itself where the
// book has no name for it.
std::array<QString, 3> RegionalInsurerNames(platform::fb::Database& db);

// The insurer of a case as a workbook shows it: its short name for one of
// the region's insurers, "Иногор." for any other code.
QString InsurerText(const std::array<QString, 3>& names, const QString& polis);

} // namespace workbooks
