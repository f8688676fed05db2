#pragma once

// NozMesPRN: the print (PRN) of nozologies with their МЭС.

#include <QDateTime>
#include <QSet>

#include <memory>

class QWidget;

namespace platform::fb {
class ResultTable;
}
namespace platform::print {
class Report;
}

namespace refbooks {

// "МЭСЫ ПО НОЗОЛОГИЯМ МКБ-10": the marked nozologies, each followed by the
// standards that cover it.
class TFormNozMesPRN {
public:
    TFormNozMesPRN();
    ~TFormNozMesPRN();

    // `marked` holds row numbers of `nozologies`; `stateTime` is the moment
    // printed after "По состоянию базы на :". The tables must outlive the
    // report.
    std::unique_ptr<platform::print::Report> build(const platform::fb::ResultTable& nozologies,
                                                   const platform::fb::ResultTable& matches,
                                                   const QSet<int>& marked,
                                                   const QDateTime& stateTime) const;

private:
    struct Sources;
    mutable std::unique_ptr<Sources> sources_;
};

} // namespace refbooks
