#pragma once

#include "platform/print/Band.h"
#include "platform/print/DataSource.h"

#include <QDateTime>
#include <QString>

#include <vector>

class QPaintDevice;

// Internal to the report: where every band instance goes, page by page.
namespace platform::print {

class ReportDefinition;

namespace layout {

// What one element of a placed band shows.
struct PlacedElement {
    bool printed = false;
    QString text;      // empty for shapes and page-dependent texts
    double height = 0; // mm, after stretching
    double shift = 0;  // mm the element moved down, pushed by grown texts above it
};

struct PlacedBand {
    const Band* band = nullptr;
    Record record;
    int recordNumber = 0;
    double top = 0;       // mm from the top of the paper
    double height = 0;    // mm, after stretching
    bool clipped = false; // taller than the room a page has for it
    std::vector<PlacedElement> elements;
};

struct Page {
    std::vector<PlacedBand> bands;
    double bodyBottom = 0; // mm; where the page footers begin
};

struct Layout {
    std::vector<Page> pages;
    QDateTime printTime;
};

// Texts are measured for the device they will be drawn on. Throws PrintError
// when a band names a field its data lacks.
Layout layOut(const ReportDefinition& report, const QPaintDevice& device);

} // namespace layout
} // namespace platform::print
