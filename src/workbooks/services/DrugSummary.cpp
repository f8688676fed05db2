#include "workbooks/services/DrugSummary.h"
#include "core/data/CodeSets.h"

#include "core/data/LpuSql.h"
#include "core/data/RegionalInsurers.h"
#include "platform/fb/Query.h"
#include "platform/sheet/Workbook.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <numeric>
#include <unordered_set>

namespace workbooks {

namespace {

// The records carry the keys of the books, not their names: six left joins
// per record and the same long names decoded again on every row cost more
// than the rest of the list together. The names are read once, by
// LekSvodBooks; an institution missing from its book is named by its code
// there, so its registers are listed like any other. The period on the
// registers drives the plan (registers, cases, sheets, drugs, each by its
// index).
#define LEK_FROM                                                                                   \
    " from stacion s join mtl m on m.id_ill = s.id_ill "                                           \
    "join reports r on r.repn = s.repn "                                                           \
    "join lekar k on k.mtl_id = m.id "

#define LEK_WHERE                                                                                  \
    " where " SQL_ACCEPTED_REGISTER(                                                               \
        "r.") " and r.oplat in (1, 6, 7) "                                                         \
              "and r.date_beg between :dbeg and :dend and r.oplat = m.oplat "                      \
              "%inog and r.tip_stac in (:TS1, :TS2, :TS3, :TS4) "

// The books of LekSvodBooks by their number in its first column.
enum Book { LpuBook, ProfileBook, TradeBook, FormBook, InnBook, MeasureBook, InsurerBook };

// The columns of LekSvodRecords by their place in the statement.
enum Column {
    CLpu,
    CTipStac,
    COplat,
    CIdIll,
    CNomMtl,
    CInStac,
    CStartD,
    CFinish,
    CNomIb,
    CInsurer,
    CFamily,
    CName,
    CFather,
    CDr,
    CProfile,
    CTrade,
    CForm,
    CInn,
    CDozVal,
    CDozUnit,
    CKolVal,
    CKolUnit,
    CDBeg,
    CDEnd
};

constexpr qint64 kNull = std::numeric_limits<qint64>::min();
constexpr qint64 kTicksPerDay = 864000000;

// One drug record of the list as numbers: texts by their place in a table
// of texts, dates in ticks, amounts by their bits. The first fields are the
// order of the list; all of them together tell distinct rows apart.
enum Field {
    FLpu,
    FKind,
    FInStacDay,
    FIdIll,
    FNomMtl,
    FDBegDay,
    FInStac,
    FDBeg,
    FStartD,
    FFinish,
    FNomIb,
    FInsurer,
    FFamily,
    FName,
    FFather,
    FDr,
    FProfile,
    FTrade,
    FForm,
    FInn,
    FDozVal,
    FDozUnit,
    FKolVal,
    FKolUnit,
    FDEnd,
    FieldCount
};
constexpr int kOrderFields = FDBegDay + 1;
using Record = std::array<qint64, FieldCount>;

struct RecordHash {
    size_t operator()(const Record& record) const {
        size_t seed = 0;
        for (qint64 value : record) {
            seed = seed * 1099511628211ULL ^ std::hash<qint64>()(value);
        }
        return seed;
    }
};

// Equal texts get one number, so that records compare as integers; 0 is
// the empty text (and null).
class Texts {
public:
    Texts() { add(QString()); }
    qint64 add(const QString& text) {
        const auto found = index_.constFind(text);
        if (found != index_.constEnd()) {
            return *found;
        }
        const auto id = static_cast<qint64>(texts_.size());
        texts_.push_back(text);
        index_.insert(text, id);
        return id;
    }
    const QString& text(qint64 id) const { return texts_[static_cast<size_t>(id)]; }
    size_t size() const { return texts_.size(); }

private:
    std::vector<QString> texts_;
    QHash<QString, qint64> index_;
};

// Days as the list is ordered by them (the engine's day of the timestamp).
qint64 dayOf(qint64 ticks) {
    return ticks == kNull ? kNull : ticks / kTicksPerDay;
}

// "dd.MM.yyyy" of a day, each day formatted once.
class DayTexts {
public:
    // A copy: a reference would not outlive the next day added.
    QString text(qint64 ticks) {
        if (ticks == kNull) {
            return {};
        }
        const qint64 day = ticks / kTicksPerDay;
        auto found = days_.find(day);
        if (found == days_.end()) {
            const QDateTime at = platform::fb::ResultTable::dateTimeOf(ticks);
            found = days_.insert(day, at.date().toString(QStringLiteral("dd.MM.yyyy")));
        }
        return *found;
    }

private:
    QHash<qint64, QString> days_;
};

constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();

// The texts of the list's cells repeat: each is made and looked up in the
// workbook's table of texts once, and the cells take its place there.
class CellTexts {
public:
    CellTexts(platform::sheet::Workbook& book, const Texts& texts)
        : book_(book), texts_(texts), ofText_(texts.size(), kUnknown) {}

    // kNoText for the empty text.
    std::uint32_t of(const QString& text) {
        return text.isEmpty() ? kNoText : book_.strings().add(text);
    }
    std::uint32_t text(qint64 id) {
        std::uint32_t& index = ofText_[static_cast<size_t>(id)];
        if (index == kUnknown) {
            index = of(texts_.text(id));
        }
        return index;
    }
    // "01.02.2025 - 05.02.2025"
    std::uint32_t span(qint64 from, qint64 to) {
        return remembered(spans_, {dayOf(from), dayOf(to)}, [&] {
            return dayTexts_.text(from) + QStringLiteral(" - ") + dayTexts_.text(to);
        });
    }
    // A dose or quantity as "2.5 мг": the number without trailing zeros.
    std::uint32_t amount(qint64 value, qint64 unit) {
        return remembered(amounts_, {value, unit}, [&] {
            const QString number =
                value == kNull ? QString() : QString::number(std::bit_cast<double>(value), 'g', 12);
            return (number + u' ' + texts_.text(unit)).trimmed();
        });
    }

private:
    static constexpr std::uint32_t kUnknown = kNoText - 1;
    using Memo = QHash<std::pair<qint64, qint64>, std::uint32_t>;

    template <typename Make>
    std::uint32_t remembered(Memo& memo, std::pair<qint64, qint64> key, Make make) {
        auto found = memo.constFind(key);
        if (found == memo.constEnd()) {
            found = memo.insert(key, of(make()));
        }
        return *found;
    }

    platform::sheet::Workbook& book_;
    const Texts& texts_;
    std::vector<std::uint32_t> ofText_;
    DayTexts dayTexts_;
    Memo spans_;
    Memo amounts_;
};

qint64 ticksOrNull(const platform::fb::ResultTable& rows, int r, int c) {
    return rows.isNull(r, c) ? kNull : rows.ticks(r, c);
}

QString kindText(qint64 tipStac, qint64 oplat) {
    const QString care = tipStac == 1 ? QStringLiteral("КС") : QStringLiteral("ДС");
    const QString pay = oplat == 1   ? QStringLiteral("ОМС")
                        : oplat == 6 ? QStringLiteral("ВМП")
                                     : QStringLiteral("Реабил.");
    return care + u',' + pay;
}

// The kinds of care and payment in the order of their labels, as the
// engine sorts the label.
const std::vector<QString>& kindOrder() {
    static const std::vector<QString> kinds = [] {
        std::vector<QString> all;
        for (qint64 tip : {1, 2}) {
            for (qint64 pay : {1, 6, 7}) {
                all.push_back(kindText(tip, pay));
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    }();
    return kinds;
}

qint64 kindRank(qint64 tipStac, qint64 oplat) {
    const std::vector<QString>& kinds = kindOrder();
    const QString text = kindText(tipStac, oplat);
    return std::find(kinds.begin(), kinds.end(), text) - kinds.begin();
}

void setParams(platform::fb::Query& query, const GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    query.setParam(QStringLiteral("dbeg"), QDate(run.workYear, o.fromMonth, 1));
    query.setParam(QStringLiteral("dend"), QDate(run.workYear, o.toMonth, 1));
    query.setMacro(QStringLiteral("inog"), OriginFilter(o, QStringLiteral("r.inogor")));
    for (int k = 0; k < 4; ++k) {
        query.setParam(QStringLiteral("TS%1").arg(k + 1), o.cbTS[k] ? k + 1 : 0);
    }
}

// The names of the books: the text of a key, and the names of each local
// insurer (a code may be listed more than once in the book of companies).
struct Books {
    std::array<QHash<qint64, qint64>, InsurerBook> names;
    QHash<qint64, std::vector<qint64>> insurers;
};

// The local insurers the summary names; other codes show as out-of-region.
QString namedInsurers() {
    return core::insurerCodeList({core::RegionalInsurer::First, core::RegionalInsurer::Second});
}

Books readBooks(GeneratorRun& run, Texts& texts) {
    platform::fb::Query query(run.db, QString::fromUtf8(LekSvodBooks));
    query.setMacro(QStringLiteral("INSURERS"), namedInsurers());
    const platform::fb::ResultTable rows = query.open();
    Books books;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const qint64 book = rows.integer(r, 0);
        const qint64 key = rows.integer(r, 1);
        const qint64 name = texts.add(rows.text(r, 2).trimmed());
        if (book == InsurerBook) {
            books.insurers[key].push_back(rows.isNull(r, 2) ? kNull : name);
        } else if (book >= 0 && book < InsurerBook) {
            books.names[static_cast<size_t>(book)].insert(key, name);
        }
    }
    return books;
}

// The records of the period, one per row of the statement and insurer name.
std::vector<Record> readRecords(GeneratorRun& run, Texts& texts, const Books& books) {
    platform::fb::Query query(run.db, QString::fromUtf8(LekSvodRecords));
    query.setMacro(QStringLiteral("INSURERS"), namedInsurers());
    setParams(query, run);
    const platform::fb::ResultTable rows = query.open();
    const qint64 outOfRegion = texts.add(QStringLiteral("Иногор."));
    auto name = [&rows, &books](int r, Column c, Book book) -> qint64 {
        return rows.isNull(r, c) ? 0 : books.names[book].value(rows.integer(r, c), 0);
    };
    // Neighbouring rows share the string of a repeated text (the patient of
    // several drugs): its number is then the one found for the row before.
    struct Last {
        const QChar* data = nullptr;
        qint64 id = 0;
    };
    std::array<Last, CDEnd + 1> last;
    auto text = [&rows, &texts, &last](int r, Column c) {
        const QString value = rows.text(r, c);
        Last& seen = last[c];
        if (value.isEmpty() || value.constData() != seen.data) {
            seen = {value.isEmpty() ? nullptr : value.constData(), texts.add(value.trimmed())};
        }
        return seen.id;
    };
    // Amounts compare as the engine compares them: 0 and -0 are one value.
    auto amount = [&rows](int r, Column c) {
        return rows.isNull(r, c) ? kNull : std::bit_cast<qint64>(rows.number(r, c) + 0.0);
    };
    QHash<std::pair<qint64, qint64>, qint64> kinds;
    auto kind = [&rows, &kinds](int r) {
        const std::pair<qint64, qint64> key{rows.integer(r, CTipStac), rows.integer(r, COplat)};
        auto found = kinds.constFind(key);
        if (found == kinds.constEnd()) {
            found = kinds.insert(key, kindRank(key.first, key.second));
        }
        return *found;
    };
    std::vector<Record> records;
    records.reserve(static_cast<size_t>(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        Record record;
        record[FLpu] = rows.integer(r, CLpu);
        record[FKind] = kind(r);
        record[FInStac] = ticksOrNull(rows, r, CInStac);
        record[FInStacDay] = dayOf(record[FInStac]);
        record[FIdIll] = rows.integer(r, CIdIll);
        record[FNomMtl] = rows.isNull(r, CNomMtl) ? kNull : rows.integer(r, CNomMtl);
        record[FDBeg] = ticksOrNull(rows, r, CDBeg);
        record[FDBegDay] = dayOf(record[FDBeg]);
        record[FStartD] = ticksOrNull(rows, r, CStartD);
        record[FFinish] = ticksOrNull(rows, r, CFinish);
        record[FNomIb] = text(r, CNomIb);
        record[FFamily] = text(r, CFamily);
        record[FName] = text(r, CName);
        record[FFather] = text(r, CFather);
        record[FDr] = ticksOrNull(rows, r, CDr);
        record[FProfile] = name(r, CProfile, ProfileBook);
        record[FTrade] = name(r, CTrade, TradeBook);
        record[FForm] = name(r, CForm, FormBook);
        record[FInn] = name(r, CInn, InnBook);
        record[FDozVal] = amount(r, CDozVal);
        record[FDozUnit] = name(r, CDozUnit, MeasureBook);
        record[FKolVal] = amount(r, CKolVal);
        record[FKolUnit] = name(r, CKolUnit, MeasureBook);
        record[FDEnd] = ticksOrNull(rows, r, CDEnd);
        if (rows.isNull(r, CInsurer)) {
            record[FInsurer] = outOfRegion;
            records.push_back(record);
            continue;
        }
        // A local insurer missing from the book shows its code.
        const qint64 code = rows.integer(r, CInsurer);
        const auto found = books.insurers.constFind(code);
        if (found == books.insurers.constEnd()) {
            record[FInsurer] = texts.add(QString::number(code));
            records.push_back(record);
            continue;
        }
        for (qint64 insurer : *found) {
            record[FInsurer] = insurer != kNull ? insurer : texts.add(QString::number(code));
            records.push_back(record);
        }
    }
    return records;
}

// An institution of the records that the book lacks gets the name that
// tells its code, so that its rows do not read as nameless.
void nameMissingInstitutions(Books& books, Texts& texts, const std::vector<Record>& records) {
    QHash<qint64, qint64>& lpus = books.names[LpuBook];
    for (const Record& record : records) {
        if (!lpus.contains(record[FLpu])) {
            lpus.insert(record[FLpu], texts.add(core::MissingLpuCaption(record[FLpu])));
        }
    }
}

// The records in the order of the list (institution, kind, admission, case,
// sheet, first day of the drug; nulls first, ties as read), each distinct
// record once.
std::vector<size_t> distinctOrder(const std::vector<Record>& records) {
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&records](size_t a, size_t b) {
        return std::lexicographical_compare(records[a].begin(), records[a].begin() + kOrderFields,
                                            records[b].begin(), records[b].begin() + kOrderFields);
    });
    auto hash = [&records](size_t r) { return RecordHash()(records[r]); };
    auto equal = [&records](size_t a, size_t b) { return records[a] == records[b]; };
    std::unordered_set<size_t, decltype(hash), decltype(equal)> seen(records.size(), hash, equal);
    std::vector<size_t> distinct;
    distinct.reserve(order.size());
    for (size_t r : order) {
        if (seen.insert(r).second) {
            distinct.push_back(r);
        }
    }
    return distinct;
}

// The cases per institution and kind: the same records, each case once.
void writeCaseCounts(platform::sheet::Worksheet& summary, const std::vector<Record>& records,
                     const Books& books, const Texts& texts) {
    std::vector<std::array<qint64, 3>> cases;
    cases.reserve(records.size());
    for (const Record& record : records) {
        cases.push_back({record[FLpu], record[FKind], record[FIdIll]});
    }
    std::sort(cases.begin(), cases.end());
    cases.erase(std::unique(cases.begin(), cases.end()), cases.end());
    int row = 2;
    for (size_t first = 0; first < cases.size();) {
        size_t last = first;
        while (last < cases.size() && cases[last][0] == cases[first][0] &&
               cases[last][1] == cases[first][1]) {
            ++last;
        }
        ++row;
        const qint64 lpu = cases[first][0];
        summary.cell(row, 1).setText(QString::number(lpu));
        summary.cell(row, 2).setText(texts.text(books.names[LpuBook].value(lpu, 0)));
        summary.cell(row, 3).setText(kindOrder()[static_cast<size_t>(cases[first][1])]);
        summary.cell(row, 4).setNumber(static_cast<double>(last - first));
        first = last;
    }
}

// Every distinct record from row 3.
void writeDrugList(platform::sheet::Worksheet& detail, const std::vector<Record>& records,
                   const Books& books, const Texts& texts, const GeneratorRun& run) {
    CellTexts cells(detail.workbook(), texts);
    std::vector<std::uint32_t> kinds;
    for (const QString& kind : kindOrder()) {
        kinds.push_back(cells.of(kind));
    }
    qint64 lpu = kNull;
    std::uint32_t lpuCode = kNoText;
    std::uint32_t lpuText = kNoText;
    int row = 2;
    for (size_t r : distinctOrder(records)) {
        const Record& d = records[r];
        ++row;
        if (d[FLpu] != lpu) {
            lpu = d[FLpu];
            lpuCode = cells.of(QString::number(lpu));
            lpuText = cells.text(books.names[LpuBook].value(lpu, 0));
        }
        detail.setSharedText(row, 1, lpuCode);
        const std::uint32_t shown[] = {lpuText,
                                       cells.text(d[FProfile]),
                                       cells.text(d[FNomIb]),
                                       cells.span(d[FStartD], d[FFinish]),
                                       kinds[static_cast<size_t>(d[FKind])],
                                       cells.text(d[FInsurer]),
                                       cells.text(d[FFamily]),
                                       cells.text(d[FName]),
                                       cells.text(d[FFather]),
                                       kNoText, // the birth date, written as a date below
                                       cells.text(d[FInn]),
                                       cells.text(d[FTrade]),
                                       cells.text(d[FForm]),
                                       cells.span(d[FDBeg], d[FDEnd]),
                                       cells.amount(d[FDozVal], d[FDozUnit]),
                                       cells.amount(d[FKolVal], d[FKolUnit])};
        for (int c = 0; c < 16; ++c) {
            if (shown[c] == kNoText) {
                detail.cell(row, 2 + c).setText(QString());
            } else {
                detail.setSharedText(row, 2 + c, shown[c]);
            }
        }
        if (d[FDr] != kNull) {
            detail.cell(row, 11).setDate(platform::fb::ResultTable::dateTimeOf(d[FDr]).date());
        }
        if (row % 500 == 0) {
            run.yield();
        }
    }
}

} // namespace

const char* const LekSvodBooks =
    "select 0 as book, id as code, name from lpu "
    "union all select 1, tip_prof, name from profil "
    "union all select 2, id, name_rus from spr_lekar_trn "
    "union all select 3, id, "
    "(case when char_length(trim(name_full)) <= 50 then name_full else name_short end) "
    "from spr_lekar_form "
    "union all select 4, id, name_rus from spr_lekar_mnn "
    "union all select 5, id, name from spr_lekar_measure "
    "union all select 6, cast(comp_code as integer), comp_name from company "
    "where comp_code in (%INSURERS) and terr_code = " SQL_HOME_TERRITORY;

const char* const LekSvodRecords =
    "select r.lpu, r.tip_stac, r.oplat, s.id_ill, m.nom_mtl, s.in_stac, m.startd, m.finish, "
    "s.nomib, (case when s.polis in (%INSURERS) then cast(s.polis as integer) end), "
    "s.family, s.name, s.father, s.dr, m.pr_oms, k.tnn, k.forma, k.mnn, "
    "k.doz_val, k.doz_ed, k.kol_val, k.kol_ed, k.dbeg, k.dend" LEK_FROM LEK_WHERE;

QString DrugSummaryTitle(const AnalysisOptions& o, int workYear) {
    QString origin;
    if (o.cbMest) {
        origin += QStringLiteral("Мест.+");
    }
    if (o.cbInog) {
        origin += QStringLiteral("Иног.");
    }
    if (origin.endsWith(u'+')) {
        origin.chop(1);
    }
    static const char* const kinds[] = {"КС", "Дн.ПриПол.", "Дн.НаДому", "Дн.ПриСтац."};
    QStringList care;
    for (int k = 0; k < 4; ++k) {
        if (o.cbTS[k]) {
            care << QString::fromUtf8(kinds[k]);
        }
    }
    return QStringLiteral("Период: ") + o.fromText + QStringLiteral(" - ") + o.toText + u' ' +
           QString::number(workYear) + QStringLiteral(" (") + origin + QStringLiteral("); ") +
           QStringLiteral("Типы стац: ") + care.join(QStringLiteral(", "));
}

std::unique_ptr<platform::sheet::Workbook> MakeLekSvod(GeneratorRun& run) {
    const AnalysisOptions& o = run.options;
    if (o.fromMonth < 1 || o.toMonth < 1 || o.fromMonth > 12 || o.toMonth > 12 ||
        o.toMonth < o.fromMonth) {
        run.talk.tell(QString::fromUtf8(kPeriodMessage), QStringLiteral("Внимание"));
        return nullptr;
    }
    const QString title = DrugSummaryTitle(o, run.workYear);
    auto book = OpenAnalysisTemplate(run, QStringLiteral("\\tLekSvod_.xlt"));

    Texts texts;
    Books books = readBooks(run, texts);
    run.yield();
    std::vector<Record> records = readRecords(run, texts, books);
    nameMissingInstitutions(books, texts, records);
    run.yield();
    platform::sheet::Worksheet& summary = book->sheet(1);
    summary.range(QStringLiteral("A1")).setText(title);
    writeCaseCounts(summary, records, books, texts);
    platform::sheet::Worksheet& detail = book->sheet(2);
    detail.range(QStringLiteral("A1")).setText(title);
    writeDrugList(detail, records, books, texts, run);
    book->activate(summary);
    return book;
}

} // namespace workbooks
