/*
 * Shows a report in Qt's print preview and saves it as a PDF. The constructor fits the dialog's
 * printer to the report's page and connects paintRequested, so that whenever the preview wants its
 * pages, paintReport() renders the report on the printer it is handed. Saving takes another path:
 * exportPdf() asks for a name and has writeReportPdf() render the report afresh, without the
 * preview's printer. On both paths a PrintError ends as a message box over the dialog.
 */
#include "platform/print/ReportPreview.h"

#include "platform/print/PrintError.h"
#include "platform/print/ReportDefinition.h"
#include "platform/print/ReportRendering.h"
#include "platform/ui/Dialogs.h"
#include "platform/widgets/WindowPlacement.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>

namespace platform::print {

ReportPreview::ReportPreview(const ReportDefinition& report, QWidget* parent)
    : QPrintPreviewDialog(parent), report_(report) {
    setWindowTitle(report.title().isEmpty() ? QStringLiteral("Предварительный просмотр")
                                            : report.title());
    // The preview's own printer would print at screen resolution.
    printer()->setResolution(1200);
    // In full-page mode the origin is the corner of the paper, not of the area inside the margins.
    printer()->setFullPage(true);
    printer()->setPageLayout(report.pageLayout());
    printer()->setDocName(report.title());

    pdfAction_ = new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                             QStringLiteral("Сохранить в PDF"), this);
    connect(pdfAction_, &QAction::triggered, this, &ReportPreview::exportPdf);
    // findChild() gives null if the dialog has no tool bar; the action then belongs to the dialog
    // alone.
    if (auto* toolBar = findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addAction(pdfAction_);
    } else {
        addAction(pdfAction_);
    }
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreview::paintReport);

    // Qt's own opening size is a strip a few pages wide at a few per cent.
    widgets::placeWindow(*this, widgets::availableArea(*this).size());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportPreview::showEvent(QShowEvent* event) {
    QPrintPreviewDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns. Skipping them keeps the zoom the user has chosen since.
    if (!event->spontaneous()) {
        if (auto* pages = findChild<QPrintPreviewWidget*>()) {
            pages->setZoomMode(QPrintPreviewWidget::FitToWidth);
        }
    }
}

void ReportPreview::paintReport(QPrinter* printer) {
    // An exception must not cross Qt's signal delivery.
    try {
        renderReport(report_, *printer);
    } catch (const PrintError& error) {
        ui::error(error.message(), QStringLiteral("Ошибка"), this);
    }
}

QString ReportPreview::suggestedFileName() const {
    QString name = report_.title().trimmed();
    // Windows forbids these characters in file names, and a slash would read as a folder: "Act
    // 1/2" becomes "Act 1_2.pdf".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty()) {
        name = QStringLiteral("report");
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

void ReportPreview::exportPdf() {
    QString path = ui::saveFileName(QStringLiteral("Сохранить в PDF"), suggestedFileName(),
                                    QStringLiteral("PDF (*.pdf)"), this);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    try {
        writeReportPdf(report_, path);
    } catch (const PrintError& error) {
        ui::error(error.message(), QStringLiteral("Ошибка"), this);
    }
}

} // namespace platform::print
