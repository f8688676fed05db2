/*
 * Builds the texts of the register's queries and holds the rules for showing their rows. ReestrSQL
 * is a template: MacroInputFromRunState gathers the conditions, the filter selection and the
 * payment mode, ReestrMacros turns them into the texts of its % macros, and NextSortMacro makes an
 * order clause. Values the fragments name as parameters are bound separately through
 * BindNamedParams. The rest works on fetched data: display names, row colours, running totals and
 * sorted lists of case ids. Nothing here executes a query; that is left to the callers.
 */
#include "register/kit/ReestrSql.h"
#include "core/data/CodeSets.h"

#include "core/data/RegionalInsurers.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/widgets/NumberText.h"

#include <algorithm>

namespace reg {

namespace reestrsql {

// The sheets are counted per case first, under the user's conditions, and
// only then joined to the case's own row: grouping the joined rows by all
// fifty shown columns made the engine sort every sheet row on a key of a
// kilobyte. DISTINCT folds the rows that a look-up with a repeated code
// would double, as the grouping did. The engine names no column of a
// derived table "COUNT"; the window renames CNT_MTL after the fetch.
const char* const ReestrSQL =
    "select distinct\r\n"
    " r.LPU, r.tip_stac, r.inogor, l.name lpu_name, STACION.ID_ILL, STACION.REPN, "
    "STACION.POLIS, POL, SERIA, NUMBER, NOMIB, FAMILY, stacion.NAME, FATHER, FMALE, DR, "
    "STAC_DIAGS, NAIM, \r\n"
    " agg.CNT_MTL, (select count(*) from operat where operat.id_ill = stacion.id_ill and "
    "trim(operat.uslug)<>'') CNTOPER, KDMTL, MTLCOSTMTL, "
    "company.comp_name, stacion.raion, pension, kdf,STACION.FIO,VOV,WEEK_DAY,\r\n"
    "EXPERT,EKMP,N_ST,stacion.ACCOMP1,IN_STAC,OUT_STAC,VOZRAST, v.name v_name, v.surname, "
    "v.patr_name, lm.mcod, stacion.idcase, r.date_end,\r\n"
    "see1, see2, stacion.mtlcostmtl cost, r.oplat, stacion.sum_mek, iif(stacion.sum_mek is "
    "null,'1-','1+')||iif(stacion.sum_mee is null,'2-','2+')||iif(stacion.sum_ekmp is "
    "null,'3-','3+') sank_st, agg.ffoms2\r\n"
    "from (\r\n"
    " select stacion.ID_ILL, COUNT(distinct mtl.ID) CNT_MTL, sum(mtl.mod_ffoms_cost) ffoms2\r\n"
    // The inner joins come first, the register's own table leading: an
    // outer join fixes the order of what precedes it, and a case table
    // joined outward first would be read whole before the month or the
    // report narrowed it.
    " from reports r \r\n"
    " join stacion on stacion.REPN = r.REPN\r\n"
    " join mtl on stacion.ID_ILL = mtl.ID_ILL\r\n"
    " left join mes on mtl.kod_mes = mes.kod and mes.DATEFROM <= :p_date and (mes.DATETO >= "
    ":p_date or mes.DATETO is null)\r\n"
    " left join mid_kd_for_mkb mk on mk.datebeg=r.date_beg and mk.mkb=mtl.stac_diag and "
    "mk.last=1 and mk.kolvo>2\r\n"
    " where \r\n"
    " (mtl.oplat=r.oplat)\r\n"
    "%oplat\r\n"
    "%m_repn\r\n"
    "%m_TS\r\n"
    "%m_LPU\r\n"
    "%m_Period\r\n"
    "%m_inog\r\n"
    "%m_INTERRUPT\r\n"
    "%m_INTENSIVE\r\n"
    "%m_KURACIA\r\n"
    "%m_RESULT\r\n"
    "%m_ISHOD\r\n"
    "%m_MKB\r\n"
    "%m_MES\r\n"
    "%m_PROF\r\n"
    "%m_RYN\r\n"
    "%m_MESSTAC\r\n"
    "%m_EXTREN\r\n"
    "%m_WEEKDAY\r\n"
    "%m_SVMES\r\n"
    "%m_ID_ILL\r\n"
    "%m_MIDKD_SPR\r\n"
    "%m_NCZ\r\n"
    "%m_Repeat\r\n"
    " GROUP BY stacion.ID_ILL) agg\r\n"
    "join stacion on stacion.ID_ILL = agg.ID_ILL\r\n"
    "join reports r on r.REPN = stacion.REPN\r\n"
    "join mtl m on stacion.ID_ILL = m.ID_ILL and stacion.mtlcnt=m.nom_mtl\r\n"
    // A register of an institution missing from either book still shows its
    // cases, with the name or the code left empty.
    "left join lpu_mcod lm on lm.lpu_id=r.lpu\r\n"
    "left join lpu l on l.id=r.lpu\r\n"
    "left join nozolog on stacion.STAC_DIAGS = nozolog.CODE\r\n"
    "left join pol on stacion.pol = pol.mykey\r\n"
    "left join company on company.comp_code = stacion.polis\r\n"
    "left join vrachi v on v.emp_id=m.iddokt\r\n"
    "%m_SORT";

// The statement has no where clause of its own, which leaves room for a line such as
// DetailWhereLine returns.
const char* const ReestrSQLMTL = "select  *  from sp_rMTLDetail(:p_ID_ILL, :p_ONDATE)";

const char* const getParentsID = "select p.id_ill from parents p\r\n"
                                 "where p.repn=:repn";

const char* const Parents = "select * from Parents\r\n"
                            " where ID_ILL=:ID_ILL";

// The grouping folds the sheets, so a case with several matching sheets is returned once.
const char* const getAppList = "select m.id_ill from mtl m\r\n"
                               " where m.repn=:repn and m.oplat=:oplat and m.app_kd>0\r\n"
                               "group by m.id_ill";

// :dopfond is also a switch: with 2 the second test holds for every row and all sheets of the
// register and payment are counted; with another value only the sheets of cases having that
// dopfond are.
const char* const col_mtl = "select count(*) as cnt from mtl m\r\n"
                            "join stacion s on s.id_ill=m.id_ill\r\n"
                            "where m.repn=:repn and m.oplat=:oplat and (s.dopfond=:dopfond or "
                            "2=:dopfond)";

const char* const upExpert = "update stacion\r\n"
                             " set expert=:exp\r\n"
                             "where id_ill=:id_ill";

// A block, not a grouped join: the engine would otherwise walk the whole
// sheet table in key order when its index statistics are stale.
const char* const caseSums =
    "execute block returns (id_ill integer, kdoms integer, kdsvmes integer, kdit integer,\r\n"
    "  ffoms double precision, zizad double precision, train double precision,\r\n"
    "  onech_cost double precision)\r\n"
    "as\r\n"
    "begin\r\n"
    "  for select s.id_ill from stacion s where s.repn in (%REPNS) into :id_ill do\r\n"
    "  begin\r\n"
    "    select sum(m.kdoms), sum(m.kdsvmes), sum(m.intensiv), sum(m.mod_ffoms_cost),\r\n"
    "           sum(m.mod_zizad_cost), sum(m.mod_train_cost), sum(m.onech_cost)\r\n"
    "      from mtl m where m.id_ill = :id_ill\r\n"
    "      into :kdoms, :kdsvmes, :kdit, :ffoms, :zizad, :train, :onech_cost;\r\n"
    "    suspend;\r\n"
    "  end\r\n"
    "end";

// Gives sheet by sheet the terms that caseSums adds up per case. The text stops after the table,
// so a condition can be appended; run as it stands it reads every sheet.
const char* const sheetTerms =
    "select m.id_ill, m.kdoms, m.kdsvmes, m.intensiv, m.mod_ffoms_cost,\r\n"
    "  m.mod_zizad_cost, m.mod_train_cost, m.onech_cost from mtl m";

// Each term on its own: a sheet with only one of the two costs is still a
// modernisation sheet.
const char* const chModern =
    "select m.nom_mtl, coalesce(m.mod_ffoms_cost,0)+coalesce(m.mod_zizad_cost,0) modern "
    "from mtl m\r\n"
    " where m.id_ill=:id_ill";

// Resets the case only when its vasexp is one of the four given values; another value, or a null,
// stays as it is.
const char* const RxQ1 = "update stacion s set s.vasexp=0 where s.vasexp in ( :l1, :l2, :l3, :l4) "
                         "and s.id_ill=:id_ill";

// Counts only the sheets whose payment matches the register's own. A sum over no sheets is null,
// not 0, and the single row is returned all the same.
const char* const rep_wmod = "select sum(m.mod_ffoms_cost) ffoms, sum(m.mod_zizad_cost) zizad,\r\n"
                             "       sum(m.mod_train_cost) train, sum(m.onech_cost) onech_cost\r\n"
                             "from reports r\r\n"
                             "join mtl m on m.repn=r.repn and m.oplat=r.oplat\r\n"
                             "where r.repn=:repn";

} // namespace reestrsql

// Copies the selection's fragments but not its params: the fragments keep their :names, and the
// caller still has to bind the values with BindNamedParams. The payment mode is read at the moment
// of the call, so an input built earlier does not follow a later change of mode.
ReestrMacroInput MacroInputFromRunState(const ReestrConditions& conditions,
                                        const FilterSelection& selection,
                                        const ReestrReport& report, bool onlyNCZ, bool onlyRepeat) {
    ReestrMacroInput input;
    input.conditions = conditions;
    input.report = report;
    input.payMode = core::runState().payMode();
    input.onlyNCZ = onlyNCZ;
    input.onlyRepeat = onlyRepeat;
    input.fltInterrupt = selection.interrupt;
    input.fltExtren = selection.extren;
    input.fltIntensive = selection.intensive;
    input.fltKuracia = selection.kuracia;
    input.fltResult = selection.result;
    input.fltIshod = selection.ishod;
    input.fltMKB = selection.mkb;
    input.fltMES = selection.mes;
    input.fltProf = selection.prof;
    input.fltRaion = selection.raion;
    input.fltMesStac = selection.mesStac;
    input.fltMidKD = selection.midKD;
    return input;
}

// An apostrophe inside an SQL literal is written twice: the text д'Арк becomes 'д''Арк', with the
// outer quotes included.
QString SqlText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Gives a text for every macro of ReestrSQL except m_SORT, which the caller supplies. A condition
// that is off gets an empty text rather than no entry, so that its macro disappears from the
// query. The fragments begin with "and" because the query's where clause already opens with a
// condition of its own.
QHash<QString, QString> ReestrMacros(const ReestrMacroInput& in) {
    const ReestrConditions& c = in.conditions;
    QHash<QString, QString> m;
    const auto number = [](qint64 value) { return QString::number(value); };
    // One register number already fixes the care type, institution, month and origin, so those
    // four are emptied. Without it the query covers accepted registers only, narrowed by whichever
    // of the four conditions are on.
    if (c.CondReport) {
        m["m_repn"] = "and stacion.repn = " + number(in.report.repn);
        m["m_TS"] = m["m_LPU"] = m["m_Period"] = m["m_inog"] = QString();
    } else {
        m["m_repn"] = " and " SQL_ACCEPTED_REGISTER("r.");
        m["m_TS"] = c.CondTS ? " and r.tip_stac = " + number(in.report.tipStac) : QString();
        m["m_LPU"] = c.CondLPU ? " and r.lpu = " + number(in.report.lpu) : QString();
        // The period is matched by the exact first day of the chosen register, not by a range of
        // dates.
        m["m_Period"] = c.CondPeriod
                            ? " and r.date_beg = '" +
                                  in.report.dateBeg.toString(QStringLiteral("dd.MM.yyyy")) + "'"
                            : QString();
        // The condition keeps the registers of the chosen register's origin,
        // local or out-of-region, not of its code: from a register of code
        // '1' the cases of code '2' (and of none) are out-of-region too.
        const core::OriginChoice origin =
            core::patientOriginOf(in.report.inogor.trimmed()) == core::PatientOrigin::Local
                ? core::OriginChoice::Local
                : core::OriginChoice::OutOfRegion;
        m["m_inog"] =
            c.CondInog ? core::andOriginCondition(origin, QStringLiteral("r.inogor")) : QString();
    }
    m["m_NCZ"] = in.onlyNCZ ? QStringLiteral(" and stacion.dopfond=1") : QString();
    m["m_Repeat"] = in.onlyRepeat ? QStringLiteral(" and stacion.pr_nov=1") : QString();

    // Only -1 switches the condition off; 0 is a real choice. With fltExtren 0 the text is "and
    // mtl.EXTREN = 0", with -1 it is empty. The prefix has to end in a blank, as the number
    // follows directly.
    const auto equalsOrOff = [](const char* prefix, int value) {
        return value == -1 ? QString() : QString::fromUtf8(prefix) + QString::number(value);
    };
    m["m_INTERRUPT"] = equalsOrOff("and mtl.INTERRUPT = ", in.fltInterrupt);
    m["m_EXTREN"] = equalsOrOff("and mtl.EXTREN = ", in.fltExtren);
    m["m_KURACIA"] = equalsOrOff("and mtl.KURACIA = ", in.fltKuracia);
    // INTENSIV is a quantity, which caseSums adds up, so "yes" has to mean any value but 0 rather
    // than the value 1.
    m["m_INTENSIVE"] = in.fltIntensive == -1  ? QString()
                       : in.fltIntensive == 0 ? QStringLiteral("and mtl.INTENSIV = 0")
                                              : QStringLiteral("and mtl.INTENSIV <> 0");

    // These fragments go into the query unchanged, so each must bring its own "and" or be empty.
    m["m_RESULT"] = in.fltResult;
    m["m_ISHOD"] = in.fltIshod;
    m["m_MKB"] = in.fltMKB;
    m["m_MES"] = in.fltMES;
    m["m_PROF"] = in.fltProf;
    m["m_RYN"] = in.fltRaion;
    m["m_MESSTAC"] = in.fltMesStac;
    m["m_MIDKD_SPR"] = in.fltMidKD;
    // No condition is made for these three, but their macros stand in the query and must be
    // replaced by something.
    m["m_WEEKDAY"] = m["m_SVMES"] = m["m_ID_ILL"] = QString();
    // Keeps a case when at least one of its sheets has payment 1. The inner mtl hides the joined
    // one, so the test looks at all sheets of the case and not just at the row in hand.
    m["oplat"] = in.payMode == 1 && c.CondOplat
                     ? "and exists (select * from mtl where mtl.id_ill=stacion.id_ill and oplat=" +
                           QString::number(in.payMode) + ")"
                     : QString();
    return m;
}

// Only payment mode 1 restricts the sheets; in the other modes the empty line leaves them all in.
QString DetailWhereLine(int payMode) {
    return payMode == 1 ? "where rOPLAT=" + QString::number(payMode) : QString();
}

// The values may hold more names than this query uses, and those are skipped, so one set can serve
// several queries. Names are compared in upper case. The query must have its text before the call,
// since the names come from it, and parameters of the query that are not in the values are left
// for the caller to set.
void BindNamedParams(platform::fb::Query& query, const QVariantMap& values) {
    const QStringList used = query.paramNames();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (used.contains(it.key().toUpper())) {
            query.setParam(it.key(), it.value());
        }
    }
}

// Cuts a long list into comma-separated pieces that each fit one IN list. Were the limit 2, the
// values 5, 6, 7 would give "5,6" and "7". An exact multiple of the limit leaves no empty piece at
// the end, and an empty input gives no pieces at all, so a loop over them never writes "in ()".
QStringList InListChunks(const QList<qint64>& values) {
    QStringList chunks;
    QStringList current;
    for (qint64 value : values) {
        current << QString::number(value);
        if (current.size() == kMaxInListItems) {
            chunks << current.join(',');
            current.clear();
        }
    }
    if (!current.isEmpty()) {
        chunks << current.join(',');
    }
    return chunks;
}

// ---- Sorting -------------------------------------------------------------------

const QList<SortItem>& SortItems() {
    // The order matters: SortItemOfDigit takes the entry at digit - 1, so the Shift+n in each
    // title must match its place, whatever its id (N12 is sixth, N11 seventh). The cancelling
    // entry stays last, beyond the digits. NextSortMacro adds the direction at the very end, so
    // for N11 it applies to STACION.FATHER while the columns before it stay ascending.
    static const QList<SortItem> items{
        {"N4", "по номеру истории болезни (Shift+1)", "ORDER BY STACION.NOMIB", "NOMIB"},
        {"N5", "по фамилии (Shift+2)", "ORDER BY STACION.FAMILY", "FAMILY"},
        {"N6", "по дате рождения (Shift+3)", "ORDER BY STACION.DR", "DR"},
        {"N7", "по койко-дням (Shift+4)", "ORDER BY STACION.KDMTL", "KDMTL"},
        {"N10", "по стоимости (Shift+5)", "ORDER BY STACION.MTLCOSTMTL", "MTLCOSTMTL"},
        {"N12", "по районам (Shift+6)", "ORDER BY STACION.RAION", "RAION"},
        {"N11", "по компании, по Ф.И.О. (Shift+7)",
         "ORDER BY STACION.POLIS ASC, STACION.FAMILY ASC, STACION.NAME ASC, STACION.FATHER",
         "COMP_NAME"},
        {"N13", "по фамилии лечащего врача (Shift+8)", "ORDER BY STACION.FIO", "vr_fio"},
        {"N9", "отменить сортировку (Esc)", "", ""},
    };
    return items;
}

// The pointer leads into the static list: it stays valid for the whole run and must not be
// deleted.
const SortItem* SortItemOfDigit(int digit) {
    if (digit < 1 || digit > 8) {
        return nullptr;
    }
    return &SortItems().at(digit - 1);
}

// Choosing the same order again turns it round: "ORDER BY STACION.DR" first gives "ORDER BY
// STACION.DR ASC", then DESC, then ASC again. Another order starts ascending, and an empty one
// clears the sorting.
QString NextSortMacro(const QString& current, const QString& order) {
    if (order.isEmpty()) {
        return {};
    }
    const QString ascending = order + QStringLiteral(" ASC");
    return current == ascending ? order + QStringLiteral(" DESC") : ascending;
}

// Returns 1 to 8, or 0 for any other key. Keypad digits are refused even with Shift held.
int ShiftDigitOfKey(int key, Qt::KeyboardModifiers modifiers) {
    if (!modifiers.testFlag(Qt::ShiftModifier) || modifiers.testFlag(Qt::KeypadModifier)) {
        return 0;
    }
    // The key may be reported as the digit itself despite Shift. The digit codes are consecutive,
    // so Key_5 - Key_0 gives 5.
    if (key >= Qt::Key_1 && key <= Qt::Key_8) {
        return key - Qt::Key_0;
    }
    // Otherwise the key comes as the character Shift produces, which depends on the layout:
    // Shift+3 is # on an English layout and № (0x2116) on a Russian one, so most digits have two
    // entries.
    static const QHash<int, int> shifted{{Qt::Key_Exclam, 1},
                                         {Qt::Key_At, 2},
                                         {Qt::Key_QuoteDbl, 2},
                                         {Qt::Key_NumberSign, 3},
                                         {0x2116, 3},
                                         {Qt::Key_Dollar, 4},
                                         {Qt::Key_Semicolon, 4},
                                         {Qt::Key_Percent, 5},
                                         {Qt::Key_AsciiCircum, 6},
                                         {Qt::Key_Colon, 6},
                                         {Qt::Key_Ampersand, 7},
                                         {Qt::Key_Question, 7},
                                         {Qt::Key_Asterisk, 8}};
    return shifted.value(key, 0);
}

bool IsZKey(int key) {
    return key == Qt::Key_Z || key == 0x042F || key == 0x044F; // "Я" shares the key
}

// ---- Calculated fields ---------------------------------------------------------

QString VrFio(int workYear, const QString& surname, const QString& name, const QString& patrName,
              const QString& caseFio) {
    // From 2015 on the name is put together from the doctor's own record: Иванов, Иван, Иванович
    // gives "Иванов И.И.". ReestrSQL joins that record outward, so the surname can be missing; the
    // text kept in the case is used then, as it is for earlier years.
    if (workYear > 2014 && !surname.trimmed().isEmpty()) {
        return surname.trimmed() + QLatin1Char(' ') + name.left(1) + QLatin1Char('.') +
               patrName.left(1) + QLatin1Char('.');
    }
    return caseFio;
}

QString TSShortName(qint64 tipStac) {
    static const QStringList names{"Круглосут.", "Дн.при Пол.", "Дн.на Дому", "Дн.при Стац."};
    // Codes count from 1 and the list from 0, hence the shift; a code outside 1 to 4 gives an
    // empty text.
    return tipStac >= 1 && tipStac <= 4 ? names.at(tipStac - 1) : QString();
}

QString OplatName(qint64 oplat) {
    // The two empty names hold the places of codes 4 and 5, so that 6 and 7 find theirs at
    // positions 5 and 6.
    static const QStringList names{"ОМС", "Бюджет", "ДМС", "", "", "ВМП", "Реабил."};
    return oplat >= 1 && oplat <= 7 ? names.at(oplat - 1) : QString();
}

// Reads the sank_st column of ReestrSQL, which holds a plus or minus after each of the digits 1 to
// 3: "1+2-3+" gives "МЭК+ЭКМП", and "1-2-3-" an empty text.
QString ExpertText(const QString& sankSt) {
    QStringList kinds;
    if (sankSt.contains(QStringLiteral("1+"))) {
        kinds << QStringLiteral("МЭК");
    }
    if (sankSt.contains(QStringLiteral("2+"))) {
        kinds << QStringLiteral("МЭЭ");
    }
    if (sankSt.contains(QStringLiteral("3+"))) {
        kinds << QStringLiteral("ЭКМП");
    }
    return kinds.join(QLatin1Char('+'));
}

// ---- Colours -------------------------------------------------------------------

platform::widgets::CellStyle ReestrRowStyle(int workYear, int careType, const RowFacts& facts) {
    // The tests run from the weakest to the strongest, each overwriting the colours before it, so
    // a marked row is grey whatever else holds. The order must be kept. The veteran test sets the
    // background only: a row that is also a representative's keeps the white text set above.
    platform::widgets::CellStyle style;
    if (workYear > 2008 && facts.representative) {
        style.background = QColor(0, 128, 128);
        style.foreground = Qt::white;
    }
    if (facts.veteran) {
        style.background = QColor(254, 64, 77);
    }
    if (workYear >= 2010 && careType == 1 && facts.jointStay) {
        style.background = QColor(7, 211, 11);
        style.foreground = Qt::white;
    }
    if (facts.marked) {
        style.background = QColor(128, 128, 128);
        style.foreground = Qt::white;
    }
    return style;
}

// ---- Totals --------------------------------------------------------------------

void RegisterTotals::add(const QString& polis, qint64 kdmtl, qint64 kdoms, double rowCost) {
    // Call once per row, since nothing here detects a repeated case. Every row enters the overall
    // totals, but a policy code without a regional insurer enters no insurer's share, so the
    // shares may add up to less than the whole.
    ++cases;
    kdClaimed += kdmtl;
    kdPaid += kdoms;
    cost += rowCost;
    if (const auto insurer = core::regionalInsurerOf(polis)) {
        // The first case of an insurer creates its entry here; insurers without cases have none.
        InsurerTotals& totals = insurers[core::insurerCode(*insurer)];
        ++totals.cases;
        totals.kd += kdmtl;
        totals.cost += rowCost;
    }
}

InsurerTotals RegisterTotals::insurer(int code) const {
    // Looks up without creating an entry, so asking for an insurer that has no cases gives empty
    // totals and leaves the map as it was.
    const auto it = insurers.find(code);
    return it == insurers.end() ? InsurerTotals{} : it->second;
}

QString CurrencyText(double value) {
    return platform::widgets::moneyText(value) + QStringLiteral(" р.");
}

// ---- Lists of cases ------------------------------------------------------------

bool IdList::contains(qint64 id) const {
    // The binary search needs ids_ in ascending order, which insert and remove both preserve.
    return std::binary_search(ids_.begin(), ids_.end(), id);
}

bool IdList::insert(qint64 id) {
    // One search answers both questions, whether the id is there and where it belongs: adding 5 to
    // 3, 7 stops at 7 and inserts before it. A duplicate is refused with false.
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it != ids_.end() && *it == id) {
        return false;
    }
    ids_.insert(it, id);
    return true;
}

bool IdList::remove(qint64 id) {
    // The search stops at the first id not below the wanted one, which may be a larger id or the
    // end, so both are ruled out before erasing.
    const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
    if (it == ids_.end() || *it != id) {
        return false;
    }
    ids_.erase(it);
    return true;
}

void IdList::toggle(qint64 id) {
    // The result of remove tells whether the id was in the list, so it is inserted only when there
    // was nothing to remove.
    if (!remove(id)) {
        insert(id);
    }
}

// The ids come out in ascending order, not in the order they were added. An empty list gives an
// empty text, which a caller building a condition from it has to allow for.
QString IdList::joined(const QString& separator) const {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(ids_.size()));
    for (qint64 id : ids_) {
        texts << QString::number(id);
    }
    return texts.join(separator);
}

} // namespace reg
