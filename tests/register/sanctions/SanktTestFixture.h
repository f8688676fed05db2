/*
 * Gives the sanction tests a private pair of databases, one for the year and one for the acts,
 * with short helpers that write and read both. SetUp fills the year database first, then the acts
 * database, and opens the acts connection last. A test then writes rows straight with SQL or
 * through the code under test, and compares what STACION holds for a case with what the acts
 * connection reports. Both sides are looked up by the case's ID_ILL; the acts side also takes
 * register 1 and its period end.
 */
#pragma once

#include "core/acts/ActsDatabase.h"
#include "core/data/RunState.h"
#include "platform/fb/Query.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/sanctions/SanktFormU.h"
#include "support/DataModuleTest.h"
#include "support/TemplateDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace sankttest {

// The same day stands as text in the REPORTS row and in actsRow, so a change here has to be made
// in those two places as well.
inline const QDate kDateEnd{2024, 3, 31};

// A data module on a private year database and acts database: register 1
// (accepted, March 2024) with cases 101, 102, 103 (IDCASE 5001..5003) and
// 104 (with a МЭК sum of its own), the refusal basis 12, the reason groups
// 0 and 10 and act 7.
class SanktDatabases : public testsupport::ActsDataModuleTest {
protected:
    void SetUp() override {
        // The run state outlives a single test, so what an earlier test left there is cleared
        // before the data module is opened.
        core::ResetRunState();
        openDataModule(
            "insert into LPU (ID, NAME, UROV, LPU_GRPS, IS_STAC) values (10, 'Больница', "
            "'Г', 1, 1);"
            "insert into REPORTS (REPN, LPU, TIP_STAC, OPLAT, INOGOR, DATE_BEG, DATE_END, "
            "SEE1, SEE2) values (1, 10, 1, 1, '0', '01.03.2024', '31.03.2024', 1, 1);"
            "insert into STACION (ID_ILL, REPN, IDCASE) values (101, 1, 5001);"
            "insert into STACION (ID_ILL, REPN, IDCASE) values (102, 1, 5002);"
            "insert into STACION (ID_ILL, REPN, IDCASE) values (103, 1, 5003);"
            "insert into STACION (ID_ILL, REPN, IDCASE, SUM_MEK, EXPERT) "
            "values (104, 1, 5004, 300, '4');"
            "insert into PROTKAZ (KOD, OSN, KOMMENT) values (12, '5.1.1 ', 'Неверный код ');");
        acts.run("insert into PARAMGROUPS (ID, FULLNAME) values (0, 'Без группы');"
                 "insert into PARAMGROUPS (ID, FULLNAME) values (10, 'Летальные');"
                 "insert into ACTS (ID, ACTNUMBER) values (7, 'A-7');"
                 // rows the tests write themselves take the small keys
                 "set generator GEN_SANK_ID to 1000;");
        zr->setWhoDetail(2);
        configureActs();
        zr->con1()->open();
    }

    static reg::SanctionCase caseOf(int idIll, double paid) {
        reg::SanctionCase c;
        c.UslOk = 1;
        c.Repn = 1;
        // Follows the inserted rows: 101 % 100 = 1 gives 5001, and 104 gives 5004.
        c.IdCase = 5000 + idIll % 100;
        c.DateEnd = kDateEnd;
        c.Mcod = QStringLiteral("450001");
        c.PaidSum = paid;
        c.IdIll = idIll;
        c.SmoCode = 45001;
        return c;
    }

    static void setCase(reg::TSanktForm& form, const reg::SanctionCase& c) {
        // Assigns only the SanctionCase part of the form; its other members keep their values.
        static_cast<reg::SanctionCase&>(form) = c;
    }

    // A sanction row of register 1 written straight into the acts database.
    void actsRow(int code, int idIll, int kind, double sum, const char* actId = "null",
                 int source = 2) {
        // The IDCASE column gets the case's ID_ILL (101), not its 5001. actId is pasted as SQL
        // text, so "null" writes a null and "7" names act 7. STACION is not touched: a test that
        // wants both databases in step calls setSums too.
        acts.run(
            QStringLiteral("insert into SANK (S_CODE, USL_OK, ID_REPORT, DATE_REPORT, IDCASE, "
                           "S_SUM, S_PENALTY, S_TIP, S_IST, S_OSN, S_COM, PARAM_GROUP, ID_AKT) "
                           "values (%1, 1, 1, '31.03.2024', %2, %3, 0, %4, %5, 12, ' Ком ', "
                           "10, %6);")
                .arg(code)
                .arg(idIll)
                .arg(sum)
                .arg(kind)
                .arg(source)
                .arg(QString::fromLatin1(actId)));
    }

    void setSums(int idIll, const char* assignments) {
        platform::fb::Query(zr->MainSDB(), QStringLiteral("update STACION set %1 where ID_ILL = %2")
                                               .arg(QString::fromLatin1(assignments))
                                               .arg(idIll))
            .exec();
    }
    // A STACION column of a case; empty when null.
    std::optional<double> caseSum(int idIll, const char* column) {
        // A column name cannot be a parameter, so it is pasted while the id is bound. Row 0 is
        // read without a count, so the case must exist.
        platform::fb::Query q(zr->MainSDB(), QStringLiteral("select %1 from STACION where ID_ILL = "
                                                            ":id")
                                                 .arg(QString::fromLatin1(column)));
        q.setParam(QStringLiteral("id"), idIll);
        const auto t = q.open();
        return t.isNull(0, 0) ? std::nullopt : std::optional<double>(t.number(0, 0));
    }
    QString expert(int idIll) {
        platform::fb::Query q(zr->MainSDB(), QStringLiteral("select EXPERT from STACION where "
                                                            "ID_ILL = :id"));
        q.setParam(QStringLiteral("id"), idIll);
        return q.open().text(0, 0).trimmed();
    }
    // What the acts database holds for the case by kind.
    std::optional<double> actsSum(int idIll, int kind) {
        // An optional like caseSum's, so the two compare directly, a missing value included.
        return zr->con1()->sumsOfCase({idIll, {1, kDateEnd}}).ofKind(kind);
    }
    int actsRows(int idIll) {
        return static_cast<int>(zr->con1()->sanctionsOfCase({idIll, {1, kDateEnd}}).size());
    }
    // Makes the year database refuse any change of the case's sums.
    void refuseSumsOf(int idIll) {
        // The terminator becomes ^ so that the semicolons inside the trigger do not end it early.
        // The exception and trigger names are fixed, so one database takes this call once.
        year.run(QStringLiteral("create exception E_REFUSED 'изменение запрещено';"
                                "set term ^ ;"
                                "create trigger T_REFUSE for STACION before update as begin "
                                "if (new.ID_ILL = %1) then exception E_REFUSED; end^"
                                "set term ; ^")
                     .arg(idIll));
    }
};

} // namespace sankttest
