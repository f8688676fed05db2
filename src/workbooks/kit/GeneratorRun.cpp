/*
 * Turns a run's option values into texts and conditions, and opens the template its workbook
 * starts from. OpenAnalysisTemplate either returns a book or throws TemplateMissing, so its
 * callers need no null test; ReportRunFailure later shows that exception's text.
 */
#include "workbooks/kit/GeneratorRun.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QDir>

#include <algorithm>

namespace workbooks {

TemplateMissing::TemplateMissing(const QString& path)
    : std::runtime_error(path.toStdString()),
      text_(QStringLiteral("Не найден шаблон \"%1\". Отчет не сформирован.").arg(path)) {}

QString PopulationText(int rgIng) {
    switch (rgIng) {
    case 1:
        return QStringLiteral("местное население");
    case 2:
        return QStringLiteral("иногороднее население");
    default:
        return QStringLiteral("местное+иногороднее население");
    }
}

// Reads the same codes as PopulationText, so the two must change together: 1 and 2 pick one
// population, while 0, -1 or another value means both.
core::OriginChoice OriginOfRadio(int rgIng) {
    switch (rgIng) {
    case 1:
        return core::OriginChoice::Local;
    case 2:
        return core::OriginChoice::OutOfRegion;
    default:
        return core::OriginChoice::Both;
    }
}

QString OriginFilter(const AnalysisOptions& o, const QString& column) {
    return core::andOriginCondition(o.cbMest, o.cbInog, column);
}

bool PaymentSourceChosen(GeneratorRun& run) {
    if (std::ranges::any_of(run.options.cbOplat, [](bool ticked) { return ticked; })) {
        return true;
    }
    run.talk.tell(QString::fromUtf8(kNoPaymentSource), QStringLiteral("Информация"));
    return false;
}

std::unique_ptr<platform::sheet::Workbook> OpenAnalysisTemplate(const GeneratorRun& run,
                                                                const QString& name) {
    QString relative = name;
    relative.replace(u'\\', u'/');
    // QDir::filePath takes a name with a leading slash as absolute and drops the folder, so
    // "\GUZO\G1.xlt" must become "GUZO/G1.xlt" first.
    while (relative.startsWith(u'/')) {
        relative.remove(0, 1);
    }
    const QString shown = QDir::toNativeSeparators(QDir(run.excelPath).filePath(relative));
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::openTemplate(run.excelPath, relative);
    } catch (const platform::sheet::SheetError&) {
        // The sheet library's error becomes the type ReportRunFailure recognises, carrying the
        // full path.
        throw TemplateMissing(shown);
    }
    book->activate(book->sheet(1));
    return book;
}

} // namespace workbooks
