#include "workbooks/kit/GeneratorRun.h"

#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QDir>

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

std::unique_ptr<platform::sheet::Workbook> OpenAnalysisTemplate(const GeneratorRun& run,
                                                                const QString& name) {
    QString relative = name;
    relative.replace(u'\\', u'/');
    while (relative.startsWith(u'/')) {
        relative.remove(0, 1);
    }
    const QString shown = QDir::toNativeSeparators(QDir(run.excelPath).filePath(relative));
    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::openTemplate(run.excelPath, relative);
    } catch (const platform::sheet::SheetError&) {
        throw TemplateMissing(shown);
    }
    book->activate(book->sheet(1));
    return book;
}

} // namespace workbooks
