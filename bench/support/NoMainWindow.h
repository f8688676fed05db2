#pragma once

#include "core/data/ZrDBaseU.h"

namespace bench {

// The main window a benchmark's data module starts without: nothing to show.
struct NoMainWindow : core::MainWindowHooks {
    void setAnalysisN49Visible(bool) override {}
    void setInputDataN59Visible(bool) override {}
    void setDatabaseName(const QString&) override {}
};

} // namespace bench
