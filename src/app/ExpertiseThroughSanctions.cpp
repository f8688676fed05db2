/*
 * Turns an expertise case into a sanction of kind 3: one callback tells whether the current user
 * may add that kind, the other copies the case into the register's types, records it and
 * translates the result back. Both hold the data module by reference, so the hooks must not
 * outlive it.
 */
#include "app/ExpertiseThroughSanctions.h"

#include "core/data/ZrDBaseU.h"
#include "register/sanctions/SanctionWrites.h"

namespace app {

workbooks::ExpertiseHooks ExpertiseThroughSanctions(core::TZrDBase& zr) {
    constexpr int ekmp = 3;
    workbooks::ExpertiseHooks hooks;
    hooks.mayAdd = [&zr] { return reg::mayHandleKind(zr.WhoDetail(), ekmp); };
    hooks.add = [&zr](const workbooks::ExpertiseCase& e) {
        reg::SanctionCase c;
        c.UslOk = e.UslOk;
        c.Repn = e.Repn;
        c.IdCase = e.IdCase;
        c.DateEnd = e.DateEnd;
        c.ExpertCode = e.ExpertCode;
        c.Mcod = e.Mcod;
        c.PaidSum = e.PaidSum;
        c.IdIll = e.IdIll;
        c.SmoCode = e.SmoCode;
        reg::NewSanction sanction;
        sanction.kind = ekmp;
        sanction.source = e.Source;
        sanction.reasonGroup = e.ParamGroup;
        const reg::AddOutcome added =
            reg::addSanctionToCase(zr.MainSDB(), zr.con1(), c, sanction, true);
        // The two status enums are separate types, so they are matched case by case; a status
        // other than Added or Skipped reaches the list as Failed.
        workbooks::ExpertiseOutcome outcome;
        outcome.message = added.message;
        outcome.status = added.status == reg::AddOutcome::Status::Added
                             ? workbooks::ExpertiseOutcome::Status::Added
                         : added.status == reg::AddOutcome::Status::Skipped
                             ? workbooks::ExpertiseOutcome::Status::Skipped
                             : workbooks::ExpertiseOutcome::Status::Failed;
        return outcome;
    };
    return hooks;
}

} // namespace app
