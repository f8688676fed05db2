#pragma once

#include "core/acts/ActsTypes.h"
#include "platform/ui/Responder.h"

#include <QDate>
#include <QList>
#include <QString>

namespace platform::dbf {
class DbfDataset;
}
namespace platform::fb {
class Database;
}

namespace core {

class TZrDBase;

// The age group of the questionnaire: 0 under 14, 14 up to 17, 18 up to
// the retirement age (60 for men, 55 for women), then the retirement age.
int QuestionnaireAgeGroup(int age, int sex);

// The local insured persons treated in the year by accepted registers of
// payment kinds 1, 6 and 7, counted by institution, insurer, sex, care kind
// and age group.
QList<core::acts::SelectionRow> QuestionnaireCounts(platform::fb::Database& database, int year);

enum class AnketOutcome { NotRun, Refused, NoData, Filled };

// How the fill ended and the message box that tells the user so.
struct AnketFillResult {
    AnketOutcome outcome = AnketOutcome::NotRun;
    platform::ui::Message notice;
};

// The questionnaire fill for a confirmed year: refuses a year other than the
// working year and a year without data before anything is deleted, then
// replaces the year's counts in the questionnaire table in one transaction.
// Shows nothing: the result says what to tell.
AnketFillResult FillQuestionnaire(TZrDBase& zrDBase, int year);

// The key of a person in the register's name index: surname, first name,
// patronymic and birth date ("dd.MM.yyyy"), each trimmed, the names
// capitalised, padded to the widths of the register's FAMILY, NAME, FATHER
// and BIRTHDAY fields.
QString RegisterPersonKey(const platform::dbf::DbfDataset& table, const QString& family,
                          const QString& name, const QString& father, const QDate& birth);

struct AddressFillCounts {
    int territories = 0;  // territory codes found in the classifier
    int fromRegister = 0; // cases coded from the register of insured persons
    int fromArchive = 0;  // cases found only in the archive (G_S alone)
    bool done = false;
    // Why nothing was filled, as the message box that tells it; a fill that
    // was done has nothing to tell (empty text).
    platform::ui::Message refusal;
};

// Fills the address-classifier codes of the cases of accepted registers that
// have none: from the territory code, then from the insured-persons register.
// Shows nothing: a refusal comes back in the counts.
AddressFillCounts FillAddressCodes(TZrDBase& zrDBase);

} // namespace core
