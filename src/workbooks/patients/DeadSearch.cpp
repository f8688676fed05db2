#include "workbooks/patients/DeadSearch.h"
#include "core/data/CodeSets.h"

#include "workbooks/kit/LpuSheets.h"

#include "core/data/DbfLayouts.h"
#include "core/data/LpuSql.h"
#include "platform/dbf/DbfDataset.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "platform/text/CodePage.h"

#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <vector>

namespace workbooks {

// Every sheet of the accepted local registers of the period, read once:
// the persons removed for death are then matched to them in memory. A query
// per person had to scan every stay of the year for the policy (no index
// holds it), which took minutes on a region's year. The rows come unsorted:
// sorting the year's sheets took most of the generator's time, and only the
// few sheets found need their order (surname, case, sheet).
const char* const DeadSearchCases =
    "select r.lpu, l.name as lname, r.tip_stac, s.family, s.name, s.father, s.dr, "
    "s.in_stac, s.out_stac, r.oplat, m.ocncost, e.expert_text, "
    "coalesce(s.sum_mek, 0) + coalesce(s.sum_mee, 0) + coalesce(s.sum_ekmp, 0) as sank, "
    "s.seria, s.number, trim(s.d_seria) || trim(s.d_nomber) as dsn, s.id_ill, m.id "
    "from stacion s join mtl m on m.id_ill = s.id_ill "
    "join reports r on r.repn = s.repn "
    "left join lpu l on l.id = r.lpu "
    "left join expert_lockup e on e.id = s.expert "
    "where " SQL_ACCEPTED_REGISTER("r.") " and r.date_beg >= :dbeg and r.date_beg <= :dend "
                                         "and " SQL_LOCAL_ORIGIN(
                                             "r.inogor") " and m.oplat = r.oplat %lpu";

const QStringList& DeathCauses() {
    static const QStringList causes{QStringLiteral("Смерть"), QStringLiteral("Умерший")};
    return causes;
}

int DeathCauseIndex(const QString& cause) {
    const QString trimmed = cause.trimmed();
    for (int i = 0; i < DeathCauses().size(); ++i) {
        if (trimmed.compare(DeathCauses().at(i), Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

namespace {

using platform::dbf::DbfDataset;
using platform::fb::ResultTable;
using platform::sheet::Worksheet;

const QDate kNoBirthday(1899, 12, 31);

void openIndexed(DbfDataset& data, const QString& folder, const core::RegisterIndex& index) {
    data.close();
    data.setFolder(folder);
    data.setIndexFiles({index.fileName});
    data.setIndexName(index.tag);
    data.open();
}

// True when the person of the current archive record is insured now or was
// removed again later.
bool removedLater(DbfDataset& polis, DbfDataset& archive, const QString& personal,
                  const QDate& removed) {
    if (polis.findKey(personal)) {
        return true;
    }
    if (!archive.findKey(personal)) {
        return false;
    }
    for (; !archive.eof() && archive.text(QStringLiteral("PERSONAL")) == personal; archive.next()) {
        if (archive.value(QStringLiteral("DATEDEL")).toDate() > removed) {
            return true;
        }
    }
    return false;
}

// The archive records of persons removed for death, one list per cause
// text in the order of the causes, each in the walk order of `archive`.
std::vector<std::vector<int>> DeathRemovals(DbfDataset& archive, const GeneratorRun& run) {
    std::vector<std::vector<int>> removals(DeathCauses().size());
    const int total = archive.recordCount();
    int walked = 0;
    for (archive.first(); !archive.eof(); archive.next()) {
        const int cause = DeathCauseIndex(archive.text(QStringLiteral("CAUSE")));
        if (cause >= 0) {
            removals[std::size_t(cause)].push_back(archive.recordNumber());
        }
        if (++walked % 1000 == 0) {
            run.step(std::min(walked, total) / 2, total);
            run.yield();
        }
    }
    run.step(total / 2, total);
    return removals;
}

// Columns of DeadSearchCases past the ones the sheet shows.
constexpr int kFamily = 3;
constexpr int kName = 4;
constexpr int kFather = 5;
constexpr int kBirthday = 6;
constexpr int kOut = 8;
constexpr int kSeria = 13;
constexpr int kNumber = 14;
constexpr int kDocument = 15;
constexpr int kCase = 16;
constexpr int kSheet = 17;

// A stored text as the engine compares it: trailing blanks do not count.
QString stored(const ResultTable& stays, int row, int column) {
    QString text = stays.text(row, column);
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ') {
        --end;
    }
    text.truncate(end);
    return text;
}

// The sheets of the period keyed by the person's name and by the policy; a
// stay with a null part of a key is never found by it, as in SQL.
class PeriodStays {
public:
    explicit PeriodStays(ResultTable stays) : stays_(std::move(stays)) {
        for (int row = 0; row < stays_.rowCount(); ++row) {
            if (!stays_.isNull(row, kFamily) && !stays_.isNull(row, kName) &&
                !stays_.isNull(row, kFather)) {
                byName_[nameKey(stored(stays_, row, kFamily), stored(stays_, row, kName),
                                stored(stays_, row, kFather))]
                    .push_back(row);
            }
            if (!stays_.isNull(row, kSeria) && !stays_.isNull(row, kNumber)) {
                byPolicy_[nameKey(stored(stays_, row, kSeria), stored(stays_, row, kNumber), {})]
                    .push_back(row);
            }
        }
    }

    const ResultTable& table() const { return stays_; }

    // The sheets of the person that ended after the removal, in the order of
    // the period's reading (by surname): by name with the birth date, or,
    // without one, the identity document; or by the policy when it has a
    // number.
    std::vector<int> find(const QString& family, const QString& name, const QString& father,
                          const QDate& birthday, const QString& document, const QString& seria,
                          const QString& number, const QDate& removed) const {
        std::vector<int> rows;
        const QDateTime after(removed, QTime(0, 0));
        auto endsAfter = [&](int row) {
            return !stays_.isNull(row, kOut) && stays_.dateTime(row, kOut) > after;
        };
        if (const auto named = byName_.constFind(nameKey(family, name, father));
            named != byName_.constEnd()) {
            for (const int row : *named) {
                const bool sameBirthday =
                    !stays_.isNull(row, kBirthday) &&
                    stays_.date(row, kBirthday) == (birthday.isValid() ? birthday : kNoBirthday);
                const bool sameDocument = !birthday.isValid() && !stays_.isNull(row, kDocument) &&
                                          stored(stays_, row, kDocument) == document;
                if ((sameBirthday || sameDocument) && endsAfter(row)) {
                    rows.push_back(row);
                }
            }
        }
        if (!number.isEmpty()) {
            if (const auto insured = byPolicy_.constFind(nameKey(seria, number, {}));
                insured != byPolicy_.constEnd()) {
                for (const int row : *insured) {
                    if (endsAfter(row)) {
                        rows.push_back(row);
                    }
                }
            }
        }
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        std::sort(rows.begin(), rows.end(), [this](int a, int b) { return readsBefore(a, b); });
        return rows;
    }

private:
    // The order of "order by s.family, s.id_ill, m.id" in the database:
    // surnames compared as their WIN1251 bytes (the column's collation),
    // blank-padded, a null surname first.
    bool readsBefore(int a, int b) const {
        const bool nullA = stays_.isNull(a, kFamily);
        const bool nullB = stays_.isNull(b, kFamily);
        if (nullA != nullB) {
            return nullA;
        }
        if (!nullA) {
            const int order =
                compareSurnames(stored(stays_, a, kFamily), stored(stays_, b, kFamily));
            if (order != 0) {
                return order < 0;
            }
        }
        const auto key = [this](int row) {
            return std::pair(stays_.integer(row, kCase), stays_.integer(row, kSheet));
        };
        return key(a) < key(b);
    }

    static int compareSurnames(const QString& a, const QString& b) {
        using platform::text::CodePage;
        QByteArray left = platform::text::encode(CodePage::Win1251, a);
        QByteArray right = platform::text::encode(CodePage::Win1251, b);
        const qsizetype width = std::max(left.size(), right.size());
        left = left.leftJustified(width, ' ');
        right = right.leftJustified(width, ' ');
        return std::memcmp(left.constData(), right.constData(), std::size_t(width));
    }

    static QString nameKey(const QString& a, const QString& b, const QString& c) {
        return a + QChar(0x1f) + b + QChar(0x1f) + c;
    }

    ResultTable stays_;
    QHash<QString, std::vector<int>> byName_;
    QHash<QString, std::vector<int>> byPolicy_;
};

} // namespace

std::unique_ptr<platform::sheet::Workbook> MakeDeadSearch(GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    if (run.whoDetail <= 2) {
        run.talk.tell(QStringLiteral("Данная выборка производится только по местному населению\n"
                                     "и только для СМО"),
                      QStringLiteral("Информация"));
    }
    auto book = OpenTemplateOrTell(run, QStringLiteral("DPac.xlt"));
    if (!run.insuredOpened) {
        run.talk.tell(QStringLiteral("Не удаётся подключиться к POLIS.DBF или к ARCHIVE.DBF"),
                      QStringLiteral("Внимание"), NoticeKind::Warning);
        return nullptr;
    }
    if (!book) {
        return nullptr;
    }
    Worksheet& sheet = book->sheet(1);
    sheet.range(QStringLiteral("A1"))
        .setText(sheet.range(QStringLiteral("A1")).text().trimmed() + u' ' + o.fromText + u'-' +
                 o.toText + u' ' + QString::number(run.workYear));

    platform::fb::Query cases(run.db, QString::fromUtf8(DeadSearchCases));
    cases.setMacro(QStringLiteral("lpu"), LpuInFilter(run.selectedLpus));
    cases.setParam(QStringLiteral("dbeg"), QDate(run.workYear, o.fromMonth, 1));
    cases.setParam(QStringLiteral("dend"), QDate(run.workYear, o.toMonth, 1));
    const PeriodStays stays(cases.open());

    // The cause index is built beside the register's files once and reused;
    // the register itself is only read.
    core::ensureArchiveCauseIndex(run.insuredFolder);
    DbfDataset archive(QStringLiteral("archive.dbf"), core::archiveLayout().codePage);
    DbfDataset later(QStringLiteral("archive.dbf"), core::archiveLayout().codePage);
    DbfDataset polis(QStringLiteral("polis.dbf"), core::polisLayout().codePage);
    openIndexed(archive, run.insuredFolder, core::archiveCauseIndex());
    openIndexed(later, run.insuredFolder, core::archiveIndex());
    openIndexed(polis, run.insuredFolder, core::polisIndex());

    static const char* const care[] = {"Круглосуточный", "Дн.при Пол.", "Дн.на Дому",
                                       "Дн.при Стац."};
    static const char* const payment[] = {"ОМС", "Бюджет", "ДМС", "", "", "ВМП", "Реабил."};
    const int total = archive.recordCount();
    run.step(0, total);

    // The register writes the causes in any case ("СМЕРТЬ", "Смерть"), and
    // the index keys them as written: one walk over the whole archive finds
    // every spelling, kept in the index's order within each cause.
    const std::vector<std::vector<int>> removals = DeathRemovals(archive, run);
    const platform::dbf::DbfTable& table = archive.table();
    const auto field = [&table](int record, const char* name) {
        return table.value(record, QString::fromLatin1(name)).toString();
    };
    int processed = 0;
    int row = 3;
    for (const std::vector<int>& records : removals) {
        for (const int record : records) {
            const QString personal = field(record, "PERSONAL");
            const QDate removed = table.value(record, QStringLiteral("DATEDEL")).toDate();
            if (!removedLater(polis, later, personal, removed)) {
                const QString type = field(record, "TYPE_POLIS").trimmed();
                const bool old = type == QStringLiteral("С") || type == QStringLiteral("В");
                const QString seria = old ? field(record, "SERIA").trimmed().toUpper() : QString();
                const QString number =
                    field(record, old ? "NUMBER" : "PERSONAL1").trimmed().toUpper();
                const QDate birthday = QDate::fromString(field(record, "BIRTHDAY").trimmed(),
                                                         QStringLiteral("dd.MM.yyyy"));
                const QString document = birthday.isValid()
                                             ? QString()
                                             : field(record, "SERIAPASP").trimmed() +
                                                   field(record, "NUMBERPASP").trimmed();
                const ResultTable& found = stays.table();
                const std::vector<int> matched = stays.find(
                    field(record, "FAMILY").trimmed(), field(record, "NAME").trimmed(),
                    field(record, "FATHER").trimmed(), birthday, document, seria, number, removed);
                for (const int r : matched) {
                    ++row;
                    // An institution the book lacks is named by its code.
                    sheet.cell(row, 1).setText(found.isNull(r, 1)
                                                   ? core::MissingLpuCaption(found.integer(r, 0))
                                                   : found.text(r, 1).trimmed());
                    for (int c = 3; c <= 5; ++c) {
                        sheet.cell(row, c - 1).setText(found.text(r, c).trimmed());
                    }
                    if (!found.isNull(r, 6)) {
                        sheet.cell(row, 5).setDate(found.date(r, 6));
                    }
                    sheet.cell(row, 6).setDate(removed);
                    if (!found.isNull(r, 7)) {
                        sheet.cell(row, 7).setDate(found.date(r, 7));
                    }
                    if (!found.isNull(r, 8)) {
                        sheet.cell(row, 8).setDate(found.date(r, 8));
                    }
                    const qint64 kind = found.integer(r, 2);
                    if (kind >= 1 && kind <= 4) {
                        sheet.cell(row, 9).setText(QString::fromUtf8(care[kind - 1]));
                    }
                    const qint64 source = found.integer(r, 9);
                    if (source >= 1 && source <= 7) {
                        sheet.cell(row, 10).setText(QString::fromUtf8(payment[source - 1]));
                    }
                    sheet.cell(row, 11).setNumber(found.number(r, 10));
                    sheet.cell(row, 12).setText(found.text(r, 11).trimmed());
                    sheet.cell(row, 13).setNumber(found.number(r, 12));
                }
            }
            ++processed;
            run.step(std::min(total / 2 + processed, total), total);
            if (processed % 50 == 0) {
                run.yield();
            }
        }
    }
    archive.close();
    later.close();
    polis.close();
    if (row > 3) {
        sheet.range(4, 11, row, 11).setNumberFormat(QStringLiteral("#,##0.00"));
        sheet.range(4, 13, row, 13).setNumberFormat(QStringLiteral("#,##0.00"));
        sheet.range(4, 1, row, 13).frame();
    }
    run.talk.tell(QStringLiteral("Обработано %1 записей").arg(processed),
                  QStringLiteral("Информация"));
    run.step(total, total);
    return book;
}

} // namespace workbooks
