#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>

namespace reg {

// What the register is narrowed to, column by column, as the filter dialog
// last set it: -1 or an empty text means no condition. The register owns
// one, hands it to the dialog and builds its query macros from it.
struct FilterSelection {
    // Query fragments and codes.
    std::int32_t interrupt = -1;
    std::int32_t extren = -1;
    std::int32_t intensive = -1;
    std::int32_t kuracia = -1;
    QString result;
    QString ishod;
    QString mkb;
    QString mes;
    QString prof;
    QString raion;
    QString mesStac;
    QString midKD;
    // Values of the ":name" parameters the fragments use: what a user typed
    // or picked is bound, never written into the text. A fragment and its
    // parameters are set and cleared together.
    QVariantMap params;
    // The expert code of the client-side expert filter; it is not part of the
    // query, so clearing the query's selections leaves it.
    QString expert;

    void clearQuerySelections() {
        const QString keptExpert = expert;
        *this = FilterSelection{};
        expert = keptExpert;
    }
};

} // namespace reg
