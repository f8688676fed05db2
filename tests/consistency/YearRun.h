#pragma once

// What the tests of a whole generated year share: the findings of a check
// as lines, and the year handed over to the data module as the program
// opens it.

#include "checks/Totals.h"
#include "core/data/ZrDBaseU.h"
#include "platform/fb/Database.h"
#include "support/TemplateDatabase.h"

#include <QStringList>

namespace yearrun {

// Every disagreement on a line of its own.
inline QString listed(const checks::Findings& found) {
    QStringList lines;
    for (const checks::Disagreement& d : found) {
        lines << d.text();
    }
    return lines.join(u'\n');
}

// The generator's attachments let go, and the data module attached to the
// year and its district book opened.
inline void attachDataModule(core::TZrDBase& zr, testsupport::YearDatabase& year,
                             testsupport::ActsDatabase& acts) {
    year.db().detach();
    acts.db().detach();
    platform::fb::ConnectParams params;
    params.path = year.path();
    zr.MainSDB().attach(params);
    zr.RAYON()->open(zr.MainSDB());
}

} // namespace yearrun
