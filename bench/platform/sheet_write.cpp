// Writes a 100,000-row x 20-column sheet into a workbook opened from a
// template and saves it; then libxlsxwriter writes the same cells in its
// constant-memory mode. Prints cells per second, the peak memory against
// the saved file's unpacked size, and the time ratio.
// Goals: at least 1,000,000 cells/s; peak memory under 3x the unpacked size.
#include "platform/sheet/Workbook.h"
#include "support/Usage.h"

#include <QDate>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <zip.h>

#include <cstdio>

#if __has_include(<xlsxwriter.h>)
#include <xlsxwriter.h>
// Set when the header is found; it switches on both the second writer and its call in main(), so
// the benchmark also builds without the library.
#define HAVE_XLSXWRITER 1
#endif

using namespace platform::sheet;

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 20;
constexpr int kHeaderRows = 1;

// 12 number columns, 6 text columns (a few thousand distinct texts, as names
// of institutions, profiles and diagnoses repeat), 1 date and a row number.
enum class Kind { Row, Number, Text, Date };
// Columns count from 0 here: 0 is the row number, 1 to 12 numbers, 13 to 18 texts, 19 the date.
// Both writers choose their cells through this function, which keeps their work the same.
Kind kindOf(int column) {
    if (column == 0) {
        return Kind::Row;
    }
    if (column <= 12) {
        return Kind::Number;
    }
    return column <= 18 ? Kind::Text : Kind::Date;
}

// The first number makes all 5000 texts distinct; the second repeats after 37, so text 40 ends in
// 3.
QStringList makeTexts() {
    QStringList texts;
    for (int i = 0; i < 5000; ++i) {
        texts << QStringLiteral("Профиль %1, отделение %2").arg(i).arg(i % 37);
    }
    return texts;
}

// Gives values from 0 to 999.99 with two decimals: row 1, column 2 makes 31 + 14 = 45, so 0.45.
// Both writers call it and so store equal numbers.
double numberAt(int row, int column) {
    return (row * 31 + column * 7) % 100000 / 100.0;
}

// On Linux ru_maxrss is in kilobytes. It is the highest use since the process began and never
// falls, so the order of the calls in main() matters.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An .xlsx file is a zip archive, so adding up the sizes recorded for its entries gives the
// unpacked size without unpacking. A file that cannot be opened gives 0.
long long unpackedSize(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    long long total = 0;
    for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) == 0) {
            total += static_cast<long long>(stat.size);
        }
    }
    if (archive) {
        // The archive was only read, so it is closed without writing anything back.
        zip_discard(archive);
    }
    return total;
}

QString makeTemplate(const QTemporaryDir& dir) {
    auto book = Workbook::create();
    Worksheet& sheet = book->sheet(1);
    sheet.setName(QStringLiteral("Реестр"));
    for (int c = 1; c <= kColumns; ++c) {
        sheet.cell(1, c).setValue(QStringLiteral("Графа %1").arg(c));
    }
    sheet.range(1, 1, 1, kColumns).setBold(true);
    sheet.range(1, 1, 1, kColumns).frame();
    // Sheet columns count from 1, so 14 to 19 are the text columns that kindOf() numbers 13 to 18.
    sheet.setColumnWidth(14, 19, 28);
    sheet.freezePanes(2, 1);
    const QString path = dir.filePath(QStringLiteral("bench.xltx"));
    book->saveAsTemplate(path);
    return path;
}

// The time covers opening the template, filling the sheet and saving, so work put off until the
// save is counted as well.
double writeOurs(const QString& templatePath, const QString& output, const QStringList& texts) {
    QElapsedTimer timer;
    timer.start();
    auto book = Workbook::open(templatePath);
    Worksheet& sheet = book->sheet(1);
    const QDate first(2024, 1, 1);
    for (int r = 0; r < kRows; ++r) {
        // The sheet counts rows from 1 and the first holds the headings, so r = 0 goes to row 2.
        const int row = r + 1 + kHeaderRows;
        for (int c = 0; c < kColumns; ++c) {
            const Range cell = sheet.cell(row, c + 1);
            switch (kindOf(c)) {
            case Kind::Row:
                cell.setNumber(r + 1);
                break;
            case Kind::Number:
                cell.setNumber(numberAt(r, c));
                break;
            case Kind::Text:
                // Spreads the texts over rows and columns: r = 1, c = 13 gives 7 + 169 = 176. The
                // remainder keeps the index inside the list.
                cell.setText(texts[(r * 7 + c * 13) % texts.size()]);
                break;
            case Kind::Date:
                // 2024 has 366 days, so the dates run through the whole year and start again
                // without leaving it.
                cell.setDate(first.addDays(r % 366));
                break;
            }
        }
    }
    book->saveAs(output);
    return timer.nsecsElapsed() / 1e9;
}

#ifdef HAVE_XLSXWRITER
double writeXlsxwriter(const QString& output, const QString& tmpdir, const QStringList& texts) {
    QElapsedTimer timer;
    timer.start();
    // The texts are converted once, within the measured time, and kept here so that the pointers
    // passed for each cell stay valid.
    std::vector<QByteArray> utf8;
    utf8.reserve(texts.size());
    for (const QString& text : texts) {
        utf8.push_back(text.toUtf8());
    }
    const QByteArray folder = tmpdir.toLocal8Bit();
    lxw_workbook_options options = {};
    // In this mode the library keeps one row in memory and writes it out when the next begins.
    // Cells must therefore come row by row, headings first; a finished row cannot be changed.
    options.constant_memory = LXW_TRUE;
    // The option takes a plain char pointer, hence the cast. The bytes belong to folder, which
    // lives until the function ends, after the workbook is closed.
    options.tmpdir = const_cast<char*>(folder.constData());
    lxw_workbook* workbook = workbook_new_opt(output.toLocal8Bit().constData(), &options);
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, "Реестр");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    format_set_border(bold, LXW_BORDER_THIN);
    lxw_format* date = workbook_add_format(workbook);
    // A date cell is stored as a serial number, so without this format it would show as a plain
    // number.
    format_set_num_format(date, "dd.mm.yyyy");
    for (int c = 0; c < kColumns; ++c) {
        worksheet_write_string(worksheet, 0, c,
                               QStringLiteral("Графа %1").arg(c + 1).toUtf8().constData(), bold);
    }
    for (int r = 0; r < kRows; ++r) {
        // This library counts rows and columns from 0, so r = 0 goes to row 1, just below the
        // headings.
        const int row = r + kHeaderRows;
        for (int c = 0; c < kColumns; ++c) {
            switch (kindOf(c)) {
            case Kind::Row:
                worksheet_write_number(worksheet, row, c, r + 1, nullptr);
                break;
            case Kind::Number:
                worksheet_write_number(worksheet, row, c, numberAt(r, c), nullptr);
                break;
            case Kind::Text:
                worksheet_write_string(worksheet, row, c,
                                       utf8[(r * 7 + c * 13) % texts.size()].constData(), nullptr);
                break;
            case Kind::Date: {
                const QDate d = QDate(2024, 1, 1).addDays(r % 366);
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(worksheet, row, c, &when, date);
                break;
            }
            }
        }
    }
    // Closing assembles the file and frees the workbook with its sheet and formats, so it belongs
    // in the measured time and none of them may be used afterwards.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        std::printf("libxlsxwriter failed: %s\n", lxw_strerror(error));
        // A negative time tells main() to leave out the comparison.
        return -1;
    }
    return timer.nsecsElapsed() / 1e9;
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (bench::asksForHelp(argc, argv)) {
        bench::printUsage(
            argv[0], "",
            "Writes a 100,000 x 20 sheet into a workbook from a template, then the same cells "
            "with\nlibxlsxwriter, and prints cells/s, the peak memory and the time ratio.");
        return 0;
    }
    QTemporaryDir dir;
    const QString templatePath = makeTemplate(dir);
    const QStringList texts = makeTexts();
    // Taken after the template and the texts are made, so it shows what the process had already
    // used before the measured writing.
    const long baseline = peakKilobytes();
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const double seconds = writeOurs(templatePath, ours, texts);
    // Read before libxlsxwriter runs: the peak cannot be reset, and a later reading could include
    // the other library's memory.
    const long peak = peakKilobytes();
    // Counts the 2,000,000 data cells and leaves out the 20 headings; 1.6 s would give 1,250,000
    // cells/s.
    const double cells = static_cast<double>(kRows) * kColumns;
    const long long unpacked = unpackedSize(ours);
    std::printf("our layer: %d rows x %d columns from a template, saved, in %.3f s: %.0f cells/s "
                "(goal >= 1000000)\n",
                kRows, kColumns, seconds, cells / seconds);
    std::printf("peak memory %.1f MB (%.1f MB before writing); saved file unpacked %.1f MB: "
                "peak/unpacked %.2f (goal < 3)\n",
                peak / 1024.0, baseline / 1024.0, unpacked / 1048576.0,
                peak * 1024.0 / static_cast<double>(unpacked));
#ifdef HAVE_XLSXWRITER
    const double theirs =
        writeXlsxwriter(dir.filePath(QStringLiteral("xlsxwriter.xlsx")), dir.path(), texts);
    if (theirs > 0) {
        std::printf("libxlsxwriter (constant memory): the same cells in %.3f s: %.0f cells/s\n",
                    theirs, cells / theirs);
        std::printf("ratio ours/libxlsxwriter: %.2f\n", seconds / theirs);
    }
#else
    std::printf("libxlsxwriter is not installed: no comparison\n");
#endif
    // Missed goals or a failed comparison show in the printed lines alone; the exit code stays 0.
    return 0;
}
