#pragma once

#include "register/reestr/FormReestrU.h"
#include "register/sanctions/SanktTestFixture.h"

#include <QString>

#include <functional>
#include <memory>

namespace sankttest {

// The register window over register 1 of the sanctions databases, in a year
// of 2024 of round-the-clock care paid from the compulsory insurance.
class ReestrFixture : public SanktDatabases {
protected:
    std::unique_ptr<reg::TFormReestr> form;

    // The rows (separated by ";") into the year, then the window on register 1.
    void openRegister(const QString& rows);
    // Runs the checks inside the shown register; other dialogs go to
    // `other`, or are rejected.
    void inRegister(const std::function<void()>& whileShown,
                    const std::function<int(QDialog&)>& other = {});
    // The source row of the case among the rows shown; -1 when not shown.
    int rowOf(qint64 idIll);
};

} // namespace sankttest
