#pragma once

#include "register/filter/ClientFilter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The texts the register's selections put into its query, and the lines of
// its client filters, built from plain inputs. Whatever a user typed or
// picked travels as a parameter value (named ":flt_..." so it never meets
// the register's own parameters) or as a FilterTerm value, never as text.
namespace reg::flt {

// Parameter names; FilterSelection::params holds them without the colon.
inline constexpr const char* kMkbFrom = "flt_mkb_from";
inline constexpr const char* kMkbTo = "flt_mkb_to";
inline constexpr const char* kMesCode = "flt_mes_kod";
inline constexpr const char* kMesDigits = "flt_mes_digits";
inline constexpr const char* kRaion = "flt_raion";

// An SQL fragment with the values of the parameters it names.
struct Fragment {
    QString text;
    QVariantMap params;
    bool isEmpty() const { return text.isEmpty(); }
};

// Page of the selection dialog that a register or sheet field opens; -1
// for a field without one. Names are matched without regard to case.
int PageOfField(const QString& field);
// The pages, in the dialog's order.
QStringList PageCaptions();

// ---- Fragments of the register query --------------------------------------

// "and mtl.RES_LECHEN in (1, 3)"; empty when nothing is ticked.
QString ResultFragment(const QList<int>& ticked);
QString IshodFragment(const QList<int>& ticked);
QString ProfFragment(int tipProf);
QString MesStacFragment();
QString MidKdFragment(bool useMidKd);

enum class MkbMode { Main, Accompanying, Complications, AccompanyingCount };
// from/to: codes of the diagnosis book (either empty: no selection).
// countItem: "0".."3" or "?" for AccompanyingCount, empty for none.
Fragment MkbFragment(MkbMode mode, const QString& from, const QString& to,
                     const QString& countItem = {});

// The rules of the standard-of-care page, in the order of its radio group.
enum class MesRule {
    ByCode,         // "Поиск по МЭС"
    From90To100,    // "90% МЭСа<=срок<100% МЭСа"
    Over0To50,      // "Превышение срока МЭС 0 до 50%"
    Over50,         // "Превышение срока МЭС > 50%"
    WithoutMes,     // "Случаи без МЭС"
    OnlyWithMes,    // "Только случаи с МЭС"
    ShorterThanX,   // "срок< X % МЭСа"
    Exactly100,     // "срок=100% МЭСа"
    BySecondDigits, // "По 2 и 3 цифре МЭС"
};
QStringList MesRuleCaptions();
// Whether the rule may narrow to cases without expertise ("С учётом
// проведённых экспертиз").
bool MesRuleTakesExpertise(MesRule rule);

struct MesInput {
    MesRule rule = MesRule::ByCode;
    int number = 0;         // the number edit: a code, digits or a percentage
    bool midKd = false;     // base term from the average-length-of-stay book
    bool expertise = false; // only cases without sanctions and low marks
};
struct MesSelection {
    Fragment fragment;
    bool markSample = false;
    int sampleMark = 0; // 10 or 30 when markSample
};
MesSelection MesFragment(const MesInput& input);

// The district as it is searched: the part after the first ". " (or after
// the first "." when there is none), trimmed, up to its first space.
QString CleanDistrict(const QString& text);
// Empty when the cleaned district is empty.
Fragment RaionFragment(const QString& district);

// ---- Macros of the menu "Доп.фильтры" -------------------------------------

// index 0 = Sunday; empty for no day.
QString WeekDayMacro(int index, bool onlyOverStandard);
QString SvMesMacro();
// The most values the engine takes in one "in (...)" list.
inline constexpr int kMaxInList = 1500;

// ---- Client-filter lines ---------------------------------------------------

using Line = QList<FilterTerm>;
using Lines = QList<Line>;

// "FIELD >= from and FIELD <= to".
Line RangeLine(const QString& field, const QVariant& from, const QVariant& to);
// nullopt: the input is incomplete and the filter stays cleared.
std::optional<Lines> FamilyLines(const QString& typed);
std::optional<Lines> SeriaLines(const QString& from, const QString& to);
std::optional<Lines> NumberLines(const QString& from, const QString& to);
Lines NomibLines(const QString& single, const QString& from, const QString& to);
std::optional<Lines> BirthDateLines(const QDate& from, const QDate& to);
Lines AgeLines(bool adults);

// Text padded on the left with spaces / on the right with a character.
QString PadLeft(const QString& text, int width);
QString PadRight(const QString& text, int width, QChar with);

} // namespace reg::flt

namespace reg {
// " and STACION.ID_ILL in (1,2) ", " and STACION.ID_ILL in (0) " for none.
// Longer lists are split into or-ed lists the engine accepts.
QString IdIllMacro(const QList<int>& idIlls);
} // namespace reg
