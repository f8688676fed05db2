#pragma once

// Noz: a nozology, a disease entity with its ICD-10 codes.

#include <QString>

#include <stdexcept>

// Whether a diagnosis code is covered by a standard's list of codes: a
// comma-separated list of codes ("K35"), subcodes ("K35.3", "K35.31"),
// code ranges ("A00-A09", "I20.0-I25", "S72.1-S72.4", "A00.10-A00.15").
namespace refbooks {

// A range item whose number positions hold something else than digits.
class NozListError : public std::runtime_error {
public:
    explicit NozListError(QString text);
    const QString& text() const { return text_; }

private:
    QString text_;
};

// `code` without trailing blanks, possibly ending in "*" or "+"; `list` the
// standard's NOZOLOG. Items are trimmed; a range covers exactly the codes
// between its bounds, the upper bound with its subcodes, and both bounds
// must begin with the same letter. Throws NozListError for a range with a
// non-digit where a number stands.
bool NozInCodeList(const QString& code, const QString& list);

// Every occurrence of `from` replaced by `to` (an empty `from` changes
// nothing).
QString ReplaceAll(const QString& text, const QString& from, const QString& to);

} // namespace refbooks
