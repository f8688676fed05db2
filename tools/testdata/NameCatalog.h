#pragma once

#include <QString>

#include <vector>

// Russian surnames, first names and patronymics for the synthetic people.
namespace testdata::catalog {

struct MaleName {
    QString name;
    QString sonOf;      // patronymic of his son
    QString daughterOf; // patronymic of his daughter
};

const std::vector<QString>& surnames(); // masculine forms
const std::vector<MaleName>& maleNames();
const std::vector<QString>& femaleNames();

// The surname as a woman bears it: Петров - Петрова, Вишневский -
// Вишневская, Толстой - Толстая; names that do not change stay.
QString feminineSurname(const QString& masculine);

} // namespace testdata::catalog
