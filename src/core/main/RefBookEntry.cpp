/*
 * Keeps the one installed entry in a function-local static, built on first use, so that
 * installing, asking and calling reach the same object.
 */
#include "core/main/RefBookEntry.h"

namespace core {

namespace {
RefBookEntry& entry() {
    static RefBookEntry installed;
    return installed;
}
} // namespace

void SetRefBookEntry(RefBookEntry value) {
    entry() = std::move(value);
}

bool HasRefBookEntry() {
    return static_cast<bool>(entry());
}

void Enter2RefBook(int code, const QString& text, int number, const QDate& date) {
    if (entry()) {
        entry()(code, text, number, date);
    }
}

} // namespace core
