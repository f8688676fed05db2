#pragma once

#include <QStringList>

namespace platform::fb {
class Database;
}

namespace testdata {

// Turns a generated year into one loaded from what institutions send, within
// what the schema allows: NULLs in the nullable columns the reports read,
// institutions missing from the books the reports join (federal codes,
// groups, plans, the institutions' book itself), cases without sheets and
// sheets outside their register's month, an accepted register without an
// origin, patients of unknown age, people whose policy changed between
// stays, odd texts (quotes, «», Latin look-alikes in codes) and a month
// without registers. One transaction; returns what it did, a line each.
QStringList makeMessy(platform::fb::Database& year, int workYear);

} // namespace testdata
