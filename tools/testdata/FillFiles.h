#pragma once

#include "testdata/Generator.h"

namespace testdata {

// Fills two database files (paths as the database layer takes them) with
// the generator: refuses filled databases before touching anything, loads
// with forced writes off and switches them back on where they were on.
// progress receives the generator's lines and any warning. With
// options.dbfFolder set, then writes the demo folder's dBase files from the
// filled databases (see writeDbfFolder); a failure there throws
// platform::dbf::DbfError and leaves the databases filled.
GenerationReport fillDatabaseFiles(const QString& yearPath, const QString& actsPath,
                                   const Options& options,
                                   const std::function<void(const QString&)>& progress = {});

} // namespace testdata
