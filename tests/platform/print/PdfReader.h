#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace printtest {

// A word of a PDF with its box in points from the top-left of its page.
struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF box;
};

// What poppler reads back from a PDF: the text of each page as laid out,
// and every word with its position.
struct PdfContent {
    QStringList pages;
    std::vector<PdfWord> words;
    QSizeF pageSize; // points, of the first page

    // The first word with this text (page 0 when absent).
    PdfWord word(const QString& text) const;
    // The line of a page's text that holds the phrase, or empty text.
    QString lineWith(int page, const QString& phrase) const;
    QString all() const { return pages.join(QLatin1Char('\f')); }
};

PdfContent readPdf(const QString& path);

constexpr double pointsPerMm = 72.0 / 25.4;

} // namespace printtest
