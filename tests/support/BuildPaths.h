#pragma once

#include <QString>

// Where this build keeps its sources, products and template databases. The
// paths are compiled into one generated unit only: a path in a header would
// differ between two clones of the project, and every test unit including it
// would miss the compiler cache in a fresh clone.
namespace testsupport {

QString sourceDir();
QString binaryDir();
// The workbook templates the build made.
QString builtTemplates();
// The empty and the generated test databases.
QString dbTemplates();
// The program the start-up tests run.
QString startProbe();

} // namespace testsupport
