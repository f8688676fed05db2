#pragma once

#include "core/data/CodeSets.h"
#include "platform/fb/ResultTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform::sheet {
class Workbook;
}

namespace reg {

class ReestrFieldModel;

// ---- Query texts of the patient search -------------------------------------------

namespace movesql {
// Accepted registers of the run's payment source or of 1, 6 and 7, cases
// without an МЭК sum; the macros add the criteria the user ticked.
inline constexpr const char* SearchSQL =
    "select LPU.NAME, STACIONAR.NAME, SERIA, NUMBER, NOMIB, YESNO.YESORNO, ID_ILL, FAMILY, "
    "STACION.NAME, FATHER, DR,\n"
    "IN_STAC, OUT_STAC, STAC_DIAGS, NOZOLOG.NAIM, KOD_MESS, KDMTL, MTLCOSTMTL from REPORTS\n"
    "left join STACION on STACION.REPN = REPORTS.REPN\n"
    "left join LPU on REPORTS.LPU = LPU.ID\n"
    "left join STACIONAR on REPORTS.TIP_STAC = STACIONAR.ID\n"
    "left join NOZOLOG on STACION.STAC_DIAGS = NOZOLOG.CODE\n"
    "left join YESNO on YESNO.MYKEY = " SQL_OUT_OF_REGION_FLAG(
        "REPORTS.INOGOR") "\n"
                          "where\n" SQL_ACCEPTED_REGISTER(
                              "REPORTS.") " and ((REPORTS.oplat=:oplat) or "
                                          "(reports.oplat in "
                                          "(1,6,7))) and STACION.sum_mek is null\n"
                                          "and REPORTS.DATE_BEG >= :p_DBEG\n"
                                          "and REPORTS.DATE_END <= :p_DEND\n"
                                          "%m_ts %m_pol %m_dr %m_lpu %m_fmly %m_fthr %m_name "
                                          "%m_seria %m_number";
inline constexpr const char* MTLDETAILSQL = "select * from sp_rMTLDetail(:p_ID_ILL, :p_ONDATE)";
} // namespace movesql

// The macros the search fills; each is emptied before a search.
inline const QStringList& MoveSearchMacros() {
    static const QStringList names{"m_pol",  "m_dr",    "m_fmly",   "m_name", "m_ts",
                                   "m_fthr", "m_seria", "m_number", "m_lpu"};
    return names;
}

// ---- Prefill from the register's current case ------------------------------------

struct MovePrefill {
    QString fio; // FAMILY, a blank, the first character of NAME
    QString father;
    QString seria;
    QString number;
    bool male = false; // POL 1; anything else reads as female
    int birthYear = 0; // 0 without a birth date
};

// Reads FAMILY, NAME, FATHER, SERIA, NUMBER, POL and DR through `field`.
MovePrefill MovePrefillOf(const std::function<QVariant(const QString& field)>& field);

// ---- Building the search ---------------------------------------------------------

// The name text as typed: the family name before the first blank and, when
// there is a blank, the first-name initial as the last character.
struct FioParts {
    QString family;
    QString initial; // empty without a blank
    bool operator==(const FioParts&) const = default;
};
FioParts SplitFio(const QString& text);

// The upper bound of a "starts with" range: the text filled up to `width`
// characters with "я", the last letter of the Windows-1251 code page.
QString FillToWidth(const QString& text, int width);

struct MoveCriteria {
    int monthFrom = 1;
    int monthTo = 12;
    std::int32_t payMode = 1;
    bool byName = true; // "Фамилия, имя"
    QString fio;
    bool byFather = false; // "отчество"
    QString father;
    bool byYear = true; // "год рождения"
    int birthYear = 0;
    bool bySex = true; // "пол"
    bool male = true;
    bool byPolicy = false; // "полис"
    QString seria;
    QString number;
    bool allLpu = true;
    qint64 lpu = 0;                  // the current register's institution
    std::array<bool, 4> careKinds{}; // CareKind 1 to 4
};

struct MoveSearch {
    QHash<QString, QString> macros; // every macro of MoveSearchMacros()
    QVariantMap params;
};

// The macros and parameters of one search; nullopt when "Фамилия, имя" is
// ticked and the family name is empty. Every typed text is bound as a
// parameter. Months outside 1..12 throw std::out_of_range.
std::optional<MoveSearch> BuildMoveSearch(const MoveCriteria& criteria);

// The statement returns three NAME columns; they are read as NAME, NAME_1
// and NAME_2, as the grid and the print name them.
platform::fb::ResultTable NumberDuplicateColumns(const platform::fb::ResultTable& table);

// ---- Print -------------------------------------------------------------------------

// FAMILY, a blank, the first letters of NAME_2 and FATHER, each with ".".
QString MoveShortName(const QString& family, const QString& name, const QString& father);

struct MovePrintHeader {
    QString person; // cell (2, 1)
    QString period; // cell (3, 1)
    QString lpu;    // cell (4, 1)
};
MovePrintHeader MovePrintHeaderOf(const QString& fio, const QString& sex, const QString& year,
                                  const QString& monthFrom, const QString& monthTo, int workYear,
                                  bool allLpu, const QString& lpuName);

// Writes the header, one row per found case from row 7 (as the grid shows
// them) and the total row into the active sheet, and frames the list.
void WriteMovePrint(platform::sheet::Workbook& book, const MovePrintHeader& header,
                    const ReestrFieldModel& found);

} // namespace reg
