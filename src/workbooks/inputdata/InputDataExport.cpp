/*
 * Sums one month's bed-days and money out of the registers and writes them into cells of an
 * existing workbook. ExportInputData drives the work: it settles which file is read and which is
 * written, opens the book, has FillInputWorkbook fill it and saves it last, so a failure before
 * that leaves the file on disk alone. FillInputWorkbook runs ReadInputData once per sheet entry
 * and places each value by LpuToRow and InputDataFirstColumn. Foreseen problems come back as text
 * in the outcome; an exception thrown while the figures are read or written to cells passes on to
 * the caller.
 */
#include "workbooks/inputdata/InputDataExport.h"
#include "core/data/CodeSets.h"

#include "platform/fb/Database.h"
#include "platform/fb/Query.h"
#include "platform/fb/ResultTable.h"
#include "platform/os/IniFile.h"
#include "platform/os/OfficeProfile.h"
#include "platform/os/SystemInfo.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace workbooks {

namespace {

// Bed-days and money of the ОМС sheets of accepted ОМС registers of one
// month, by institution and origin. The care type is compared with "=" or
// "<>" (the program's own two texts).
constexpr const char* kInputData =
    "select r.LPU, r.INOGOR, sum(coalesce(m.KDOMS, 0)) as KD,\n"
    "cast(sum(coalesce(m.OCNCOST, 0) - coalesce(m.MOD_FFOMS_COST, 0)\n"
    "  - coalesce(m.MOD_ZIZAD_COST, 0) - coalesce(m.MOD_TRAIN_COST, 0)) as numeric(15,2))"
    " as SUM_SF\n"
    "from REPORTS r\n"
    "join MTL m on m.REPN = r.REPN\n"
    "where r.TIP_STAC %equ :ts and r.DATE_BEG = :pDB\n"
    "and " SQL_ACCEPTED_REGISTER("r.") " and r.OPLAT = 1 and m.OPLAT = 1\n"
                                       "group by r.LPU, r.INOGOR\n"
                                       "order by r.LPU, r.INOGOR";

// December starts at column 68 and its last written column is 71, so showing columns 1 to 75
// uncovers the cells of every month.
constexpr int kLastUnhiddenColumn = 75; // BW

double cents(double value) {
    return std::round(value * 100.0) / 100.0;
}

// Judged by the suffix alone, in any letter case; the content of the file is not looked at.
bool isOldBinary(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"xls" || suffix == u"xlt";
}

// Only the last suffix is replaced: "a.b.xls" gives "a.b.xlsx" in the same folder.
QString xlsxTwin(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".xlsx"));
}

QString oldFormatRefusal(const QString& path) {
    return QStringLiteral(
               "Книга \"%1\" сохранена в старом формате Excel 97-2003 (.xls), а программа "
               "записывает данные только в книги .xlsx, и преобразовать её не удалось.\n"
               "Откройте книгу в Excel или LibreOffice Calc, сохраните её как \"Книга Excel "
               "(.xlsx)\" и укажите новый файл в параметре InputDataPath раздела [Params] "
               "файла trellant.ini.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

// The offset changes wherever the fund's sheet breaks the run: 24 goes to row 28, but 25 to row
// 30. No two codes share a row, and this must stay so, because FillInputWorkbook overwrites cells
// and a shared row would keep only the later institution.
int LpuToRow(int lpu) {
    if (lpu >= 1 && lpu <= 24) {
        return lpu + 4;
    }
    if (lpu >= 25 && lpu <= 30) {
        return lpu + 5;
    }
    if (lpu >= 33 && lpu <= 38) {
        return lpu + 6;
    }
    if (lpu >= 40 && lpu <= 44) {
        return lpu + 5;
    }
    if (lpu >= 50 && lpu <= 53) {
        return lpu + 8;
    }
    // Codes placed out of sequence, filling rows the ranges above leave free: 55 and 70 take rows
    // 36 and 37, right after 30 in row 35.
    switch (lpu) {
    case 31:
        return 54;
    case 45:
        return 53;
    case 48:
        return 52;
    case 55:
        return 36;
    case 69:
        return 63;
    case 70:
        return 37;
    case 72:
        return 55;
    case 75:
        return 50;
    case 76:
        return 62;
    default:
        return 0;
    }
}

// January gives 2, February 8, December 68. The month must be 1 to 12; it is not checked here.
int InputDataFirstColumn(int month) {
    return (month - 1) * 6 + 2;
}

// The order matters: the first entry is the sheet the finished book opens on. "СЗП" takes every
// care type but 1, so the figures of types 2, 3 and 4 stand there and again on their own sheets.
const std::array<InputDataSheet, 5>& InputDataSheets() {
    static const std::array<InputDataSheet, 5> sheets{{
        {"СМП", 1, false},
        {"СЗП", 1, true},
        {"при пол.", 2, false},
        {"при стац.", 4, false},
        {"на дому", 3, false},
    }};
    return sheets;
}

std::vector<InputDataValue> ReadInputData(platform::fb::Database& db, const QDate& monthStart,
                                          const InputDataSheet& sheet) {
    platform::fb::Query query(db, QString::fromLatin1(kInputData));
    // A comparison operator cannot be bound as a parameter, so it is put into the SQL text as a
    // macro; only these two fixed texts ever go in.
    query.setMacro(QStringLiteral("equ"),
                   sheet.otherTypes ? QStringLiteral("<>") : QStringLiteral("="));
    query.setParam(QStringLiteral("ts"), sheet.careType);
    query.setParam(QStringLiteral("pDB"), monthStart);
    const platform::fb::ResultTable rows = query.open();
    // Registers of several out-of-region origins of one institution add up.
    QMap<std::pair<int, bool>, InputDataValue> byKey;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int lpu = static_cast<int>(rows.integer(r, QStringLiteral("LPU")));
        const bool local =
            core::patientOriginOf(rows.text(r, QStringLiteral("INOGOR")).trimmed()) ==
            core::PatientOrigin::Local;
        // The first access creates a zeroed value, later rows add to it. With 10 local days and
        // out-of-region rows of 3 and 4 days, an institution ends with two values, 10 and 7. The
        // key holds !local so that the local value sorts first.
        InputDataValue& value = byKey[{lpu, !local}];
        value.lpu = lpu;
        value.local = local;
        value.bedDays += rows.integer(r, QStringLiteral("KD"));
        value.money += rows.number(r, QStringLiteral("SUM_SF"));
    }
    std::vector<InputDataValue> values;
    for (InputDataValue value : byKey) {
        // Rounded once, after all rows are added, to drop the binary error that adding doubles
        // leaves behind.
        value.money = cents(value.money);
        values.push_back(value);
    }
    return values;
}

InputDataProblem FillInputWorkbook(platform::fb::Database& db, platform::sheet::Workbook& book,
                                   int month, int workYear, const std::function<void()>& idle) {
    for (const InputDataSheet& sheet : InputDataSheets()) {
        if (book.findSheet(QString::fromUtf8(sheet.name)) == nullptr) {
            return QStringLiteral("В книге нет листа \"%1\". Данные не записаны.")
                .arg(QString::fromUtf8(sheet.name));
        }
    }
    // The query compares DATE_BEG for equality, so only registers that begin exactly on the first
    // of the month are taken.
    const QDate monthStart(workYear, month, 1);
    const int column = InputDataFirstColumn(month);
    for (const InputDataSheet& entry : InputDataSheets()) {
        platform::sheet::Worksheet& sheet = book.sheet(QString::fromUtf8(entry.name));
        book.activate(sheet);
        sheet.setColumnsHidden(1, kLastUnhiddenColumn, false);
        for (const InputDataValue& value : ReadInputData(db, monthStart, entry)) {
            // Nothing is written for such a value, not even its bed-days; the cells keep what the
            // book already held.
            if (value.money <= 0) {
                continue;
            }
            const int row = LpuToRow(value.lpu);
            if (row == 0) {
                continue;
            }
            // For March the first column is 14: local figures go to 14 and 15, out-of-region ones
            // to 16 and 17. The month's other two columns, 18 and 19, are not written.
            const int at = value.local ? column : column + 2;
            sheet.cell(row, at).setNumber(static_cast<double>(value.bedDays));
            sheet.cell(row, at + 1).setNumber(value.money);
        }
        // Called once after each sheet so the caller can keep its window alive. An empty
        // std::function would throw when called, hence the test.
        if (idle) {
            idle();
        }
    }
    // The loop has activated each sheet in turn, so the first one is brought to the front again
    // before saving.
    book.activate(book.sheet(QString::fromUtf8(InputDataSheets().front().name)));
    return std::nullopt;
}

QString InputDataPathSetting(const platform::os::IniFile& settings) {
    const QString key = QStringLiteral("InputDataPath");
    QString path;
    // A key present in [Params] wins even when its value is empty; [Ext] is asked only when the
    // key is absent there.
    if (settings.contains(QStringLiteral("Params"), key)) {
        path = settings.value(QStringLiteral("Params"), key);
    } else {
        path = settings.value(QStringLiteral("Ext"), key,
                              QStringLiteral("P:\\ОтчетЛПУ\\Ввод данных.xls"));
    }
    return platform::os::mapWindowsPath(path.trimmed());
}

QString ConvertWithOffice(const QString& source, const QString& folder) {
    QString program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (program.isEmpty()) {
        program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    }
    if (program.isEmpty()) {
        return {};
    }
    // A profile of its own, so that a spreadsheet the user has open does not
    // take the request over.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        return {};
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {platform::os::officeProfileArgument(profile.path()),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("xlsx"), QStringLiteral("--outdir"), folder, source});
    // Blocks the calling thread for up to three minutes; a program that failed to start also ends
    // here. After the kill there is a short wait for the process to go, since its profile folder
    // is deleted on return.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    const QString converted =
        QDir(folder).filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".xlsx"));
    // A zero exit code alone is not enough: the file named after the source must really be in the
    // folder.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !QFileInfo::exists(converted)) {
        return {};
    }
    return converted;
}

InputDataOutcome ExportInputData(platform::fb::Database& db, const QString& path, int month,
                                 int workYear, const WorkbookConverter& convert,
                                 const std::function<void()>& idle) {
    InputDataOutcome outcome;
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        outcome.problem =
            QStringLiteral("Не найдена книга \"%1\". Укажите путь к книге \"Ввод данных\" в "
                           "параметре InputDataPath раздела [Params] файла trellant.ini.")
                .arg(shown);
        return outcome;
    }

    QString source = path;
    QString target = path;
    // Holds the converted copy and is deleted on return, so it has to outlive the opening and
    // saving of the book.
    QTemporaryDir scratch;
    // An .xlsx is both source and target. For an .xls the target is its twin: an existing twin is
    // also the source, which keeps the months already filled in it, while otherwise a temporary
    // conversion is read and saved as the twin.
    if (isOldBinary(path)) {
        target = xlsxTwin(path);
        if (QFileInfo(target).isFile()) {
            source = target;
        } else {
            // No scratch folder, no converter and a failed conversion all give an empty source and
            // end in the same refusal.
            source = scratch.isValid() && convert ? convert(path, scratch.path()) : QString();
            if (source.isEmpty()) {
                outcome.problem = oldFormatRefusal(path);
                return outcome;
            }
        }
        outcome.note =
            QStringLiteral("Книга \"%1\" в старом формате .xls не изменялась: данные записаны в "
                           "книгу \"%2\" рядом с ней. Укажите эту книгу в параметре "
                           "InputDataPath раздела [Params] файла trellant.ini.")
                .arg(shown, QDir::toNativeSeparators(target));
    }

    std::unique_ptr<platform::sheet::Workbook> book;
    try {
        book = platform::sheet::Workbook::open(source);
    } catch (const platform::sheet::SheetError& error) {
        outcome.problem = error.message(); // names the book and what is wrong with it
        return outcome;
    }
    book->setLayoutKept(true);
    // Leaving here skips saveAs, so whatever was changed in memory never reaches the disk.
    if (InputDataProblem problem = FillInputWorkbook(db, *book, month, workYear, idle)) {
        outcome.problem = *problem;
        return outcome;
    }
    // The whole file is written under another name first and only then put
    // in place of the old one, so that a failure leaves the user's book whole.
    try {
        outcome.written = book->saveAs(target);
    } catch (const platform::sheet::SheetError& error) {
        outcome.problem = error.message(); // names the book and what is wrong with it
    } catch (const std::exception& error) {
        outcome.problem =
            QStringLiteral("Не удалось записать книгу \"%1\": %2")
                .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(error.what()));
    }
    return outcome;
}

} // namespace workbooks
