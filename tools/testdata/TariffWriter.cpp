// The dated tariff books of Books: standards of care, bed-day costs,
// diagnosis-related groups and high-tech methods.
#include "testdata/BookSink.h"
#include "testdata/Books.h"

#include <cmath>

namespace testdata {

using namespace catalog;

// Each book goes to the sink as a table name, its columns and a callback that fills the rows. Some
// callbacks capture local lists by reference, so they must run before this method returns. Amounts
// stay in whole kopecks until the writer converts them. A column that is declared but not set in a
// row is written as null, which is how rows without an end date stay open.
void Books::writeTariffs(BookSink& sink) const {
    QStringList mesColumns = {"ID", "KOD", "NOZOLOG", "KURACIA", "SROK", "DATEFROM", "DATETO"};
    struct CostColumn {
        QString name;
        double factor;
    };
    std::vector<CostColumn> mesCosts;
    for (const auto& [level, levelFactor] :
         std::vector<std::pair<QString, double>>{{"TOWN", 1.0}, {"RAYON", 0.92}, {"OBL", 1.2}}) {
        for (const QString& budget : {QString(), QStringLiteral("B")}) {
            for (const QString& intensive : {QString(), QStringLiteral("I")}) {
                for (const auto& [kind, kindFactor] : std::vector<std::pair<QString, double>>{
                         {"G", 1.0}, {"S", 0.97}, {"H", 1.03}}) {
                    double factor = levelFactor * kindFactor;
                    factor *= intensive.isEmpty() ? 1.0 : 1.3;
                    factor *= budget.isEmpty() ? 1.0 : 0.8;
                    mesCosts.push_back(
                        {QStringLiteral("COST") + level + kind + intensive + budget, factor});
                }
            }
        }
    }
    // The same list supplies the declared columns here and the values below, so the two cannot
    // drift apart.
    for (const CostColumn& column : mesCosts) {
        mesColumns << column.name;
    }
    sink.table("MES", mesColumns, [&](TableWriter& w) {
        for (const Standard& standard : standards_) {
            w.set("ID", standard.id);
            w.set("KOD", standard.code);
            w.set("NOZOLOG", standard.diagnosis);
            w.set("KURACIA", standard.curation);
            w.set("SROK", standard.term);
            w.set("DATEFROM", standard.from);
            // An invalid date is turned into null by the writer, so a standard without an end date
            // gives an open row.
            w.set("DATETO", standard.to);
            for (const CostColumn& column : mesCosts) {
                // Rounded to the nearest kopeck rather than cut off: 100001 kopecks at 0.92 are
                // 92000.92 and become 92001.
                w.set(column.name.toStdString(),
                      Kopecks{std::llround(double(standard.costKopecks) * column.factor)});
            }
            w.stage();
        }
    });
    sink.table("MES_IT", {"ID", "KOD", "KURACIA", "SROK", "DATEFROM", "DATETO"},
               [this](TableWriter& w) {
                   // Five fixed rows with codes 90001 to 90005, whose SROK runs from 1 to 5 along
                   // with the code.
                   for (int i = 1; i <= 5; ++i) {
                       w.set("ID", i);
                       w.set("KOD", 90000 + i);
                       w.set("KURACIA", 3);
                       w.set("SROK", i);
                       w.set("DATEFROM", QDate(year_ - 1, 1, 1));
                       w.stage();
                   }
               });
    sink.table("MES2NOZ", {"ID", "CODE", "MES", "SROK", "KURACIA"}, [this](TableWriter& w) {
        int id = 0;
        for (const Standard& standard : standards_) {
            if (standard.to.isValid()) {
                continue; // the book holds the standards valid at its recalculation
            }
            // Counted after the skip, so the identifiers run without gaps and differ from those of
            // the standards in MES.
            w.set("ID", ++id);
            w.set("CODE", standard.diagnosis);
            w.set("MES", standard.code);
            w.set("SROK", standard.term);
            w.set("KURACIA", standard.curation);
            w.stage();
        }
    });

    // The federal standards with their disease groups (1 to 43) for the
    // modernisation summaries: the federal list keeps a code from its first
    // day on, whatever the region's price rows of it do.
    sink.table("FMES", {"ID", "KOD", "MGROUP", "FFOMS_COST", "ZIZAD_COST", "DATEFROM", "DATETO"},
               [this](TableWriter& w) {
                   int id = 0;
                   QString previous;
                   for (const Standard& standard : standards_) {
                       // Compares only with the row before, so standards_ must keep the rows of
                       // one code next to each other; a code that came back later would be written
                       // twice. The first row of a code supplies the amounts.
                       if (standard.code == previous) {
                           continue;
                       }
                       previous = standard.code;
                       w.set("ID", ++id);
                       w.set("KOD", standard.code);
                       // The remainder runs from 0 to 42, so the sum stays within 1 to 43:
                       // identifier 43 gives 1 and identifier 85 gives 43.
                       w.set("MGROUP", 1 + standard.id % 43);
                       // Whole-number division drops the fraction of a kopeck: a cost of 123456
                       // gives 12345 here and 6172 in the next column.
                       w.set("FFOMS_COST", Kopecks{standard.costKopecks / 10});
                       w.set("ZIZAD_COST", Kopecks{standard.costKopecks / 20});
                       w.set("DATEFROM", QDate(year_ - 1, 1, 1));
                       w.stage();
                   }
               });

    QStringList koikiColumns = {"ID",       "TIP_KOIKI", "VOZR",  "INOGOR",
                                "TIP_STAC", "DATEFROM",  "DATETO"};
    // Keeps the properties a rate depends on beside the column name, so the row loop can build its
    // key without taking the name apart.
    struct KoikiColumn {
        QString name;
        QChar level;
        QChar variant;
        bool intensive;
        bool budget;
    };
    std::vector<KoikiColumn> koikiCosts;
    // Again 36 columns: three prefixes, two budget states, two intensive states and three
    // variants. A blank variant adds no letter to the name but still goes into the rate key as a
    // blank. KL_YRGI_B, for example, stands for level К, variant G, intensive and budget.
    for (const auto& [prefix, level] : std::vector<std::pair<QString, QChar>>{
             {"KL_", QChar(u'К')}, {"GOR_", QChar(u'Г')}, {"RA_", QChar(u'Р')}}) {
        for (bool budget : {false, true}) {
            for (bool intensive : {false, true}) {
                for (const QChar variant : {QChar(u' '), QChar(u'G'), QChar(u'H')}) {
                    QString name = prefix + QStringLiteral("YR");
                    if (variant != QChar(u' ')) {
                        name += variant;
                    }
                    if (intensive) {
                        name += QChar(u'I');
                    }
                    if (budget) {
                        name += QStringLiteral("_B");
                    }
                    koikiCosts.push_back({name, level, variant, intensive, budget});
                }
            }
        }
    }
    for (const KoikiColumn& column : koikiCosts) {
        koikiColumns << column.name;
    }
    sink.table("KOIKI", koikiColumns, [&](TableWriter& w) {
        int id = 0;
        // Writes one row for every combination: 22 payments, two ages, two INOGOR values, four
        // care kinds and two periods make 704 rows, each with 36 rates.
        for (int payment = 1; payment <= 22; ++payment) {
            for (bool child : {false, true}) {
                for (bool outside : {false, true}) {
                    for (int careKind = 1; careKind <= 4; ++careKind) {
                        for (bool secondHalf : {false, true}) {
                            w.set("ID", ++id);
                            w.set("TIP_KOIKI", payment);
                            w.set("VOZR", child ? QStringLiteral("Д") : QStringLiteral("В"));
                            w.set("INOGOR", outside ? QStringLiteral("1") : QStringLiteral("0"));
                            w.set("TIP_STAC", careKind);
                            // The two periods adjoin without a gap or an overlap: the first runs
                            // from 1 January to the day before the indexation, the second starts
                            // on that day and stays open. The indexation has to fall later than 1
                            // January, or the first period would end before it begins.
                            w.set("DATEFROM", secondHalf ? indexation() : QDate(year_, 1, 1));
                            w.set("DATETO", secondHalf ? QDate() : indexation().addDays(-1));
                            for (const KoikiColumn& column : koikiCosts) {
                                // The key is filled by position and several neighbours are plain
                                // booleans, so two swapped values would still compile and merely
                                // select another rate. Keep the order in step with the declaration
                                // of RateKey.
                                const RateKey key{payment,          column.level,  child,
                                                  outside,          careKind,      column.variant,
                                                  column.intensive, column.budget, secondHalf};
                                w.set(column.name.toStdString(), Kopecks{bedDayKopecks(key)});
                            }
                            w.stage();
                        }
                    }
                }
            }
        }
    });
    sink.table(
        "KOIKI14",
        {"ID", "TIP_KOIKI", "VOZR", "TS", "R_UR", "S_UR", "G_UR", "K_UR", "R_UR_G", "S_UR_G",
         "G_UR_G", "K_UR_G", "DATEFROM", "DATETO"},
        [this](TableWriter& w) {
            int id = 0;
            // Has neither the INOGOR split nor the two periods of KOIKI, so 22 payments, two ages
            // and four care kinds make 176 rows.
            for (int payment = 1; payment <= 22; ++payment) {
                for (bool child : {false, true}) {
                    for (int careKind = 1; careKind <= 4; ++careKind) {
                        w.set("ID", ++id);
                        w.set("TIP_KOIKI", payment);
                        w.set("VOZR", child ? QStringLiteral("Д") : QStringLiteral("В"));
                        w.set("TS", careKind);
                        for (const auto& [column, level] :
                             std::vector<std::pair<std::string, QChar>>{{"R_UR", QChar(u'Р')},
                                                                        {"S_UR", QChar(u'С')},
                                                                        {"G_UR", QChar(u'Г')},
                                                                        {"K_UR", QChar(u'К')}}) {
                            // Fixed to variant G with every flag but the child's off, and to the
                            // first period. R_UR therefore uses the same key as RA_YRG in the
                            // KOIKI row of the same payment, age and care kind with INOGOR 0 and
                            // the earlier dates.
                            const RateKey key{payment,     level, child, false, careKind,
                                              QChar(u'G'), false, false, false};
                            const qint64 rate = bedDayKopecks(key);
                            w.set(column, Kopecks{rate});
                            // Five per cent above the base rate. Multiplying before dividing keeps
                            // the precision: 12345 gives 12962, whereas dividing first would give
                            // 12915.
                            w.set(column + "_G", Kopecks{rate * 105 / 100});
                        }
                        w.set("DATEFROM", QDate(year_, 1, 1));
                        w.stage();
                    }
                }
            }
        });
    sink.table("KSG", {"ID", "CODE", "NAME", "OPERAT"}, [this](TableWriter& w) {
        for (const CaseGroup& group : caseGroups_) {
            w.set("ID", group.id);
            // All diagnoses of a group share one text field, separated by commas without blanks.
            w.set("CODE", group.diagnoses.join(QStringLiteral(",")));
            w.set("NAME", group.name);
            w.set("OPERAT", group.surgical ? 1 : 0);
            w.stage();
        }
    });
    // The group costs of the older layouts: last year's closed row and the
    // year's open one.
    sink.table("KSG_COST", {"ID", "KSG_ID", "COST", "DATEFROM", "DATETO"}, [this](TableWriter& w) {
        int id = 0;
        for (const CaseGroup& group : caseGroups_) {
            w.set("ID", ++id);
            w.set("KSG_ID", group.id);
            // Last year's cost is 96 per cent of the current one: 1000000 kopecks now were 960000
            // then.
            w.set("COST", Kopecks{group.costKopecks * 96 / 100});
            w.set("DATEFROM", QDate(year_ - 1, 1, 1));
            w.set("DATETO", QDate(year_ - 1, 12, 31));
            w.stage();
            // The row starts empty again after stage(), so last year's DATETO does not carry over
            // and this row stays open.
            w.set("ID", ++id);
            w.set("KSG_ID", group.id);
            w.set("COST", Kopecks{group.costKopecks});
            w.set("DATEFROM", QDate(year_, 1, 1));
            w.stage();
        }
    });
    writeExtraStandardPayments(sink);
    sink.table("KSG2016", {"ID", "KSG_ID", "NAME", "TS", "OPLAT", "DBEG", "DEND"},
               [this](TableWriter& w) {
                   int id = 0;
                   for (const CaseGroup& group : caseGroups_) {
                       // Two rows per group, one for each TS. KSG16_COST below runs through the
                       // same loops, so a given ID means the same group and TS in both tables.
                       for (int ts : {1, 5}) {
                           w.set("ID", ++id);
                           w.set("KSG_ID", group.id);
                           w.set("NAME", group.name);
                           w.set("TS", ts);
                           w.set("OPLAT", 1);
                           w.set("DBEG", QDate(year_, 1, 1));
                           w.stage();
                       }
                   }
               });
    sink.table(
        "KSG16_COST", {"ID", "KSG", "TS", "R_UR", "S_UR", "G_UR", "K_UR", "F_UR", "DBEG", "DEND"},
        [this](TableWriter& w) {
            int id = 0;
            for (const CaseGroup& group : caseGroups_) {
                for (int ts : {1, 5}) {
                    // TS 5 costs two fifths of TS 1: 1000000 kopecks become 400000. The level
                    // columns below are all shares of this amount.
                    const qint64 cost = ts == 1 ? group.costKopecks : group.costKopecks * 2 / 5;
                    w.set("ID", ++id);
                    w.set("KSG", group.id);
                    w.set("TS", ts);
                    // Each level is worked out from the base and cut to a whole kopeck by itself,
                    // so errors do not add up. With a base of 1000000 the five columns hold
                    // 920000, 850000, 1000000, 1200000 and 1350000.
                    w.set("R_UR", Kopecks{cost * 92 / 100});
                    w.set("S_UR", Kopecks{cost * 85 / 100});
                    w.set("G_UR", Kopecks{cost});
                    w.set("K_UR", Kopecks{cost * 120 / 100});
                    w.set("F_UR", Kopecks{cost * 135 / 100});
                    w.set("DBEG", QDate(year_, 1, 1));
                    w.stage();
                }
            }
        });
    sink.table("VMP", {"ID", "MET_KOD", "GRP", "NAME", "COST", "DATEFROM", "DATETO"},
               [this](TableWriter& w) {
                   // One open row per method, valid from the start of the year; DATETO is never
                   // set.
                   for (const HighTechMethod& method : highTech_) {
                       w.set("ID", method.id);
                       w.set("MET_KOD", method.code);
                       w.set("GRP", method.group);
                       w.set("NAME", method.name);
                       w.set("COST", Kopecks{method.costKopecks});
                       w.set("DATEFROM", QDate(year_, 1, 1));
                       w.stage();
                   }
               });
}

// The extra payments some standards of care carry: a few lists, each named
// by every fourth standard code, for all institutions or for a few.
void Books::writeExtraStandardPayments(BookSink& sink) const {
    // The institutions are kept as one text and copied into LPU as they stand, either the asterisk
    // or codes separated by a comma and a blank.
    struct ExtraList {
        int id;
        const char* name;
        qint64 costKopecks;
        const char* institutions; // "*" for all
    };
    // Static storage lets the callbacks below use the array without capturing it.
    static const ExtraList lists[] = {
        {1, "Доплата за применение эндоскопической техники", 150000, "*"},
        {2, "Доплата за лечение в палате интенсивной терапии", 220000, "*"},
        {3, "Доплата за пребывание законного представителя", 80000, "1, 25, 34, 69"},
    };
    sink.table("DCMES_LIST", {"DC_ID", "NAME", "COST"}, [](TableWriter& w) {
        for (const ExtraList& list : lists) {
            w.set("DC_ID", list.id);
            w.set("NAME", QString::fromUtf8(list.name));
            w.set("COST", Kopecks{list.costKopecks});
            w.stage();
        }
    });
    sink.table("DOPCOST_MES",
               {"ID", "KOD_MESS", "DC_ID", "LPU", "DIAG", "OPER_COD", "STAN_KSG", "DATEFROM"},
               [this](TableWriter& w) {
                   int id = 0;
                   QString previous;
                   int distinct = 0;
                   for (const Standard& standard : standards_) {
                       // Relies on equal codes being neighbours, as the FMES book does, so that
                       // each code is counted once however many dated rows it has.
                       if (standard.code == previous) {
                           continue;
                       }
                       previous = standard.code;
                       // Lets the first, fifth, ninth and every further fourth code through. The
                       // counter goes up for skipped codes too, which keeps the step even.
                       if (distinct++ % 4 != 0) {
                           continue;
                       }
                       // The counter has already moved on, so it reads 1, 5, 9 and 13 here;
                       // divided by 4 that is 0, 1, 2 and 3, which picks the lists in turn and
                       // then starts over. The 3 is the length of the array and must change with
                       // it.
                       const ExtraList& list = lists[(distinct / 4) % 3];
                       w.set("ID", ++id);
                       w.set("KOD_MESS", standard.code);
                       w.set("DC_ID", list.id);
                       w.set("LPU", QString::fromUtf8(list.institutions));
                       // Not limited to a diagnosis. OPER_COD and STAN_KSG are declared but not
                       // set, so they are written as null.
                       w.set("DIAG", QStringLiteral("*"));
                       w.set("DATEFROM", QDate(year_ - 1, 1, 1));
                       w.stage();
                   }
               });
}

} // namespace testdata
