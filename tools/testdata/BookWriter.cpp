// Writing the reference books of Books into the year and acts databases.
#include "testdata/BookSink.h"
#include "testdata/Books.h"

#include "testdata/NameCatalog.h"
#include "testdata/Random.h"

#include "platform/fb/Query.h"

#include <cmath>
#include <functional>
#include <set>

namespace testdata {

using namespace catalog;
using platform::fb::Database;
using platform::fb::Transaction;

namespace {

// Builds the text digit by digit, which allows lengths that no integer type would hold. The first
// digit starts at 1, so the text never has a leading zero; the rest run from 0. It takes one draw
// per digit, so count also decides how far the generator moves on.
QString digits(Random& random, int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QChar(u'0' + random.between(i == 0 ? 1 : 0, 9));
    }
    return text;
}

// An institution's state registration number: the sign, the year, the
// region, a number of its own (the institution's id keeps it unique, so a
// licence file names exactly one institution) and the check digit.
QString registrationNumber(int id, const QString& noise) {
    // The body is 12 digits: five fixed, four for the id and the first three of the noise. With id
    // 25 and noise starting 123 it is 102450025123.
    const QString body = QStringLiteral("10245%1").arg(id, 4, 10, QChar(u'0')) + noise.left(3);
    // Twelve digits need a 64-bit integer. The remainder by 11 can be 10, which the second
    // remainder turns into 0, so exactly one digit is added: 102450025123 leaves 6, and the number
    // ends in 6.
    return body + QString::number(body.toLongLong() % 11 % 10);
}

QChar ageLetter(AgeClass age) {
    // Newborns share the children's letter, so PASS_LPU does not tell the two apart. The return
    // after the switch repeats the letter for any age and serves a value that matches no case.
    switch (age) {
    case AgeClass::Adult:
        return QChar(u'В');
    case AgeClass::Child:
    case AgeClass::Newborn:
        return QChar(u'Д');
    case AgeClass::Any:
        return QChar(u'О');
    }
    return QChar(u'О');
}

// RAYON ids: the districts first, then the two cities.
int rayonOf(const Institution& institution) {
    // The district index counts from 0 and the ids from 1, so index 0 is RAYON 1. A negative index
    // means the institution stands in a city.
    if (institution.info.district >= 0) {
        return institution.info.district + 1;
    }
    // The cities follow the last district, in the order writeLookups writes them. With 24
    // districts, say, group 3 gets 26, the second city, and any other group 25, the capital.
    const int cities = int(districts().size());
    return institution.info.group == 3 ? cities + 2 : cities + 1;
}

// Fills the small general lookups from fixed lists and the catalogue. No random draw is made here,
// so the contents depend on nothing but those lists and, for HOLIDAY, the year.
void writeLookups(BookSink& sink, int year) {
    // The running id has to give each place the number that rayonOf computes for it, since
    // LPU.RAYON stores that number. Moving a city before the districts, or swapping the two, would
    // send institutions to the wrong place.
    sink.table("RAYON", {"ID", "NAME"}, [](TableWriter& w) {
        int id = 0;
        for (const District& district : districts()) {
            w.set("ID", ++id);
            w.set("NAME", district.name);
            w.stage();
        }
        w.set("ID", ++id);
        w.set("NAME", capitalCity());
        w.stage();
        w.set("ID", ++id);
        w.set("NAME", secondCity());
        w.stage();
    });
    // Numbers the names by their position, from 1, under whatever key and name columns the table
    // uses. The id is not written anywhere beside the name, so a new entry belongs at the end: one
    // in the middle would renumber all that follow it.
    const auto idName = [&sink](const QString& table, const QStringList& names,
                                const char* key = "ID", const char* name = "NAME") {
        sink.table(table, {key, name}, [&](TableWriter& w) {
            for (int i = 0; i < names.size(); ++i) {
                w.set(key, i + 1);
                w.set(name, names[i]);
                w.stage();
            }
        });
    };
    // LPU rows refer to these by number: 3 for institutions of group 5, 1 for the others.
    idName("LINKLPU",
           {"Департамент здравоохранения области",
            "Министерство здравоохранения Российской Федерации", "Ведомственное подчинение"});
    // Here too the LPU rows hold the position: 1 outside group 5, and within it 3 for a
    // rehabilitation institution and 2 for the rest.
    idName("OWNERLPU",
           {"Областная собственность", "Федеральная собственность", "Частная собственность"});
    idName("KATEGOR",
           {"Инвалид войны", "Участник войны", "Ветеран боевых действий", "Инвалид I группы",
            "Инвалид II группы", "Инвалид III группы", "Ребенок-инвалид", "Прочие"},
           "MYKEY");
    idName("TRAVM",
           {"Производственная промышленная", "Производственная сельскохозяйственная",
            "Производственная транспортная", "Непроизводственная бытовая",
            "Непроизводственная уличная", "Непроизводственная транспортная", "Школьная",
            "Спортивная", "Прочие"},
           "MYKEY");
    idName("NAPRAVLEN",
           {"Поликлиникой", "Скорой медицинской помощью", "Переведен из другого стационара",
            "Самообращение", "Военкоматом"},
           "KOD");
    idName("ANEST", anaesthesiaKinds());
    idName("COMPOPER", operationComplications());
    sink.table("SOCIUM2", {"SOCIUM_CODE", "SOCIUM_NAME"}, [](TableWriter& w) {
        const QStringList names = {"Работающий",
                                   "Неработающий",
                                   "Пенсионер",
                                   "Учащийся",
                                   "Ребенок дошкольного возраста",
                                   "Инвалид",
                                   "Военнослужащий",
                                   "Безработный"};
        for (int i = 0; i < names.size(); ++i) {
            // This key is written as text, unlike the numeric ones of idName, so the position is
            // turned into a string first.
            w.set("SOCIUM_CODE", QString::number(i + 1));
            w.set("SOCIUM_NAME", names[i]);
            w.stage();
        }
    });
    sink.table("DOKUM", {"MYKEY", "NAME"}, [](TableWriter& w) {
        // These codes have gaps, so each is given with its name instead of being taken from the
        // position.
        const std::vector<std::pair<int, QString>> kinds = {
            {3, "Свидетельство о рождении"},
            {9, "Паспорт иностранного гражданина"},
            {13, "Временное удостоверение личности гражданина РФ"},
            {14, "Паспорт гражданина Российской Федерации"}};
        for (const auto& [key, name] : kinds) {
            w.set("MYKEY", key);
            w.set("NAME", name);
            w.stage();
        }
    });
    sink.table("PROTKAZ", {"KOD", "OSN", "KOMMENT"}, [](TableWriter& w) {
        // The same list fills SANCTIONS in the acts database, so a refusal basis can be matched
        // across the two databases. A change to the list reaches both.
        for (const RefusalBasis& basis : refusalBases()) {
            w.set("KOD", basis.kod);
            w.set("OSN", basis.code);
            w.set("KOMMENT", basis.comment);
            w.stage();
        }
    });
    sink.table("HOLIDAY", {"HOLIDAY", "HOLINAME"}, [year](TableWriter& w) {
        // Month and day only; the year is added below, so the same set of days is written for
        // whatever year is generated.
        const std::vector<std::tuple<int, int, QString>> days = {
            {1, 1, "Новогодние каникулы"},
            {1, 2, "Новогодние каникулы"},
            {1, 3, "Новогодние каникулы"},
            {1, 4, "Новогодние каникулы"},
            {1, 5, "Новогодние каникулы"},
            {1, 6, "Новогодние каникулы"},
            {1, 7, "Рождество Христово"},
            {1, 8, "Новогодние каникулы"},
            {2, 23, "День защитника Отечества"},
            {3, 8, "Международный женский день"},
            {5, 1, "Праздник Весны и Труда"},
            {5, 9, "День Победы"},
            {6, 12, "День России"},
            {11, 4, "День народного единства"}};
        for (const auto& [month, day, name] : days) {
            w.set("HOLIDAY", QDate(year, month, day));
            w.set("HOLINAME", name);
            w.stage();
        }
    });
    sink.table("DIAGNOZ", {"ID", "NAME", "MKB"}, [](TableWriter& w) {
        // The MKB text is a range, or a comma-separated list of codes and ranges. The last two
        // groups cut across earlier ones: I21 lies both in I00-I99 and in the acute coronary
        // group, so a reader must not expect one group per code.
        const std::vector<std::pair<QString, QString>> groups = {
            {"Инфекционные и паразитарные болезни", "A00-B99"},
            {"Новообразования", "C00-D48"},
            {"Болезни эндокринной системы", "E00-E90"},
            {"Болезни нервной системы", "G00-G99"},
            {"Болезни глаза и уха", "H00-H95"},
            {"Болезни системы кровообращения", "I00-I99"},
            {"Болезни органов дыхания", "J00-J99"},
            {"Болезни органов пищеварения", "K00-K93"},
            {"Болезни мочеполовой системы", "N00-N99"},
            {"Беременность, роды и послеродовой период", "O00-O99"},
            {"Отдельные состояния перинатального периода", "P00-P96"},
            {"Травмы и отравления", "S00-T98"},
            {"Острый коронарный синдром", "I20.0,I21,I22,I24"},
            {"Острое нарушение мозгового кровообращения", "I60-I64,G45"}};
        for (int i = 0; i < int(groups.size()); ++i) {
            w.set("ID", i + 1);
            w.set("NAME", groups[i].first);
            w.set("MKB", groups[i].second);
            w.stage();
        }
    });
}

// Fills the books of profiles, diagnoses, specialities, services and drugs from the catalogue.
// Several tables walk the same catalogue list and number it alike, which is what makes their ids
// agree; a filter or another order in one of them would break the match. The year only sets the
// dates from which services and prices hold.
void writeMedicalBooks(BookSink& sink, int year) {
    sink.table("PROFIL", {"TIP_PROF", "NAME", "PROF_MES"}, [](TableWriter& w) {
        for (const Profile& profile : profiles()) {
            // Only the profiles that pay for themselves are listed. A skipped one still appears in
            // LST_KOIKI and PROF_MES, which lead from its bed type to the paying profile.
            if (profile.bedType != profile.payment) {
                continue; // a bed type of its own paid by another profile
            }
            w.set("TIP_PROF", profile.payment);
            w.set("NAME", profile.name);
            w.set("PROF_MES", profile.payment);
            w.stage();
        }
    });
    // One row per catalogue profile, with no filter: OMS carries the paying profile, so several
    // bed types may lead to the same one.
    sink.table("LST_KOIKI", {"TIP", "PROFIL", "OMS"}, [](TableWriter& w) {
        for (const Profile& profile : profiles()) {
            w.set("TIP", profile.bedType);
            w.set("PROFIL", profile.name + QStringLiteral(" койки"));
            w.set("OMS", profile.payment);
            w.stage();
        }
    });
    sink.table("PROF_MES", {"TIP", "PROF_MES"}, [](TableWriter& w) {
        for (const Profile& profile : profiles()) {
            w.set("TIP", profile.bedType);
            w.set("PROF_MES", profile.payment);
            w.stage();
        }
    });
    sink.table(
        "NOZOLOG",
        {"ID", "CODE", "NAIM", "OMS", "OMS_VZ", "OMS_D", "M", "F", "BUD", "D_0", "B_VZ", "B_D"},
        [](TableWriter& w) {
            const QString yes = QStringLiteral("+");
            const QString no = QStringLiteral("-");
            int id = 0;
            for (const Diagnosis& diagnosis : diagnoses()) {
                const QChar chapter = diagnosis.code.at(0);
                // Sex is judged from the code alone. The prefix N7 covers N70 to N79, and N8 and
                // N9 work likewise; C53 also takes its subcodes, as startsWith compares only the
                // beginning.
                const bool women = chapter == u'O' || diagnosis.code.startsWith("N7") ||
                                   diagnosis.code.startsWith("N8") ||
                                   diagnosis.code.startsWith("N9") ||
                                   diagnosis.code.startsWith("C53");
                // These two compare the whole code, so a subcode such as N40.1 would not count as
                // men's.
                const bool men = diagnosis.code == "N40" || diagnosis.code == "C61";
                const bool newborn = chapter == u'P';
                w.set("ID", ++id);
                w.set("CODE", diagnosis.code);
                w.set("NAIM", diagnosis.name);
                w.set("OMS", yes);
                // Traced for two codes: O80 gets "-" in OMS_D and M but "+" in OMS_VZ and F; P07
                // gets "-" in OMS_VZ and "+" in OMS_D, D_0, M and F.
                w.set("OMS_VZ", newborn ? no : yes);
                w.set("OMS_D", chapter == u'O' ? no : yes);
                w.set("M", women ? no : yes);
                w.set("F", men ? no : yes);
                // The conditional binds looser than ||, so chapters A and B both give yes.
                w.set("BUD", chapter == u'A' || chapter == u'B' ? yes : no);
                w.set("D_0", newborn ? yes : no);
                w.set("B_VZ", no);
                w.set("B_D", no);
                w.stage();
            }
        });
    sink.table("SPEZ", {"KOD_ST", "NAME_ST", "KOD2"}, [](TableWriter& w) {
        for (const Speciality& speciality : specialities()) {
            w.set("KOD_ST", speciality.code);
            w.set("NAME_ST", speciality.name);
            // The federal number goes in as text here and as a number in the IDMSP column of V004.
            w.set("KOD2", QString::number(speciality.federal));
            w.stage();
        }
    });
    sink.table("V004", {"IDMSP", "MSPNAME"}, [](TableWriter& w) {
        std::set<int> seen;
        for (const Speciality& speciality : specialities()) {
            // Several specialities can share a federal number. insert reports false for one
            // already seen, so each number gets one row, named after the first speciality in the
            // list that bears it.
            if (seen.insert(speciality.federal).second) {
                w.set("IDMSP", speciality.federal);
                w.set("MSPNAME", speciality.name);
                w.stage();
            }
        }
    });
    // A start two years back puts each date of the generated year, and of the one before it, after
    // the start of both service lists below.
    const QDate servicesFrom(year - 2, 1, 1);
    sink.table("USLUG", {"ID", "USLUG", "NAME", "COST", "STAGE", "DATE_BEG", "DATE_END"},
               [&](TableWriter& w) {
                   int id = 0;
                   for (const Service& service : services()) {
                       w.set("ID", ++id);
                       w.set("USLUG", service.code);
                       w.set("NAME", service.name);
                       w.set("COST", Kopecks{service.costKopecks});
                       w.set("STAGE", 1);
                       w.set("DATE_BEG", servicesFrom);
                       w.stage();
                   }
               });
    sink.table("LST_USL", {"ID", "KOD", "NAME", "COST", "STAGE", "DATE_BEG", "DATE_END"},
               [&](TableWriter& w) {
                   int id = 0;
                   for (const QString& code : sheetServices()) {
                       // Each sheet code must name a catalogue service, because the pointer
                       // findService returns is read straight away. A code added to
                       // sheetServices() needs its service as well.
                       const Service* service = findService(code);
                       // One service is split into EcoStages stages and gets a row per stage with
                       // the same code, name and price; the others have the single stage 1. The ID
                       // counts rows, not codes.
                       const int stages = code == EcoService ? EcoStages : 1;
                       for (int stage = 1; stage <= stages; ++stage) {
                           w.set("ID", ++id);
                           w.set("KOD", code);
                           w.set("NAME", service->name);
                           w.set("COST", Kopecks{service->costKopecks});
                           w.set("STAGE", stage);
                           w.set("DATE_BEG", servicesFrom);
                           w.stage();
                       }
                   }
               });
    sink.table("LST_OPER", {"ID", "NAME"}, [](TableWriter& w) {
        // Walks services() unfiltered, as USLUG does, so a service has the same ID in both tables.
        int id = 0;
        for (const Service& service : services()) {
            w.set("ID", ++id);
            w.set("NAME", service.name);
            w.stage();
        }
    });
    sink.table("USL_COST", {"ID", "USLUG", "TS", "COST", "DBEG", "DEND"}, [&](TableWriter& w) {
        int id = 0;
        for (const Service& service : services()) {
            // Of the catalogue's services only the dialysis ones are priced here, each entered
            // twice, for care kinds 1 and 5, at the catalogue's cost.
            if (!service.dialysis) {
                continue;
            }
            for (int ts : {1, 5}) {
                w.set("ID", ++id);
                w.set("USLUG", service.code);
                w.set("TS", ts);
                w.set("COST", Kopecks{service.costKopecks});
                w.set("DBEG", QDate(year, 1, 1));
                w.stage();
            }
        }
        // The daily price of a parent's stay beside a child, round the clock
        // and in any day care (5), which the parents' extra payment (ЭКОН 14)
        // multiplies by the bed-days. No sheet or operation bears the code,
        // so nothing else takes it for a priced service.
        for (const auto& [ts, kopecks] :
             {std::pair{1, qint64{45000}}, std::pair{5, qint64{30000}}}) {
            // The ids run on from the dialysis rows. The prices are in kopecks: 45000 is 450
            // roubles a day round the clock, and 30000 is 300 in day care.
            w.set("ID", ++id);
            w.set("USLUG", QStringLiteral("PARENT"));
            w.set("TS", ts);
            w.set("COST", Kopecks{kopecks});
            w.set("DBEG", QDate(year, 1, 1));
            w.stage();
        }
    });
    sink.table("SPR_LEKAR_MNN", {"ID", "NAME_RUS"}, [](TableWriter& w) {
        int id = 0;
        for (const Drug& drug : drugs()) {
            w.set("ID", ++id);
            w.set("NAME_RUS", drug.inn);
            w.stage();
        }
    });
    sink.table("SPR_LEKAR_TRN", {"ID", "NAME_RUS", "NAME_LATIN", "INN_ID"}, [](TableWriter& w) {
        int id = 0;
        for (const Drug& drug : drugs()) {
            // This id serves as INN_ID too: SPR_LEKAR_MNN walks the same drugs() in the same
            // order, so its row with this number holds the substance of this trade name. Two drugs
            // with one substance would each have their own row there.
            ++id;
            w.set("ID", id);
            w.set("NAME_RUS", drug.trade);
            w.set("NAME_LATIN", drug.latin);
            w.set("INN_ID", id);
            w.stage();
        }
    });
    sink.table("SPR_LEKAR_FORM", {"ID", "NAME_FULL", "NAME_SHORT"}, [](TableWriter& w) {
        int id = 0;
        for (const DrugForm& form : drugForms()) {
            w.set("ID", ++id);
            w.set("NAME_FULL", form.full);
            w.set("NAME_SHORT", form.shortName);
            w.stage();
        }
    });
    sink.table("SPR_LEKAR_MEASURE", {"ID", "NAME"}, [](TableWriter& w) {
        int id = 0;
        for (const QString& measure : measures()) {
            w.set("ID", ++id);
            w.set("NAME", measure);
            w.stage();
        }
    });
}

// Fills the territories and insurers, then edits the requisites held in ZIZAD. The first part goes
// through the sink and is counted; the update uses a query of its own, so its rows are not in the
// counts.
void writeInsurers(BookSink& sink) {
    sink.table("TERR", {"TERR_CODE", "TERR_NAME"}, [](TableWriter& w) {
        for (const Territory& territory : territories()) {
            w.set("TERR_CODE", territory.code);
            w.set("TERR_NAME", territory.name);
            w.stage();
        }
    });
    sink.table("TERR_F62", {"OKATO", "O_TERR", "NAME", "ID", "Z"}, [](TableWriter& w) {
        int id = 0;
        for (const Territory& territory : territories()) {
            w.set("ID", ++id);
            w.set("Z", 0);
            w.set("OKATO", territory.okato);
            // The same code as TERR_CODE in TERR, but as text.
            w.set("O_TERR", QString::number(territory.code));
            w.set("NAME", territory.name);
            w.stage();
        }
    });
    sink.table("COMPANY", {"ID", "COMP_CODE", "COMP_NAME", "TERR_CODE"}, [](TableWriter& w) {
        int id = 0;
        for (const Insurer& insurer : insurers()) {
            w.set("ID", ++id);
            w.set("COMP_CODE", insurer.code);
            w.set("COMP_NAME", insurer.name);
            w.set("TERR_CODE", insurer.territory);
            w.stage();
        }
    });
    // Leads from the insurer's own code, the COMP_CODE of COMPANY, to its federal one.
    sink.table("SMO", {"O_COD", "SMOCOD"}, [](TableWriter& w) {
        for (const Insurer& insurer : insurers()) {
            w.set("O_COD", insurer.code);
            w.set("SMOCOD", insurer.federalCode);
            w.stage();
        }
    });
    // The rows exist already; the requisites pages only edit them.
    platform::fb::Query update(sink.database(),
                               "update ZIZAD set FNAME = :FNAME, NAME = :NAME, INDX = :INDX, "
                               "ADDRESS = :ADDRESS, PHONE = :PHONE, INN = :INN, KPP = :KPP, "
                               "DIRECTOR_FULL = :DIRECTOR where ID = :ID");
    // The ids are those of rows that must be there already, as an update of a missing id changes
    // nothing and reports no error. Rows 2, 3 and 5 take their full names from the first three
    // insurers, so the order of insurers() has to fit the short names written here.
    const std::vector<std::tuple<int, QString, QString, QString>> requisites = {
        {1, "Территориальный фонд обязательного медицинского страхования Зауральской области",
         "ТФОМС Зауральской области", "Семенова Ирина Викторовна"},
        {2, insurers()[0].name, "Корвет-Медицина", "Орлов Андрей Петрович"},
        {3, insurers()[1].name, "Траст-Полис", "Лебедева Ольга Николаевна"},
        {4, "Департамент здравоохранения Зауральской области", "Департамент здравоохранения",
         "Макаров Сергей Иванович"},
        {5, insurers()[2].name, "Велес-Мед", "Зайцев Олег Викторович"}};
    // One query serves all rows: each round sets every parameter again before it runs. The index
    // and the INN derive from the id and so differ between rows; id 3 gives an index ending in 03
    // and an INN ending in 1000 + 3 * 37 = 1111.
    for (const auto& [id, full, name, director] : requisites) {
        update.setParam("ID", id);
        update.setParam("FNAME", full);
        update.setParam("NAME", name);
        update.setParam("INDX", QStringLiteral("6400%1").arg(id, 2, 10, QChar(u'0')));
        update.setParam("ADDRESS",
                        QStringLiteral("%1, ул. Гоголя, д. %2").arg(capitalCity()).arg(10 + id));
        update.setParam("PHONE", QStringLiteral("(3522) 41-%1-%2").arg(20 + id).arg(10 * id));
        update.setParam("INN", QStringLiteral("450100%1").arg(1000 + id * 37));
        update.setParam("KPP", QStringLiteral("450101001"));
        update.setParam("DIRECTOR", director);
        // Runs in the year's transaction, together with the tables, so both stand or fall with the
        // caller's commit.
        update.exec(&sink.transaction());
    }
}

} // namespace

// Writes the year's books first, then the two lookups of the acts database, each side in the
// transaction it was handed; no commit is made here. The LPU and BRANCH tables draw from one
// shared generator, so adding, dropping or moving a draw changes the values drawn after it for the
// same seed.
void Books::write(Database& year, Transaction& yearTransaction, Database& acts,
                  Transaction& actsTransaction, Random& random,
                  std::map<QString, qint64>& rowsByTable) const {
    BookSink sink(year, yearTransaction, rowsByTable);
    writeLookups(sink, year_);
    writeMedicalBooks(sink, year_);
    writeInsurers(sink);

    sink.table("VRACHI", {"EMP_ID", "SURNAME", "NAME", "PATR_NAME"}, [this](TableWriter& w) {
        for (const Doctor& doctor : doctors_) {
            w.set("EMP_ID", doctor.id);
            w.set("SURNAME", doctor.surname);
            w.set("NAME", doctor.name);
            w.set("PATR_NAME", doctor.patronymic);
            w.stage();
        }
    });

    const QStringList lpuColumns = {"ID",
                                    "NAME",
                                    "FNAME",
                                    "UROV",
                                    "LPU_GRPS",
                                    "OLD_GRPS",
                                    "LPU_SELO",
                                    "IS_STAC",
                                    "ID2",
                                    "NPP",
                                    "GS",
                                    "M_NAMES",
                                    "C_OGRN",
                                    "FED_LPU",
                                    "GOSP_LPU",
                                    "IN_TRAINIG",
                                    "LINKLPU",
                                    "OWNERLPU",
                                    "RAYON",
                                    "PPLWORK",
                                    "PPLALL",
                                    "PPLNWORK",
                                    "PPLATTACH_WORK",
                                    "PPLATTACH_CHILD",
                                    "PPLATTACH_OLD",
                                    "PPLATTACH_NWORK",
                                    "PPLATTACH_SLACKER",
                                    "ADR",
                                    "PHONE_GLV",
                                    "PHONE_GLB",
                                    "FAX",
                                    "EMAIL",
                                    "GL_VR",
                                    "GL_BX",
                                    "DIR",
                                    "DIRDN",
                                    "DIRDOM",
                                    "DIRDNST",
                                    "BANK",
                                    "P_C",
                                    "BIKBANK",
                                    "CONTRACTOMS",
                                    "LPUCREATE",
                                    "CURCMO",
                                    "FIN_ECH",
                                    "FIN_NWORK",
                                    "FIN_BUDGET",
                                    "DISTANCE",
                                    "OKATO",
                                    "OKOPF",
                                    "INN",
                                    "OKFC",
                                    "OKPO",
                                    "OKOHX",
                                    "OGPH",
                                    "OKOGY",
                                    "KPP"};
    sink.table("LPU", lpuColumns, [&](TableWriter& w) {
        // NPP follows the order of institutions_, as ROW_NO in SORT_LPU_TPGG does, so both give an
        // institution the same place.
        int order = 0;
        for (const Institution& institution : institutions_) {
            const InstitutionTemplate& info = institution.info;
            // These three kinds have a population attached to them and get the attachment figures
            // below, unless the id is one of the three that hold a whole population.
            const bool attached = info.kind == InstitutionKind::CentralDistrict ||
                                  info.kind == InstitutionKind::Polyclinic ||
                                  info.kind == InstitutionKind::Rural;
            const bool hospital = info.kind != InstitutionKind::Polyclinic;
            // Ends in a separator so that the four folder columns can append their own names; each
            // backslash is doubled for the literal. Institution 7 gets C:\KAVEL\DATA\7\KS in DIR.
            const QString folder = QStringLiteral("C:\\KAVEL\\DATA\\%1\\").arg(institution.id);
            // Starts from the city and lets a district override it, the same precedence rayonOf
            // uses, so the address agrees with RAYON.
            QString place = info.group == 3 ? secondCity() : capitalCity();
            if (info.district >= 0) {
                place = districts()[info.district].centre;
            }
            w.set("ID", institution.id);
            w.set("NAME", info.name);
            w.set("FNAME", info.fullName);
            // A rural hospital is a district-level one with LPU_SELO set;
            // the readers derive the rural level from that pair.
            w.set("UROV", QString(info.level == QChar(u'С') ? QChar(u'Р') : info.level));
            w.set("LPU_GRPS", info.group);
            // OLD_GRPS repeats the present group except for one institution, which is entered
            // under group 2 instead.
            w.set("OLD_GRPS", institution.id == RegroupedId ? 2 : info.group);
            w.set("LPU_SELO", info.rural ? 1 : 0);
            w.set("IS_STAC", 1);
            w.set("ID2", 4500 + institution.id);
            w.set("NPP", ++order);
            w.set("GS", info.rural ? QStringLiteral("s") : QStringLiteral("g"));
            w.set("M_NAMES", info.name);
            // Kept in a variable because C_OGRN and OGPH must hold the same number; a second call
            // would draw new noise. Eight digits are drawn though three are used, and the number
            // of draws affects the values that follow.
            const QString registration = registrationNumber(institution.id, digits(random, 8));
            w.set("C_OGRN", registration);
            w.set("FED_LPU", 0);
            w.set("GOSP_LPU", hospital ? 1 : 0);
            w.set("IN_TRAINIG", random.chance(0.3) ? 1 : 0);
            w.set("LINKLPU", info.group == 5 ? 3 : 1);
            w.set("OWNERLPU",
                  info.group == 5 ? (info.kind == InstitutionKind::Rehabilitation ? 3 : 2) : 1);
            w.set("RAYON", rayonOf(institution));
            // 25, 34 and 69 hold the populations of the region, the capital and
            // the second city, which the analyses divide their groups' figures by.
            const std::map<int, std::pair<int, int>> served{
                {RegionPopulationId, {410000, 430000}},
                {CapitalPopulationId, {170000, 150000}},
                {SecondCityPopulationId, {52000, 47000}}};
            // The figures are in thousands: the region's 410000 and 430000 become 410.0 and 430.0,
            // and PPLALL 840.0. This test comes first, so such an id gets the fixed numbers
            // whatever its kind, and no population is drawn for it.
            if (const auto whole = served.find(institution.id); whole != served.end()) {
                const double working = whole->second.first / 1000.0;
                const double others = whole->second.second / 1000.0;
                w.set("PPLWORK", working);
                w.set("PPLNWORK", others);
                w.set("PPLALL", working + others);
            } else if (attached) {
                // PPLWORK, PPLNWORK and PPLALL are in thousands, the PPLATTACH columns in persons.
                // With 20.0 working and 10.0 others, PPLATTACH_WORK is 20000 and the others split
                // 40, 45 and 15 percent into 4000, 4500 and 1500. PPLATTACH_SLACKER is drawn apart
                // from these and is not part of the split.
                const double working = random.between(8000, 30000) / 1000.0;
                const double others = random.between(6000, 25000) / 1000.0;
                w.set("PPLWORK", working);
                w.set("PPLNWORK", others);
                w.set("PPLALL", working + others);
                w.set("PPLATTACH_WORK", int(working * 1000));
                w.set("PPLATTACH_CHILD", int(others * 400));
                w.set("PPLATTACH_OLD", int(others * 450));
                w.set("PPLATTACH_NWORK", int(others * 150));
                w.set("PPLATTACH_SLACKER", random.between(100, 900));
            }
            w.set("ADR", QStringLiteral("%1, %2, д. %3")
                             .arg(place, random.pick(streets()))
                             .arg(random.between(1, 120)));
            w.set("PHONE_GLV", QStringLiteral("(3522) %1-%2-%3")
                                   .arg(random.between(20, 99))
                                   .arg(random.between(10, 99))
                                   .arg(random.between(10, 99)));
            w.set("PHONE_GLB", QStringLiteral("(3522) %1-%2-%3")
                                   .arg(random.between(20, 99))
                                   .arg(random.between(10, 99))
                                   .arg(random.between(10, 99)));
            w.set("EMAIL", QStringLiteral("lpu%1@zdrav45.ru").arg(institution.id));
            w.set("GL_VR", institution.chief);
            // A woman's name in matching forms: the surname is made feminine and the patronymic is
            // the daughter form of a man's name.
            w.set("GL_BX",
                  shortName(feminineSurname(random.pick(surnames())), random.pick(femaleNames()),
                            random.pick(maleNames()).daughterOf));
            w.set("DIR", folder + QStringLiteral("KS"));
            w.set("DIRDN", folder + QStringLiteral("DP"));
            w.set("DIRDOM", folder + QStringLiteral("DOM"));
            w.set("DIRDNST", folder + QStringLiteral("DS"));
            w.set("BANK", QStringLiteral("Отделение Зауральск Банка России"));
            // Eight fixed digits and twelve drawn ones make an account number of 20.
            w.set("P_C", QStringLiteral("40102810") + digits(random, 12));
            w.set("BIKBANK", QStringLiteral("043735001"));
            // At least 30 days back, so the contract predates the generated year: the latest
            // possible date is 2 December of the year before.
            w.set("CONTRACTOMS", QDate(year_, 1, 1).addDays(-random.between(30, 400)));
            w.set("LPUCREATE", QDate(random.between(1935, 1995), random.between(1, 12), 1));
            // The draw covers the first three insurers, the ones whose names also go into ZIZAD.
            w.set("CURCMO", insurers()[random.between(0, 2)].code);
            // The three sums are a flat amount per yearly case, in kopecks: 25000, 4000 and 1500
            // roubles. A hundred cases give 2.5 million roubles in FIN_ECH.
            w.set("FIN_ECH", Kopecks{qint64(institution.casesPerYear * 2500000)});
            w.set("FIN_NWORK", Kopecks{qint64(institution.casesPerYear * 400000)});
            w.set("FIN_BUDGET", Kopecks{qint64(institution.casesPerYear * 150000)});
            // The remainder applies to district * 11, so district distances stay between 40 and
            // 299: index 5 gives 95, and index 24 gives 264 % 260 = 4 and thus 44. Outside the
            // districts it is 140 for group 3 and 0 for the capital.
            w.set("DISTANCE",
                  info.district >= 0 ? 40 + info.district * 11 % 260 : (info.group == 3 ? 140 : 0));
            w.set("OKATO", QStringLiteral("37") + digits(random, 9));
            w.set("OKOPF", QStringLiteral("75203"));
            // Each institution's own codes: the id in them keeps them apart.
            w.set("INN", QStringLiteral("45%1").arg(institution.id, 4, 10, QChar(u'0')) +
                             digits(random, 8).left(4));
            w.set("OKFC", QStringLiteral("13"));
            // A zero, the four-digit id and three drawn digits make eight. The id part alone keeps
            // the codes apart, whatever is drawn, as long as ids stay within four digits.
            w.set("OKPO", QStringLiteral("0%1").arg(institution.id, 4, 10, QChar(u'0')) +
                              digits(random, 8).left(3));
            w.set("OKOHX", QStringLiteral("91511"));
            w.set("OGPH", registration);
            w.set("OKOGY", QStringLiteral("2300223"));
            // Four fixed digits and five drawn ones make nine.
            w.set("KPP", QStringLiteral("4501") + digits(random, 5));
            w.stage();
        }
    });
    sink.table("LPU_MCOD", {"LPU_ID", "MCOD", "NAME"}, [this](TableWriter& w) {
        for (const Institution& institution : institutions_) {
            w.set("LPU_ID", institution.id);
            w.set("MCOD", institution.mcod);
            w.set("NAME", institution.info.fullName);
            w.stage();
        }
    });
    sink.table("SORT_LPU_TPGG", {"LPU", "ROW_NO", "LPU_NAME"}, [this](TableWriter& w) {
        int row = 0;
        for (const Institution& institution : institutions_) {
            w.set("LPU", institution.id);
            w.set("LPU_NAME", institution.info.name);
            w.set("ROW_NO", ++row);
            w.stage();
        }
    });
    sink.table("BRANCH",
               {"ID", "ID_LPU", "ID_TIP", "BR_NAME", "ACTVDATE", "BRSQUARE", "FONDCOST", "VR_1",
                "MS_1", "MP_1", "PP_1"},
               [&](TableWriter& w) {
                   for (const Institution& institution : institutions_) {
                       for (const Department& department : institution.departments) {
                           // BRANCHPR refers to this id in ID_BRANCH, so both tables have to take
                           // it from the department and not from a counter.
                           w.set("ID", department.branchId);
                           w.set("ID_LPU", institution.id);
                           w.set("ID_TIP", department.bedType);
                           w.set("BR_NAME", profileByBedType(department.bedType).department);
                           // The upper bound puts the date before the generated year, which must
                           // itself be later than 1990.
                           w.set("ACTVDATE", QDate(random.between(1990, year_ - 1), 1, 1));
                           w.set("BRSQUARE", double(department.beds * 7 + random.between(20, 90)));
                           // Widened to 64 bits before multiplying: 30 beds at 85000000 kopecks
                           // make 2550000000, more than a 32-bit int holds.
                           w.set("FONDCOST", Kopecks{qint64(department.beds) * 85000000});
                           // The four figures follow the beds, with a floor under each: 30 beds
                           // give 2.5, 6.0, 3.75 and 2.0, while 6 beds give just the floors 1.0,
                           // 2.0, 1.0 and 1.0.
                           w.set("VR_1", std::max(1.0, department.beds / 12.0));
                           w.set("MS_1", std::max(2.0, department.beds / 5.0));
                           w.set("MP_1", std::max(1.0, department.beds / 8.0));
                           w.set("PP_1", std::max(1.0, department.beds / 15.0));
                           w.stage();
                       }
                   }
               });
    sink.table("BRANCHPR",
               {"ID", "ID_LPU", "ID_BRANCH", "ID_PRF", "ID_PROFILE", "BED_ALL", "BED_OMS"},
               [this](TableWriter& w) {
                   int id = 0;
                   for (const Institution& institution : institutions_) {
                       for (const Department& department : institution.departments) {
                           const Profile& profile = profileByBedType(department.bedType);
                           w.set("ID", ++id);
                           w.set("ID_LPU", institution.id);
                           w.set("ID_BRANCH", department.branchId);
                           // ID_PRF is the paying profile and ID_PROFILE the bed type; they differ
                           // for beds paid by another profile.
                           w.set("ID_PRF", profile.payment);
                           w.set("ID_PROFILE", profile.bedType);
                           w.set("BED_ALL", department.beds);
                           // Leaves out a tenth of the beds, rounded down by whole division: 25
                           // beds give 23, and a department of fewer than 10 keeps them all.
                           w.set("BED_OMS", department.beds - department.beds / 10);
                           w.stage();
                       }
                   }
               });
    sink.table("DEPARTAMENT", {"ID", "DEP_CODE", "NAME", "FROM_DT", "TO_DT"},
               [this](TableWriter& w) {
                   int id = 0;
                   for (const Institution& institution : institutions_) {
                       for (const Department& department : institution.departments) {
                           // A running number of this table, not the branch id; the department's
                           // own code goes into DEP_CODE.
                           w.set("ID", ++id);
                           w.set("DEP_CODE", department.code);
                           w.set("NAME", QStringLiteral("%1, %2").arg(
                                             institution.info.name,
                                             profileByBedType(department.bedType).department));
                           w.set("FROM_DT", QDate(year_ - 5, 1, 1));
                           w.stage();
                       }
                   }
               });
    // One row per department and care kind: four departments in an institution with two kinds give
    // eight rows, and an institution without registers gives none.
    sink.table("PASS_LPU",
               {"ID", "LPU_CODE", "PROF_CODE", "UROV", "VOZRAST", "DATE_BEG", "DATE_END",
                "TIP_STAC", "MZ", "UR_B", "VOZ_B", "OPLAT"},
               [this](TableWriter& w) {
                   int id = 0;
                   for (const Institution& institution : institutions_) {
                       // Registers can repeat a care kind with another payment source; the set
                       // keeps each kind once, in ascending order, so a department gets a single
                       // row per kind.
                       std::set<int> kinds;
                       bool budget = false;
                       for (const RegisterKind& kind : institution.registers) {
                           kinds.insert(kind.careKind);
                           // One register from source 2 is enough to mark the institution, and
                           // then every row of it gets MZ 3 instead of 1.
                           budget = budget || kind.paymentSource == 2;
                       }
                       // The same step as for UROV in LPU: С is written as Р, so the levels in the
                       // two tables agree.
                       const QChar level = institution.info.level == QChar(u'С')
                                               ? QChar(u'Р')
                                               : institution.info.level;
                       for (const Department& department : institution.departments) {
                           const Profile& profile = profileByBedType(department.bedType);
                           for (int careKind : kinds) {
                               w.set("ID", ++id);
                               w.set("LPU_CODE", institution.id);
                               w.set("PROF_CODE", profile.payment);
                               w.set("UROV", QString(level));
                               w.set("VOZRAST", QString(ageLetter(profile.age)));
                               w.set("DATE_BEG", QDate(year_ - 3, 1, 1));
                               w.set("TIP_STAC", careKind);
                               w.set("MZ", budget ? 3 : 1);
                               // UR_B and VOZ_B repeat UROV and VOZRAST, so a change to one pair
                               // has to be made in the other.
                               w.set("UR_B", QString(level));
                               w.set("VOZ_B", QString(ageLetter(profile.age)));
                               w.set("OPLAT", 1);
                               w.stage();
                           }
                       }
                   }
               });

    // Handed the year's sink, which ties the tariffs to the same transaction and row counts as the
    // tables above.
    writeTariffs(sink);

    // The acts database's own lookups.
    BookSink actsSink(acts, actsTransaction, rowsByTable);
    // These ids start at 0, unlike the lookups numbered from 1 above, so an id is the index into
    // reasonGroups() itself. The rows go to the acts database but are counted in the same map as
    // the year's.
    actsSink.table("PARAMGROUPS", {"ID", "FULLNAME"}, [](TableWriter& w) {
        for (int i = 0; i < reasonGroups().size(); ++i) {
            w.set("ID", i);
            w.set("FULLNAME", reasonGroups()[i]);
            w.stage();
        }
    });
    actsSink.table("SANCTIONS", {"KOD", "CODE"}, [](TableWriter& w) {
        for (const RefusalBasis& basis : refusalBases()) {
            // KOD is the one PROTKAZ holds in the year database, and CODE equals OSN there.
            w.set("KOD", basis.kod);
            w.set("CODE", basis.code);
            w.stage();
        }
    });
}

} // namespace testdata
