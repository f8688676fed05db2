#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// The reference-book window's rules that need no window: book codes and
// their pages, the search keys, the payment columns, the plan filters and
// the geometry.
namespace refbooks {

enum TRefBookCode {
    rcLicencesLPU = 1,
    rcBranches = 2,
    rcMES = 3,
    rcCompanies = 4,
    rcKoiki = 5,
    rcLPU = 6,
    rcProfiles = 7,
    rcTerritories = 8,
    rcNozologies = 9,
    rcPlanProfiles = 10,
    rcPlanCommon = 11,
    rcProfileMatch = 12,
    rcOperations = 13,
    rcAllTables = 14,
    rcHolidays = 15,
    rcFundRequisites = 16,
    rcMESReanim = 17,
    rcLicencesPol = 18,
    rcAuthorityRequisites = 19,
    rcInsurerRequisites3 = 20,
    rcInsurerRequisites2 = 21,
    rcDiagGroups = 23,
    rcVeterans = 24,
    rcInsurerRequisites5 = 25,
    rcKSGExtra = 26,
    rcDrugs = 28,
    rcPlanBeds = 30,
};

// The names of the pages a code shows (two for the institution card);
// empty for a code no page handles.
QStringList pageNamesFor(int code);

// Standards codes are kept as text of `width` digits. What the user types
// is a beginning of a code: it is cut to the width and filled with "0" on
// the right (101 -> 1010000). Leading zeros are part of the code.
QString standardSearchKey(const QString& typed, int width);
// A code passed as a number (the register's jump) written as the book
// keeps it: `width` digits with leading zeros.
QString standardCodeText(qint64 code, int width);
// The nozology code box: upper case, leading blanks dropped, cut to 7 and
// filled with blanks to 7.
QString nozologySearchKey(const QString& typed);

// The cost column a payment switch shows in place of `field`. The
// standards add and drop a final "B", the bed-day costs "_B".
enum class CostBook { Standards, BedDays };
QString costColumnFor(const QString& field, CostBook book, bool budget);

// The condition of the plan rows by profile; the reserve condition is the
// same for every payment source.
QString planIndexFilter(int lpu, int careType, int payMode, int reserve);
// The caption of the plan page for a payment source; empty keeps it.
QString planPageCaption(int payMode);

struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 665;
};
WindowPlacement placementFor(int code, int payMode, int workYear, QSize screen);
// The widths of the plan grid's first twelve columns in the wide layout.
QList<int> widePlanColumnWidths();
bool usesWidePlanLayout(int code, int payMode, int workYear);

// What a resize gives to the column(s) that take the width the others
// leave; -1 for none.
struct ResizeWidths {
    int first = -1;
    int second = -1;
};
ResizeWidths resizeWidthsFor(int code, int windowWidth);

} // namespace refbooks
