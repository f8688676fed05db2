#pragma once

#include "platform/acts/ActsTypes.h"

#include <QDate>
#include <QList>
#include <QString>

class QWidget;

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
QList<platform::acts::SelectionRow> QuestionnaireCounts(platform::fb::Database& database, int year);

enum class AnketOutcome { NotRun, Refused, NoData, Filled };

// The questionnaire fill for a confirmed year: refuses a year other than the
// working year and a year without data before anything is deleted, then
// replaces the year's counts in the questionnaire table in one transaction.
AnketOutcome FillQuestionnaire(TZrDBase& zrDBase, int year, QWidget* parent = nullptr);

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
};

// Fills the address-classifier codes of the cases of accepted registers that
// have none: from the territory code, then from the insured-persons register.
AddressFillCounts FillAddressCodes(TZrDBase& zrDBase, QWidget* parent = nullptr);

} // namespace core
