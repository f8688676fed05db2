#pragma once

#include <QString>

#include <array>
#include <initializer_list>
#include <optional>

// The region's three insurers (СМО), told apart by their code in
// STACION.POLIS and COMPANY.COMP_CODE, and the codes the acts database knows
// them by. Codes read from files and columns may carry blanks ("2778 "), so
// every comparison here is made on the trimmed text.
namespace core {

enum class RegionalInsurer {
    First,  // code 2778
    Second, // code 2779
    Third,  // code 2989
};

inline constexpr std::array<RegionalInsurer, 3> RegionalInsurers = {
    RegionalInsurer::First, RegionalInsurer::Second, RegionalInsurer::Third};

// 2778, 2779, 2989.
int insurerCode(RegionalInsurer insurer);
// "2778", "2779", "2989".
QString insurerCodeText(RegionalInsurer insurer);
// No value for the code of any other insurer.
std::optional<RegionalInsurer> regionalInsurerOf(const QString& polis);
// The codes for an SQL `in (...)` list: "'2778', '2779', '2989'".
QString insurerCodeList(std::initializer_list<RegionalInsurer> insurers = {RegionalInsurer::First,
                                                                           RegionalInsurer::Second,
                                                                           RegionalInsurer::Third});

// A table laid out by insurer (slots, columns): the value for the case's
// insurer in the order First, Second, Third, `other` for any other code.
template <typename T>
T byRegionalInsurer(const QString& polis, const std::array<T, 3>& perInsurer, T other) {
    const std::optional<RegionalInsurer> insurer = regionalInsurerOf(polis);
    return insurer ? perInsurer[static_cast<std::size_t>(*insurer)] : other;
}

// ---- Insurer codes of the acts database (sank.SMO) -------------------------

// The fund's own code, sent for a case of any other insurer.
inline constexpr int FundActsCode = 45;

// 45001 for code 2778, 45002 for 2779; no value for any other code (the
// third insurer has no acts code of its own).
std::optional<int> regionalActsCode(const QString& polis);
// The acts code of a single case: the fund's own code 45 where the insurer
// has none.
int actsInsurerCode(const QString& polis);

} // namespace core
