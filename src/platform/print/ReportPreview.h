#pragma once

#include <QPrintPreviewDialog>

class QAction;
class QPrinter;

namespace platform::print {

class ReportDefinition;

// The print preview of a report: Qt's preview with its printing, plus saving
// the report as a PDF file. It opens maximised (or filling the screen where
// the desktop does not maximise), the page zoomed to the window's width so
// that its text is readable at once. The report must outlive the dialog.
class ReportPreview final : public QPrintPreviewDialog {
    Q_OBJECT

public:
    explicit ReportPreview(const ReportDefinition& report, QWidget* parent = nullptr);

    QAction* pdfAction() const { return pdfAction_; }
    // Asks for the file name and writes the report there; a cancelled dialog
    // writes nothing, a failure is shown to the user.
    void exportPdf();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintReport(QPrinter* printer);
    QString suggestedFileName() const;

    const ReportDefinition& report_;
    QAction* pdfAction_ = nullptr;
};

} // namespace platform::print
