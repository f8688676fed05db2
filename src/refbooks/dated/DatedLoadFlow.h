#pragma once

#include "refbooks/dated/DatedBook.h"
#include "refbooks/kit/LoadError.h"

#include <optional>

class QWidget;

namespace refbooks {

// The load rule with its messages: the period to load, or nothing when the
// user must not or would not go on. Nothing is changed here; ending the
// open rows is left to the load, in its transaction.
std::optional<LoadPeriod> askLoadPeriod(platform::fb::Database& database, const QString& table,
                                        const DatedBookTexts& texts, const QDate& start,
                                        const QDate& end, QWidget* parent = nullptr);

// Deletion on a date with its question; true when rows were deleted.
bool askDeleteValidOn(platform::fb::Database& database, const QString& table,
                      const DatedBookTexts& texts, const QDate& day, QWidget* parent = nullptr);

// A load's failure as the user sees it.
void showLoadError(const LoadError& error, QWidget* parent = nullptr);

} // namespace refbooks
