/*
 * Runs the pdftotext tool twice on a finished PDF and turns its output into data that tests can
 * check. The first run gives the laid-out text, cut into pages; the second gives XML from which
 * the words, their boxes and the first page's size are taken. A failed run records a test failure
 * and yields no bytes, so its part of the result stays empty and lookups in it find nothing.
 */
#include "PdfReader.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace printtest {

namespace {

QByteArray runPdftotext(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

PdfContent readPdf(const QString& path) {
    PdfContent content;
    const QString text =
        QString::fromUtf8(runPdftotext({QStringLiteral("-layout"), path, QStringLiteral("-")}));
    content.pages = text.split(QLatin1Char('\f'));
    // Two pages come as "a\fb\f", which splits into three parts. Just one part is dropped, so a
    // blank last page of the PDF still counts.
    if (!content.pages.isEmpty() && content.pages.last().trimmed().isEmpty()) {
        content.pages.removeLast(); // the text ends with a form feed
    }

    QXmlStreamReader xml(runPdftotext({QStringLiteral("-bbox"), path, QStringLiteral("-")}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attribute = [&](const char* name) {
            return xml.attributes().value(QLatin1String(name)).toDouble();
        };
        if (xml.name() == QLatin1String("page")) {
            ++page;
            if (page == 1) {
                content.pageSize = QSizeF(attribute("width"), attribute("height"));
            }
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord word;
            word.page = page;
            word.box = QRectF(QPointF(attribute("xMin"), attribute("yMin")),
                              QPointF(attribute("xMax"), attribute("yMax")));
            // This moves the reader on to the closing tag, so the box has to be taken from the
            // attributes first.
            word.text = xml.readElementText();
            content.words.push_back(word);
        }
    }
    return content;
}

PdfWord PdfContent::word(const QString& text) const {
    for (const PdfWord& candidate : words) {
        if (candidate.text == text) {
            return candidate;
        }
    }
    return {};
}

QString PdfContent::lineWith(int page, const QString& phrase) const {
    if (page < 1 || page > pages.size()) {
        return {};
    }
    for (const QString& line : pages.at(page - 1).split(QLatin1Char('\n'))) {
        if (line.contains(phrase)) {
            return line;
        }
    }
    return {};
}

} // namespace printtest
