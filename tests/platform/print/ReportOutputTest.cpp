/*
 * Checks what a report does at its edges: errors on the way to a PDF, and the preview window with
 * its save action. Faults must surface as a PrintError that names the field or path, while the
 * preview turns a failed save into a message. File dialogs and messages go to a scripted
 * responder, which has to be in place before the action is triggered. A small patient list serves
 * as the common report where the content itself does not matter.
 */
#include "PdfReader.h"

#include "platform/print/PrintError.h"
#include "platform/print/Report.h"
#include "platform/print/ReportPreview.h"
#include "platform/ui/ScriptedResponder.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

using namespace platform::print;
using platform::ui::ScopedResponder;
using platform::ui::ScriptedResponder;
using printtest::readPdf;

namespace {

MemorySource someRows(int count) {
    MemorySource rows({QStringLiteral("NAME")});
    for (int i = 1; i <= count; ++i) {
        rows.addRow({QStringLiteral("Пациент%1").arg(i)});
    }
    return rows;
}

// The detail band is 20 mm high though its field needs only 6, so that a few dozen rows are enough
// to fill several pages. The colon in the title matters for the file name suggested by the
// preview.
void buildSimple(Report& report, const DataSource& rows) {
    report.setTitle(QStringLiteral("Реестр: пролеченные"));
    report.setSource(rows);
    report.addTitle(10).addLabel({0, 0, 100, 8}, QStringLiteral("Реестр пролеченных"));
    report.addDetail(20).addField({0, 0, 60, 6}, QStringLiteral("NAME"));
    report.addPageFooter(8).addSystem({0, 0, 60, 6}, SystemField::PageNumber,
                                      QStringLiteral("Стр. "));
}

} // namespace

// Each case asks for a field that its source does not have, by a different route. The error has to
// name that field, and no file may be left behind.
TEST(ReportOutput, FaultsOfTheReportAreReportedBeforeAnyFileIsWritten) {
    testsupport::TempDir dir;
    MemorySource masters({QStringLiteral("CODE")});
    masters.addRow({QStringLiteral("A00")});
    MemorySource children({QStringLiteral("CODE"), QStringLiteral("MES")});
    const MemorySource empty({QStringLiteral("CODE")});
    struct Case {
        const char* name;
        std::function<void(Report&)> build;
        QString field;
    };
    const std::vector<Case> cases = {
        {"detail field",
         [&](Report& r) {
             r.addDetail(6).addField({0, 0, 40, 6}, QStringLiteral("NAIM"));
         },
         QStringLiteral("NAIM")},
        {"footer field of an empty source",
         [&](Report& r) {
             // Replaces the masters set before build is called. The missing field has to be found
             // from the source's columns, since there is no row to read.
             r.setSource(empty);
             r.addPageFooter(6).addField({0, 0, 40, 6}, QStringLiteral("LPU"));
         },
         QStringLiteral("LPU")},
        {"field of a bound source",
         [&](Report& r) {
             r.addTitle(6).addField({0, 0, 40, 6}, QStringLiteral("SROK")).from(children);
         },
         QStringLiteral("SROK")},
        {"link field of the child",
         [&](Report& r) {
             // The first name belongs to the master and exists there; the second belongs to the
             // child and does not.
             r.addSubDetail(children).link(QStringLiteral("CODE"), QStringLiteral("NOZ_CODE"));
         },
         QStringLiteral("NOZ_CODE")},
        {"field read by an expression",
         [&](Report& r) {
             // The field name is hidden inside the lambda, so it comes to light only when the
             // expression is run.
             r.addDetail(6).addExpression({0, 0, 40, 6}, [](const Record& record) {
                 return record.text(QStringLiteral("KURACIA"));
             });
         },
         QStringLiteral("KURACIA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report report;
        report.setSource(masters);
        c.build(report);
        const QString path = dir.file(QStringLiteral("fault.pdf"));
        try {
            report.writePdf(path);
            // A non-fatal failure, so that the remaining cases are still tried.
            ADD_FAILURE() << "no error";
        } catch (const PrintError& error) {
            EXPECT_TRUE(error.message().contains(c.field)) << error.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST(ReportOutput, UnwritablePdfPathIsAnError) {
    testsupport::TempDir dir;
    const MemorySource rows = someRows(1);
    Report report;
    buildSimple(report, rows);
    // The folder does not exist, so the file cannot be created there.
    const QString path = dir.file(QStringLiteral("нет такой папки/отчёт.pdf"));
    try {
        report.writePdf(path);
        FAIL() << "no error";
    } catch (const PrintError& error) {
        EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
    }
}

TEST(ReportOutput, PreviewShowsThePagesAndSavesThemAsPdf) {
    testsupport::TempDir dir;
    const MemorySource rows = someRows(30); // 20 mm each: three pages
    Report report;
    buildSimple(report, rows);
    ReportPreview preview(report);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Реестр: пролеченные"));

    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // The window is not shown in this test, so the pages are generated by this call before they
    // are counted.
    pages->updatePreview();
    // With 10 mm margins and the footer, 269 mm remain. Page 1 takes 12 rows under the title, page
    // 2 takes 13 and page 3 the last 5.
    EXPECT_EQ(pages->pageCount(), 3);

    auto* toolBar = preview.findChild<QToolBar*>();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_TRUE(toolBar->actions().contains(preview.pdfAction()));

    ScriptedResponder dialogs;
    ScopedResponder scope(dialogs);
    dialogs.answerFile(dir.file(QStringLiteral("реестр"))); // the suffix is added
    preview.pdfAction()->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 1);
    // The suggested name comes from the report's title, with the colon replaced by an underscore.
    EXPECT_TRUE(dialogs.fileRequests().first().directory.endsWith(
        QStringLiteral("Реестр_ пролеченные.pdf")));
    const auto pdf = readPdf(dir.file(QStringLiteral("реестр.pdf")));
    ASSERT_EQ(pdf.pages.size(), 3);
    EXPECT_TRUE(pdf.pages.at(2).contains(QStringLiteral("Пациент30")));
    EXPECT_TRUE(pdf.pages.at(2).contains(QStringLiteral("Стр. 3")));

    // Cancelled: nothing written, nothing said. A failure is shown, not thrown.
    preview.pdfAction()->trigger();
    // The trigger above found no answer left, which counts as a cancelled dialog. The single
    // message expected below therefore belongs to this failing save.
    dialogs.answerFile(dir.file(QStringLiteral("нет/такой.pdf")));
    preview.pdfAction()->trigger();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().title, QStringLiteral("Ошибка"));
    EXPECT_TRUE(dialogs.messages().first().text.contains(QStringLiteral("такой.pdf")));
}

TEST(ReportOutput, PreviewOpensLargeWithThePageFillingItsWidth) {
    const MemorySource rows = someRows(30);
    Report report;
    buildSimple(report, rows);
    ReportPreview preview(report);
    preview.show();
    // Lets the show and resize events take effect before sizes are read.
    QApplication::processEvents();
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(preview.width(), screen.width() * 3 / 4);
    EXPECT_GE(preview.height(), screen.height() * 3 / 4);
    EXPECT_LE(preview.height(), screen.height());
    EXPECT_EQ(pages->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // The page, at the zoom shown, is about as wide as the preview's pane:
    // readable, not a stamp in a corner.
    const double pageWidth = preview.printer()->pageRect(QPrinter::DevicePixel).width() /
                             preview.printer()->resolution() * pages->logicalDpiX();
    const double shown = pageWidth * pages->zoomFactor();
    EXPECT_GT(shown, pages->width() * 0.8);
    EXPECT_LE(shown, pages->width());
    preview.hide();
}
