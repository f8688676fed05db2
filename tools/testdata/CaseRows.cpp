// The rows of a case: the case, its sheets and what hangs off them, the
// representative, and the sanctions in the acts database.
#include "core/data/CodeSets.h"
#include "testdata/Acts.h"
#include "testdata/CaseSheet.h"
#include "testdata/Random.h"
#include "testdata/RegisterTables.h"
#include "testdata/Sanctions.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace testdata {

// The generator writes what the program reads: its codes and layouts.
using namespace core;

using namespace catalog;

namespace {

// One sheet in so many (of those with nothing extra to pay) has a NULL DOPCOST.
constexpr int kNullExtraEvery = 701;

// Pads both parts with zeros to two digits, so 9 and 5 give 09:05. Nothing is range-checked here,
// so callers keep to hours 0-23 and minutes 0-59.
QString clock(int hour, int minute) {
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

// The tests run in order and the first match wins: a working person gets 1 at any age, a child
// under 7 gets 5, ages 7 to 17 get 4. After that the age limit depends on sex, so someone of 60
// without work gets 2 with sex code 1 and 3 with any other code.
QString socialStatus(const Person& person, int age) {
    if (person.working) {
        return QStringLiteral("1");
    }
    if (age < 7) {
        return QStringLiteral("5");
    }
    if (age < 18) {
        return QStringLiteral("4");
    }
    if (age >= (person.sex == 1 ? 63 : 58)) {
        return QStringLiteral("3"); // pensioner
    }
    return QStringLiteral("2");
}

// The insurer code of the acts database: the two insurers with codes of
// their own, the fund's code for everybody else.
int actsInsurerCode(const QString& polis) {
    if (polis == QLatin1String("2778")) {
        return 45001;
    }
    if (polis == QLatin1String("2779")) {
        return 45002;
    }
    return 45;
}

} // namespace

// Fills the one row of the case from the stay, its sheets and the sums already worked out. Where a
// case has several sheets, the referral side comes from the first and the diagnosis, doctor,
// department and outcome from the last. The list must not be empty, since front() and back() are
// taken unchecked. The random draws come from one shared sequence, so adding, dropping or moving
// one changes the data generated after it for the same seed.
void CaseBuilder::stageCase(const RegisterContext& context, const Stay& stay,
                            const std::vector<Sheet>& sheets, const Sums& sums,
                            const SanctionTotals& totals, int illness) {
    const int careKind = context.kind.careKind;
    const Person& person = stay.patient;
    const Sheet& first = sheets.front();
    const Sheet& last = sheets.back();
    // Numbers run separately for each institution and are raised before use. The key that ties the
    // case to its other rows is illness, not this number.
    const int caseNumber = ++caseNumbers_[context.institution];
    Random& r = random_;

    TableWriter& c = tables_.cases;
    c.set("ID_ILL", illness);
    c.set("REPN", context.repn);
    c.set("IDCASE", caseNumber);
    c.set("NUM_KARTA", caseNumber);
    // Case 15 of 2013 becomes 15/13 with care kind 1 and Д15/13 with any other kind; the year is
    // cut to two digits and padded, so 2005 gives 05.
    c.set("NOMIB", QStringLiteral("%1%2/%3")
                       .arg(careKind == 1 ? QString() : QStringLiteral("Д"))
                       .arg(caseNumber)
                       .arg(books_.year() % 100, 2, 10, QChar(u'0')));
    c.set("FAMILY", person.surname);
    c.set("NAME", person.name);
    c.set("FATHER", person.patronymic);
    c.set("DR", person.birth);
    c.set("FIO", books_.doctors()[last.doctor].shortName);
    c.set("POL", person.sex);
    c.set("VOZRAST", stay.age);
    // Months are filled only for a child under one year, in whole blocks of 30 days: 75 days give
    // 2.
    if (stay.age < 1) {
        c.set("VOZRASTM", stay.ageDays / 30);
    }
    c.setText("SERIA", person.policySeries);
    c.set("NUMBER", person.policyNumber);
    c.set("POLIS", person.insurer);
    c.set("POL_OBL", QString::number(person.territory));
    // A negative home means the patient has no institution in the books; it must not be used as an
    // index, and MCOD is then left unset.
    if (person.home >= 0) {
        c.set("MCOD", books_.institutions()[person.home].mcod);
    }
    c.set("DOKUMENT", person.document);
    c.set("D_SERIA", person.documentSeries);
    c.set("D_NOMBER", person.documentNumber);
    c.setText("RESP", person.republic);
    c.set("OBL", person.subject);
    c.setText("RAION", person.district);
    c.set("PUNCT", person.place);
    c.set("STRIT", person.street);
    c.set("HOUSE", person.house);
    c.setText("COURP", person.building);
    c.setText("FLAT", person.flat);
    c.set("G_S", person.settlement);
    if (context.kind.origin != QLatin1String("0")) {
        c.set("F_OKSM", QStringLiteral("643"));
    }
    // Kept in a variable because PENSION below depends on the same answer.
    const QString socium = socialStatus(person, stay.age);
    c.set("SOCIUM", socium);
    if (r.chance(0.03)) {
        c.set("KATEGOR", r.between(1, 8));
    }
    // The draw is made only for people with status 3; for the others the left side already settles
    // it at 0 and no random number is used up. VOV works the same way from the age of 80.
    c.set("PENSION", socium == QLatin1String("3") && r.chance(0.8) ? 1 : 0);
    c.set("VOV", stay.age >= 80 && r.chance(0.15) ? 1 : 0);
    c.set("OTDELENIE", last.profile->bedType);
    c.set("IN_STAC", stay.admission);
    c.set("OUT_STAC", stay.discharge);
    // An emergency may arrive at any minute of the day, a planned patient between 08:00 and 12:59.
    // Discharge below falls between 10:00 and 14:59 for both.
    c.set("IN_STAC_T", stay.emergency ? clock(r.between(0, 23), r.between(0, 59))
                                      : clock(r.between(8, 12), r.between(0, 59)));
    c.set("OUT_STAC_T", clock(r.between(10, 14), r.between(0, 59)));
    // In about one case in five the referral diagnosis is picked afresh from the first sheet's
    // profile, so it may differ from what the sheet says.
    c.set("NAPR_DIAG", r.chance(0.8) ? first.diagnosis : r.pick(first.profile->diagnoses));
    c.set("STAC_DIAGS", last.diagnosis);
    // The row has three numbered columns of each sort, so a fourth disease or complication is
    // dropped here; the diagnosis rows of the sheet still carry them all. The actions list runs
    // parallel to the accompanying diseases and must be at least as long.
    for (int a = 0; a < 3; ++a) {
        const std::string n = std::to_string(a + 1);
        if (a < last.accompanying.size()) {
            c.set("ACCOMP" + n, last.accompanying[a]);
            c.set("ACCOMP_L" + n, last.actions[a]);
        }
        if (a < last.complications.size()) {
            c.set("COMP" + n, last.complications[a]);
        }
    }
    // standardShown may be true only on a sheet that has a standard, as the pointer is followed
    // without another check.
    if (last.standardShown) {
        c.set("KOD_MESS", last.standard->code);
    }
    // Emergencies get 2 in 70% of cases and otherwise 4; planned stays get 1 in 90% and otherwise
    // 3.
    c.set("NAPRAVLEN", stay.emergency ? (r.chance(0.7) ? 2 : 4) : (r.chance(0.9) ? 1 : 3));
    // An injury is recognised by payment kind 5 of the first sheet's profile. The same flag
    // decides both TRAVMA and the reason code in BL1_POVOD.
    const bool injury = first.profile->payment == 5;
    if (injury) {
        c.set("TRAVMA", r.between(1, 9));
    }
    c.set("EMERGENCY", stay.emergency ? 1 : 0);
    c.set("INTOXICAT", 0);
    c.set("FIRST", stay.firstThisYear ? 1 : 2);
    c.set("RW_RESULT", 0);
    c.set("AIDS_RESULT", 0);
    c.set("DISE_TIME", stay.emergency ? r.between(1, 2) : r.between(3, 4));
    c.set("DZ", stay.discharge);
    // The BL1 columns are filled together or not at all, for about 70% of working patients, and
    // cover the stay from admission to discharge.
    if (person.working && r.chance(0.7)) {
        c.set("BL1_START", stay.admission);
        c.set("BL1_END", stay.discharge);
        c.set("BL1_FIRST", 1);
        c.set("BL1_POL", person.sex);
        c.set("BL1_VOZR", stay.age);
        c.set("BL1_POVOD", injury ? 2 : 1);
    }
    c.set("SRES_LECHEN", last.result);
    c.set("SISHOD_LECE", last.outcome);
    c.set("MTLCNT", int(sheets.size()));
    c.set("KDMTL", sums.bedDays);
    c.set("KDF", sums.allBedDays);
    c.set("OCNCOSTMTL", Kopecks{sums.cost});
    c.set("COPALLCOSTMTL", Kopecks{sums.cost}); // the three parts add up to the cost
    c.set("MTLCOSTMTL", Kopecks{sums.paid});
    c.set("DOPFOND", context.kind.paymentSource == 1 && r.chance(0.03) ? 1 : 0);
    c.set("PR_NOV", r.chance(0.02) ? 1 : 0);
    // A mark of zero or less means there is none, and the column stays unset instead of holding 0.
    if (const int mark = selectionMark(stay, last); mark > 0) {
        c.set("VASEXP", mark);
    }
    // Both a missing text and an empty one leave EXPERT unset.
    if (const auto text = expertiseCodeText(totals.expertCode); text && !text->isEmpty()) {
        c.set("EXPERT", *text);
    }
    // Slot 2 is the one written to SUM_EKMP below, so this mark and that sum appear together. The
    // test is whether a sum is present, not whether it is above zero.
    if (totals.byKind[2]) {
        c.set("EKMP", QStringLiteral("V"));
    }
    static const std::array<const char*, 3> sumColumns = {"SUM_MEK", "SUM_MEE", "SUM_EKMP"};
    for (int k = 0; k < 3; ++k) {
        // An absent sum leaves its column unset, which keeps "no sanction of this kind" apart from
        // a sanction of 0. The column names above must stay in the order of the slots in byKind.
        if (totals.byKind[k]) {
            c.set(sumColumns[k], Kopecks{*totals.byKind[k]});
        }
    }
    if (totals.insurerMee) {
        c.set("SMO_MEE", Kopecks{*totals.insurerMee});
    }
    if (totals.insurerEkmp) {
        c.set("SMO_EKMP", Kopecks{*totals.insurerEkmp});
    }
    c.stage();
}

// Writes the representative's row under a key of its own and ties it to the case through illness
// and the register number. The territory goes into both POL_OBL and OBL as text.
void CaseBuilder::stageParent(const RegisterContext& context, const Person& parent, int illness) {
    TableWriter& p = tables_.parents;
    p.set("ID", ++keys_.parent);
    p.set("ID_ILL", illness);
    p.set("REPN", context.repn);
    p.set("FAMILY", parent.surname);
    p.set("NAME", parent.name);
    p.set("FATHER", parent.patronymic);
    p.set("DR", parent.birth);
    p.set("POL", parent.sex);
    p.setText("SERIA", parent.policySeries);
    p.set("NUMBER", parent.policyNumber);
    p.set("POLIS", parent.insurer);
    p.set("POL_OBL", QString::number(parent.territory));
    p.set("DOC_S", parent.documentSeries);
    p.set("DOC_N", parent.documentNumber);
    // The flat part is added only when there is a flat, so the address ends either with the house
    // or with the house and ", кв. 12". Passing the four values in one arg() call fills all places
    // at once, so a percent sign inside a name is not taken for a placeholder.
    p.set("ADR",
          QStringLiteral("%1, %2, д. %3%4")
              .arg(parent.place, parent.street, parent.house,
                   parent.flat.isEmpty() ? QString() : QStringLiteral(", кв. ") + parent.flat));
    p.set("OBL", QString::number(parent.territory));
    p.stage();
}

// Writes one row for each sanction and one expertise row for each act they ended up in. Returns
// the sum of the kind 1 sanctions alone; an empty list writes nothing and returns 0. The paid
// amount belongs to the whole case and is repeated in every row.
qint64 CaseBuilder::stageSanctions(const RegisterContext& context, const Stay& stay,
                                   const std::vector<Sanction>& sanctions, qint64 paid,
                                   int illness) {
    const Institution& institution = books_.institutions()[context.institution];
    // A set, because several sanctions of a case can land in the same act, which must then give a
    // single expertise row.
    std::set<int> actsOfCase;
    qint64 withheld = 0;
    for (const Sanction& sanction : sanctions) {
        TableWriter& s = tables_.sanctions;
        s.set("S_CODE", ++keys_.sanction);
        s.set("USL_OK", context.careCondition);
        s.set("ID_REPORT", context.repn);
        s.set("DATE_REPORT", context.end);
        // IDCASE holds the illness key here, unlike IDCASE of the case row, which holds the number
        // within the institution.
        s.set("IDCASE", illness);
        s.set("MCOD", institution.mcod);
        s.set("SMO", actsInsurerCode(stay.patient.insurer));
        s.set("S_SUM", Kopecks{sanction.sumKopecks});
        s.set("S_PENALTY", Kopecks{sanction.penaltyKopecks});
        s.set("S_TIP", sanction.kind);
        s.set("S_OSN", sanction.basis);
        s.setText("S_COM", sanction.comment);
        s.set("S_IST", sanction.source);
        s.set("SUMV", Kopecks{paid});
        s.set("PARAM_GROUP", sanction.reasonGroup);
        // A register not accepted marks its sanctions; of an accepted one
        // some are in an act already.
        if (!context.accepted) {
            s.set("ID_AKT", -1);
        } else if (random_.chance(0.35)) {
            // The act is looked up by institution, month of the register's start and kind of
            // sanction. The sanctions of an accepted register that miss this draw, about 65%, keep
            // ID_AKT unset.
            const int act = acts_.actFor(institution.id, context.begin.month(), sanction.kind);
            s.set("ID_AKT", act);
            actsOfCase.insert(act);
        }
        s.stage();
        // Sanctions of 300 of kind 1 and 200 of kind 2 are both stored, but only 300 is returned
        // as withheld.
        if (sanction.kind == 1) {
            withheld += sanction.sumKopecks;
        }
    }
    // Runs after the loop, when the set of acts is complete. It goes through them in ascending
    // order, so the expertise keys follow the act numbers.
    for (int act : actsOfCase) {
        TableWriter& e = tables_.expertises;
        e.set("ID", ++keys_.expertise);
        e.set("FOREIGNID", illness);
        e.set("ACTID", act);
        e.stage();
    }
    return withheld;
}

// Writes the sheet's own row, then hands its new key to stageSheetChildren for the rows below it.
// The sheet must have a profile and a valid doctor index. Standard, group and method may be null,
// and their columns are then left unset.
void CaseBuilder::stageSheet(const RegisterContext& context, const Sheet& sheet, int illness) {
    const Institution& institution = books_.institutions()[context.institution];
    const Profile& profile = *sheet.profile;
    const Doctor& doctor = books_.doctors()[sheet.doctor];
    const int sheetId = ++keys_.sheet;
    Random& r = random_;
    TableWriter& m = tables_.sheets;
    m.set("ID", sheetId);
    m.set("ID_ILL", illness);
    m.set("REPN", context.repn);
    m.set("NOM_MTL", sheet.number);
    m.set("VIDMTL", sheet.serviceSheet ? 1 : 0);
    m.set("OPLAT", sheet.source);
    m.set("PROFILE", profile.bedType);
    m.set("PR_OMS", profile.payment);
    m.set("PR_FED", profile.federal);
    m.set("OTDELENIE", profile.bedType);
    // PODR stays unset when the institution has no department with the bed type of the profile.
    for (const Department& department : institution.departments) {
        if (department.bedType == profile.bedType) {
            m.set("PODR", department.code);
        }
    }
    m.set("STAC_DIAG", sheet.diagnosis);
    for (int a = 0; a < 3; ++a) {
        const std::string n = std::to_string(a + 1);
        if (a < sheet.accompanying.size()) {
            m.set("ACCOMP" + n, sheet.accompanying[a]);
            m.set("ACCOMP_L" + n, sheet.actions[a]);
        }
        if (a < sheet.complications.size()) {
            m.set("COMP" + n, sheet.complications[a]);
        }
    }
    // The code grows with the days and stops at five: 3 days give 90003, 8 days give 90005.
    if (sheet.intensiveDays > 0) {
        m.set("DREANIM", sheet.diagnosis);
        m.set("REANIM", sheet.intensiveDays);
        m.set("KOD_MES_IT", 90000 + std::min(5, sheet.intensiveDays));
    }
    if (sheet.standardShown) {
        // Now and then a sheet names a standard of another profile, which
        // the register's profile check is there to find.
        const Standard* shown = sheet.standard;
        // The swap happens only when the drawn standard has another payment kind, so fewer than 1%
        // of the sheets are affected. It touches KOD_MES alone: the days and cost further down
        // still follow the sheet's own standard.
        if (r.chance(0.01)) {
            const Standard& other =
                books_.standards()[r.between(0, int(books_.standards().size()) - 1)];
            if (other.payment != profile.payment) {
                shown = &other;
            }
        }
        m.set("KOD_MES", shown->code);
    }
    if (sheet.group) {
        m.set("KSG_ID", sheet.group->id);
    }
    if (sheet.method) {
        m.set("VMP_MET", sheet.method->code);
    }
    m.set("UR_COST", sheet.careLevel);
    m.set("URMES", sheet.careLevel);
    m.set("STAN_OBSL", sheet.examination);
    m.set("STAN_LECEN", sheet.treatment);
    m.set("KASH_MES", sheet.treatment == 1 ? 1 : 0);
    m.set("RES_LECHEN", sheet.result);
    m.set("ISHOD_LECE", sheet.outcome);
    m.set("KURACIA", sheet.curation);
    m.set("EXTREN", sheet.emergency ? 1 : 0);
    m.set("INTENSIV", sheet.intensiveDays);
    // Only the last sheet of a case can be marked, and about 3% of those are left at 0 too.
    m.set("INTERRUPT", sheet.last && r.chance(0.97) ? 1 : 0);
    m.set("STARTD", sheet.start);
    m.set("FINISH", sheet.finish);
    // With 10 bed days of which 2 are unpaid, KD is 10, KDOMS and KDGUZO are 8 and KDNOT is 2.
    const int paidDays = sheet.bedDays - sheet.unpaidDays;
    m.set("KD", sheet.bedDays);
    m.set("KDOMS", paidDays);
    // Splits the bed days at the term of the standard, and the two parts add up to all of them.
    // With a term of 7, a stay of 10 days gives 7 and 3, and one of 5 days gives 5 and 0. This is
    // done even when the standard is not shown in KOD_MES.
    if (sheet.standard) {
        m.set("KDMES", std::min(sheet.bedDays, sheet.standard->term));
        m.set("KDSVMES", std::max(0, sheet.bedDays - sheet.standard->term));
    } else {
        m.set("KDMES", sheet.bedDays);
        m.set("KDSVMES", 0);
    }
    m.set("KDNOT", sheet.unpaidDays);
    m.set("KDFMTL", sheet.bedDays);
    m.set("KDGUZO", paidDays);
    m.set("MOD_KD", sheet.modernisation > 0 ? paidDays : 0);
    m.set("APPEND", sheet.jointDays > 0 ? 1 : 0);
    m.set("APP_KD", sheet.jointDays);
    // The same federal code is stored twice, as text here and as a number in PRVS.
    m.set("VR_SPEC", QString::number(specialities()[doctor.speciality].federal));
    m.set("VR_FIO", doctor.shortName);
    m.set("IDDOKT", doctor.id);
    m.set("PRVS", specialities()[doctor.speciality].federal);
    // Both shares are rounded down to whole kopecks and the third part takes whatever is left, so
    // the three always add up to the cost. For 1001 kopecks they are 560, 270 and 171; a third
    // percentage would lose kopecks.
    const qint64 salaries = sheet.cost * 56 / 100;
    const qint64 drugs = sheet.cost * 27 / 100;
    m.set("OCNCOST", Kopecks{sheet.cost});
    m.set("COP1COST", Kopecks{salaries});
    m.set("COP2COST", Kopecks{drugs});
    m.set("COP3COST", Kopecks{sheet.cost - salaries - drugs});
    if (sheet.standard) {
        m.set("OCNCOSTPOMES", Kopecks{sheet.standard->costKopecks});
    }
    m.set("OCNCOSTSVMES", Kopecks{0});
    m.set("COSTINTENSIV", Kopecks{sheet.intensiveCost});
    m.set("COST_TRP", Kopecks{0});
    // The half and the tenth are whole-number divisions: 1005 kopecks give 502 and 100. Without
    // modernisation money all three columns stay unset.
    if (sheet.modernisation > 0) {
        m.set("MOD_FFOMS_COST", Kopecks{sheet.modernisation});
        m.set("MOD_ZIZAD_COST", Kopecks{sheet.modernisation / 2});
        m.set("MOD_TRAIN_COST", Kopecks{sheet.modernisation / 10});
    }
    // The single-channel part of an insurance sheet's payment.
    if (sheet.source == 1) {
        // One twentieth of the cost, rounded down: 1005 kopecks give 50.
        m.set("ONECH_COST", Kopecks{sheet.cost / 20});
    }
    // A few sheets without an extra payment leave DOPCOST NULL, as the
    // institutions' own programs do; every sum over it must survive that.
    if (sheet.extra != 0 || sheetId % kNullExtraEvery != 0) {
        // The gap depends on the sheet's key and not on a random draw: with nothing extra to pay,
        // sheets 701 and 1402 stay NULL while the rest get an explicit 0. A sheet that has an
        // extra payment keeps it whatever its key.
        m.set("DOPCOST", Kopecks{sheet.extra});
    }
    if (sheet.intensiveDays > 0 && r.chance(0.3)) {
        m.set("DETECT", QStringLiteral("Переведен из отделения реанимации"));
    }
    m.stage();
    stageSheetChildren(context, sheet, illness, sheetId);
}

// Diagnoses and medicines point to the sheet by its key; services and operations find it by
// illness, register and sheet number, and leaves by illness and sheet number. A sheet for a
// service turns its codes into service rows, any other sheet into operation rows, never both.
void CaseBuilder::stageSheetChildren(const RegisterContext& context, const Sheet& sheet,
                                     int illness, int sheetId) {
    Random& r = random_;
    // Days from start to finish, 0 when both fall on one day.
    const int span = int(sheet.start.daysTo(sheet.finish));

    // The numbering runs on across both loops: two accompanying diseases and one complication get
    // 1, 2 and 3. STATUS tells them apart, 1 for the former and 22 for the latter.
    int number = 0;
    for (int a = 0; a < sheet.accompanying.size(); ++a) {
        TableWriter& d = tables_.diagnoses;
        d.set("ID", ++keys_.diagnosis);
        d.set("MTL_ID", sheetId);
        d.set("NUM", ++number);
        d.set("DIAG", sheet.accompanying[a]);
        d.set("STATUS", 1);
        d.set("VR_ACTION", sheet.actions[a]);
        d.stage();
    }
    for (const QString& complication : sheet.complications) {
        TableWriter& d = tables_.diagnoses;
        d.set("ID", ++keys_.diagnosis);
        d.set("MTL_ID", sheetId);
        d.set("NUM", ++number);
        d.set("DIAG", complication);
        d.set("STATUS", 22);
        d.stage();
    }

    // Medicines appear on 70% of the sheets with intensive days and 30% of the others, one to
    // three rows each. The same drug may be drawn twice.
    if (r.chance(sheet.intensiveDays > 0 ? 0.7 : 0.3)) {
        const int count = r.between(1, 3);
        for (int i = 0; i < count; ++i) {
            const int index = r.between(0, int(catalog::drugs().size()) - 1);
            const catalog::Drug& drug = catalog::drugs()[index];
            // Starting in the first half of the sheet leaves room for the end: over 10 days the
            // course begins on day 0 to 5 and its end is drawn from there up to the finish, never
            // past it.
            const QDate begin = sheet.start.addDays(r.between(0, span / 2));
            TableWriter& l = tables_.medicines;
            l.set("ID", ++keys_.medicine);
            l.set("MTL_ID", sheetId);
            // The catalogue position counted from 1 serves as the code, so reordering
            // catalog::drugs() changes what stored rows mean.
            l.set("TNN", index + 1);
            l.set("MNN", index + 1);
            l.set("FORMA", drug.form + 1);
            l.set("DOZ_VAL", drug.dose);
            l.set("DOZ_ED", drug.doseUnit + 1);
            // One to three units for each bed day, so 2 over 10 days make 20. A sheet with no bed
            // days counts as one day, to avoid a quantity of 0.
            l.set("KOL_VAL", double(r.between(1, 3) * std::max(1, sheet.bedDays)));
            l.set("KOL_ED", drug.countUnit + 1);
            l.set("DBEG", begin);
            l.set("DEND", begin.addDays(r.between(0, int(begin.daysTo(sheet.finish)))));
            l.stage();
        }
    }

    if (sheet.serviceSheet) {
        // A repeated service is the next stage of the same treatment.
        std::map<QString, int> stages;
        // The counter of a code starts at 0 in the map and is raised before use, so the codes A,
        // B, A get stages 1, 1 and 2.
        for (const QString& code : sheet.operations) {
            TableWriter& u = tables_.services;
            u.set("ID", ++keys_.service);
            u.set("ID_ILL", illness);
            u.set("REPN", context.repn);
            u.set("NOM_MTL", sheet.number);
            u.set("USLUG", code);
            u.set("KOLVO", sheet.sessions);
            u.set("STAGE", ++stages[code]);
            u.set("DOKAZ", sheet.finish);
            u.stage();
        }
    } else {
        const Institution& institution = books_.institutions()[context.institution];
        // at() throws when the institution has no doctors for this bed type, even if the sheet has
        // no operations. The list must hold at least one doctor for the draw below.
        const auto& surgeons = institution.doctorsByBedType.at(sheet.profile->bedType);
        for (const QString& code : sheet.operations) {
            const auto& all = catalog::services();
            // Every code must come from catalog::services(), as the match is used without a check
            // for the end. Its position counted from 1 becomes OPER, so the order of that
            // catalogue matters too.
            const auto found = std::find_if(
                all.begin(), all.end(), [&](const catalog::Service& s) { return s.code == code; });
            const bool dialysis = found->dialysis;
            TableWriter& o = tables_.operations;
            o.set("ID", ++keys_.operation);
            o.set("ID_ILL", illness);
            o.set("REPN", context.repn);
            o.set("NOM_MTL", sheet.number);
            o.set("OPER", int(found - all.begin()) + 1);
            // Dialysis gets no anaesthesia, and the three APP flags below are 0 for it without a
            // draw.
            if (!dialysis) {
                o.set("ANAESTHES", r.between(1, int(catalog::anaesthesiaKinds().size())));
            }
            // Now and then the acceptance program leaves the service empty:
            // such an operation does not count.
            if (!r.chance(0.04)) {
                o.set("USLUG", code);
            } else if (r.chance(0.5)) {
                // Half of the emptied services hold a single blank and the other half NULL, so a
                // reader has to treat both as empty. Overall about 96% carry the code and 2% fall
                // to each of the empty forms.
                o.set("USLUG", QStringLiteral(" "));
            }
            // The last day is left out: a span of 5 gives days 0 to 4. For a sheet that starts and
            // ends on one day the lower bound keeps the range from turning into 0 to -1.
            o.set("DATE_OPER", sheet.start.addDays(r.between(0, std::max(0, span - 1))));
            // Times fall on five-minute steps from 08:00 to 19:55.
            o.set("TIME_OPER", clock(r.between(8, 19), r.between(0, 11) * 5));
            o.set("FIO",
                  books_.doctors()[surgeons[r.between(0, int(surgeons.size()) - 1)]].shortName);
            o.set("COST", Kopecks{found->costKopecks});
            o.set("APP_ENDOK", !dialysis && r.chance(0.25) ? 1 : 0);
            o.set("APP_KRIOG", !dialysis && r.chance(0.02) ? 1 : 0);
            o.set("APP_LASER", !dialysis && r.chance(0.03) ? 1 : 0);
            o.stage();
        }
    }

    // Leaves are given only with care kind 1 and from 14 bed days on, to about 15% of such sheets.
    if (context.kind.careKind == 1 && sheet.bedDays >= 14 && r.chance(0.15)) {
        // The limit of 14 days keeps this range valid and the leave inside the stay: 14 bed days
        // give a start on day 3 to 9 and an end on day 11 at the latest.
        const QDate from = sheet.start.addDays(r.between(3, sheet.bedDays - 5));
        TableWriter& t = tables_.leaves;
        t.set("ID", ++keys_.leave);
        t.set("ID_ILL", illness);
        t.set("NOM_MTL", sheet.number);
        t.set("NACH", from);
        t.set("KON", from.addDays(r.between(1, 2)));
        t.stage();
    }
}

} // namespace testdata
