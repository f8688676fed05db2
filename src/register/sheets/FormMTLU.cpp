/*
 * Shows the treatment sheets of one hospital case, one at a time, with their diagnoses, leaves and
 * costs, and prints them. Enter2MTL loads the case's sheets into MTLSQL and works out their
 * calculated fields; ReadSheetDetail then runs the further queries for the current sheet, and
 * showSheet copies the values into the boxes. Stepping to another sheet repeats only that second
 * part. The free functions ahead of the class hold the rules for codes, money and SQL variants and
 * touch no window. A sheet whose VIDMTL is 1 is handed to fmMTLUSL_ instead.
 */
#include "register/sheets/FormMTLU.h"

#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/ColumnFit.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/NumberText.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/kit/ReestrModel.h"
#include "register/kit/ReestrSql.h"
#include "register/sheets/FormPrintMU.h"
#include "register/sheets/uFormMTLUSL.h"
#include "register/sheets/uLekar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <QSet>

#include <cmath>

namespace reg {

namespace {

// Ends in a comma: the text that follows must supply ksgUR, cost_KSG and the from clause. The
// order of the tables matters too, because FormDataset numbers repeated column names in that order
// and showSheet reads NAME to NAME_4 by those numbers.
const char* const MtlSqlHead = "select mtl.*, profil.*, nozolog.*, n1.*, n2.*, n3.*, standart.*, "
                               "st2.*, res_lecen.*, ishod_lece.*, sp.*, y.*,\n";

// Left joins keep a sheet listed when one of its codes is absent from a reference table. The
// %oplat macro is filled by openSheets, and the ordering is the one the "<" and ">" buttons
// follow.
const char* const MtlSqlTail = "left join profil on mtl.pr_oms = profil.tip_prof\n"
                               "left join nozolog on mtl.stac_diag = nozolog.code\n"
                               "left join nozolog n1 on mtl.ACCOMP1 = n1.code\n"
                               "left join nozolog n2 on mtl.ACCOMP2 = n2.code\n"
                               "left join nozolog n3 on mtl.ACCOMP3 = n3.code\n"
                               "left join standart on mtl.stan_obsl = standart.mykey\n"
                               "left join standart st2 on mtl.stan_lecen = st2.mykey\n"
                               "left join res_lecen on mtl.res_lechen = res_lecen.mykey\n"
                               "left join ishod_lece on mtl.ishod_lece = ishod_lece.mykey\n"
                               "left join spez sp on mtl.vr_spec=sp.kod2\n"
                               "left join yesno y on mtl.append=y.mykey\n"
                               "where\n"
                               "id_ill = :p_ID_ILL %oplat\n"
                               "order by mtl.nom_mtl";

// The level of a sheet whose standard's code has none is its institution's;
// a sheet of an institution the book lacks stays listed, without a price.
const char* const KsgCost14 =
    "cast(kc.ksg as varchar(7))||'('||(case t.ur when 'Р' then 'РУ'\n"
    "when 'С' then 'РСУ'\n"
    "when 'Г' then 'ГУ'\n"
    "when 'К' then 'КУ' end)||')' ksgUR,\n"
    "(case t.ur when 'Р' then kc.R_UR\n"
    "when 'С' then kc.S_UR\n"
    "when 'Г' then kc.G_UR\n"
    "when 'К' then kc.K_UR end) cost_KSG from mtl\n"
    "join reports r on r.repn=mtl.repn\n"
    "join (select m.id, iif(trunc(m.kod_mes/1000000)<6,\n"
    "iif(l.lpu_selo=1 and trunc(m.kod_mes/1000000)=3,'С',case trunc(m.kod_mes/1000000) when 3 "
    "then 'Р'\n"
    "when 4 then 'Г'\n"
    "when 5 then 'К' end),\n"
    "iif(l.lpu_selo=1 and l.urov='Р','С',coalesce(l.urov,''))) ur from mtl m\n"
    "join reports r on r.repn=m.repn left join lpu l on l.id=r.lpu) t on t.id=mtl.id\n"
    "left join ksg_cost14 kc on (kc.ksg_id=mtl.ksg_id and kc.datefrom<=r.date_beg and "
    "(kc.dateto>=r.date_beg or kc.dateto is null) and (kc.ts=r.tip_stac or (kc.ts=5 and "
    "r.tip_stac<>1) or (kc.ts=6)))\n";

// The two heads differ only in the column that supplies the group's number. With the shared body a
// group 45 at ur_cost 3 reads "45(Гур)".
const char* const KsgCost15Head = "cast(kc.ksg_id as varchar(7))";
const char* const KsgCost16Head = "cast(kc.ksg as varchar(7))";
// Neither case has an else branch. For any other ur_cost the level is null, which makes the whole
// concatenated label null, and the price is null as well.
const char* const KsgCost15Body = "||'('||(case mtl.ur_cost when 1 then 'Рур'\n"
                                  "when 3 then 'Гур'\n"
                                  "when 4 then 'Кур'\n"
                                  "when 5 then 'Фур' end)||')' ksgUR,\n"
                                  "(case mtl.ur_cost when 1 then kc.R_UR\n"
                                  "when 3 then kc.g_ur\n"
                                  "when 4 then kc.k_ur\n"
                                  "when 5 then kc.f_ur end) cost_KSG from mtl\n"
                                  "join reports r on r.repn=mtl.repn\n";
// Picks the price valid on the register's start date, a null end date meaning still in force. A
// price row applies when its ts equals the register's tip_stac; ts 5 serves every tip_stac but 1,
// and ts 6 serves all.
const char* const KsgCost15Join =
    "left join ksg15_cost kc on (kc.ksg_id=mtl.ksg_id and kc.datebeg<=r.date_beg and "
    "(kc.dateend>=r.date_beg or kc.dateend is null) and (kc.ts=r.tip_stac or (kc.ts=5 and "
    "r.tip_stac<>1) or (kc.ts=6)))\n";
// The same period and ts rules as the join above, but the sheet's ksg_id is matched against
// kc.ksg, and the date columns are named differently.
const char* const KsgCost16Join =
    "left join ksg16_cost kc on (kc.ksg=mtl.ksg_id and kc.dbeg<=r.date_beg and "
    "(kc.dend>=r.date_beg or kc.dend is null) and (kc.ts=r.tip_stac or (kc.ts=5 and "
    "r.tip_stac<>1) or (kc.ts=6)))\n";

// The order of the nozolog joins fixes the numbering of their names: NAIM, NAIM_1 and NAIM_2
// belong to COMP1 to COMP3, and NAIM_3 to DREANIM. SheetDiagnoses and showSheet rely on it.
const char* const MTLSQL2Text = "select * from mtl\n"
                                "left join nozolog n1 on mtl.COMP1 = n1.code\n"
                                "left join nozolog n2 on mtl.COMP2 = n2.code\n"
                                "left join nozolog n3 on mtl.COMP3 = n3.code\n"
                                "left join nozolog n4 on mtl.DREANIM = n4.code\n"
                                "left join stacion on mtl.id_ill = stacion.id_ill\n"
                                "left join mes on mtl.kod_mes = mes.kod\n"
                                "where\n"
                                "mtl.id_ill = :p_ID_ILL and mtl.nom_mtl = :p_NOM_MTL";

const char* const qMesITText = "select SROK from MES_IT\n"
                               "where KOD=:p_Kod_MES";

const char* const OTPUSKSQLText = "SELECT nach,kon FROM otpusk\n"
                                  "WHERE id_ill=:p_id_ill AND nom_mtl=:p_nom_mtl";

// Status 22 is a complication and everything above it an accompanying disease, so ordering by
// status lists the complications first.
const char* const qDiagsText = "select d.diag, n.naim, iif(d.status=22,'ослож.','сопут.') tip, "
                               "d.mes, d.vr_action from mtl m\n"
                               "join diags d on d.mtl_id=m.id and d.status>21\n"
                               "join nozolog n on n.code=d.diag\n"
                               "where m.id=:mtl_id\n"
                               "order by d.status, d.num";

// Passing 0 as :ur takes the level from the institution's own record. An institution with gosp_lpu
// = 1 is priced from the columns ending in _g. The price must be valid on the discharge date, and
// a null dateto leaves its period open.
const char* const get_costonekdText =
    "select iif(coalesce(l.gosp_lpu,0)=1,\n"
    "(case iif(0=:ur, lic.UR, :ur) when 2 then k.r_ur_g\n"
    "when 3 then k.g_ur_g\n"
    "when 4 then k.k_ur_g end),\n"
    "(case iif(0=:ur, lic.UR, :ur) when 2 then iif(l.lpu_selo<>1, "
    "k.r_ur, k.s_ur)\n"
    "when 3 then k.g_ur\n"
    "when 4 then k.k_ur end) ) cost from koiki14 k\n"
    "join profil p on p.tip_prof=k.tip_koiki\n"
    "join lpu l on l.id=:lpu\n"
    "join (select (case l.urov when 'Р' then 1\n"
    "when 'Г' then 3\n"
    "when 'К' then 4 end) UR from lpu l\n"
    "where l.id=:lpu) lic on lic.UR=:ur or 0=:ur\n"
    "where p.prof_mes=:tip and k.vozr=:voz and\n"
    "k.datefrom<=:out_stac and ((k.dateto>=:out_stac) or "
    "(k.dateto is null)) and k.ts=:ts";

// Finds the entries whose code is a prefix of :kod and at most two characters shorter, shortest
// first. For 110203 both 1102 and 110203 match, while 11 is four characters shorter and does not.
const char* const qVRdataText =
    "select * from v004 v\n"
    "where ( :kod like cast(v.idmsp as varchar(8))||'%') and\n"
    "(char_length(cast( :kod as varchar(8)))-char_length(cast(v.idmsp as varchar(8)))<=2)\n"
    "order by char_length(cast(v.idmsp as varchar(8)))";

// The names must agree with those calculateSheets writes, because setCalculated ignores a name it
// cannot find.
const QStringList& sheetCalculatedFields() {
    static const QStringList fields{"kvd1",  "kvd2",  "kvd3",       "KACH",   "kur",      "extr",
                                    "inten", "inter", "cost_onekd", "TER_PR", "spec_name"};
    return fields;
}

// Dates strictly before this one use the older code meanings; the day itself already uses the
// newer ones.
const QDate& codeChangeDate() {
    static const QDate date(2004, 8, 1);
    return date;
}

// Keeps a null apart from a stored 0, which the yes/no texts of SheetCodeText depend on.
QVariant nullable(const platform::fb::ResultTable& t, int row, const QString& field) {
    const int column = t.requireColumn(field);
    return t.isNull(row, column) ? QVariant() : t.value(row, column);
}

// A null amount stays blank instead of being shown as a zero sum.
QString moneyText(const QVariant& value) {
    return value.isValid() ? platform::widgets::moneyText(value.toDouble()) : QString();
}

} // namespace

// ---- Plain rules ------------------------------------------------------------------------

platform::fb::ResultTable SheetDiagnoses(const FormDataset& sheet, const FormDataset& sheetMore,
                                         const FormDataset& diagnoses) {
    using platform::fb::ColumnInfo;
    using platform::fb::ColumnType;
    platform::fb::ResultTable rows(QList<ColumnInfo>{{"tip", {}, {}, ColumnType::Text},
                                                     {"diag", {}, {}, ColumnType::Text},
                                                     {"naim", {}, {}, ColumnType::Text},
                                                     {"mes", {}, {}, ColumnType::Text},
                                                     {"vr_action", {}, {}, ColumnType::Text}});
    // Keyed by kind and code together, so one code may be listed once as a complication and once
    // as an accompanying disease. The first entry wins; DIAGS rows are added first, so their
    // standard and doctor's actions are kept over a repeat from the sheet's own fields.
    QSet<QString> listed;
    auto add = [&](const QString& kind, const QString& code, const QString& name,
                   const QString& mes, const QString& actions) {
        const QString trimmed = code.trimmed();
        if (trimmed.isEmpty() || listed.contains(kind + trimmed)) {
            return;
        }
        listed.insert(kind + trimmed);
        rows.appendRow();
        rows.setText(0, kind);
        rows.setText(1, trimmed);
        rows.setText(2, name.trimmed());
        rows.setText(3, mes.trimmed());
        rows.setText(4, actions.trimmed());
    };
    // These two words must match the tip values of qDiagsText letter for letter, or a diagnosis
    // held in both places would be listed twice.
    const QString complication = QStringLiteral("ослож.");
    const QString accompanying = QStringLiteral("сопут.");
    // DIAGS keeps the sheet's diagnoses in full (each with its own standard
    // and doctor's actions); sheets kept only in the three fields of each
    // kind, which the sheet print lists, show those.
    const platform::fb::ResultTable& kept = diagnoses.table();
    for (int row = 0; row < diagnoses.count(); ++row) {
        add(kept.text(row, QStringLiteral("TIP")), kept.text(row, QStringLiteral("DIAG")),
            kept.text(row, QStringLiteral("NAIM")), kept.text(row, QStringLiteral("MES")),
            kept.text(row, QStringLiteral("VR_ACTION")));
    }
    // In the second query the complications are the first nozolog joins, so their names start at
    // the unnumbered NAIM.
    const char* const complicationNames[] = {"NAIM", "NAIM_1", "NAIM_2"};
    for (int i = 1; i <= 3; ++i) {
        add(complication, sheetMore.text(QStringLiteral("COMP%1").arg(i)),
            sheetMore.text(QLatin1String(complicationNames[i - 1])), {}, {});
    }
    // In the main query the plain NAIM belongs to the main disease, so the numbering matches here:
    // i = 2 reads ACCOMP2, NAIM_2, MES_ACC2 and kvd2. The kvd fields are calculated, so
    // calculateSheets must have run before.
    for (int i = 1; i <= 3; ++i) {
        add(accompanying, sheet.text(QStringLiteral("ACCOMP%1").arg(i)),
            sheet.text(QStringLiteral("NAIM_%1").arg(i)),
            sheet.text(QStringLiteral("MES_ACC%1").arg(i)),
            sheet.text(QStringLiteral("kvd%1").arg(i)));
    }
    return rows;
}

int MtlSqlVariant(const QString& dbVersion) {
    // Compares the last three characters as text, which orders them like numbers as long as all
    // three are digits: 399 gives 1, 400 and 499 give 2, 500 gives 3.
    const QString tail = dbVersion.right(3);
    if (tail < QStringLiteral("400")) {
        return 1;
    }
    return tail < QStringLiteral("500") ? 2 : 3;
}

// Assembles head, price part and tail in the order SQL needs. Variant 1 carries its own label and
// from clause in a single text, while the other two share a body between their own head and join.
// Any variant other than 1 or 2 gets the last form.
QString MtlSqlText(int variant) {
    QString text = QString::fromUtf8(MtlSqlHead);
    switch (variant) {
    case 1:
        text += QString::fromUtf8(KsgCost14);
        break;
    case 2:
        text += QString::fromUtf8(KsgCost15Head) + QString::fromUtf8(KsgCost15Body) +
                QString::fromUtf8(KsgCost15Join);
        break;
    default:
        text += QString::fromUtf8(KsgCost16Head) + QString::fromUtf8(KsgCost15Body) +
                QString::fromUtf8(KsgCost16Join);
        break;
    }
    return text + QString::fromUtf8(MtlSqlTail);
}

// The same number means different things on either side of the change date: code 3 is "диаг+конс"
// before it and "к+л" from it on. A null or a code outside 1 to 7 gives an empty text.
QString DoctorActionText(const QVariant& code, const QDate& reestrOnDate) {
    static const QStringList before{"диаг",     "конс",     "диаг+конс",    "леч",
                                    "диаг+леч", "конс+леч", "конс+леч+диаг"};
    static const QStringList after{"к", "л", "к+л", "д", "к+д", "л+д", "к+л+д"};
    const qint64 value = code.isValid() ? code.toLongLong() : 0;
    if (value < 1 || value > 7) {
        return {};
    }
    return (reestrOnDate < codeChangeDate() ? before : after).at(int(value - 1));
}

// The field name is matched without regard to case, since callers pass both "KACH" and "kur".
// Codes outside a field's list, and fields with no list here, give an empty text.
QString SheetCodeText(const QString& calculatedField, const QVariant& code) {
    const QString field = calculatedField.toUpper();
    const qint64 value = code.isValid() ? code.toLongLong() : 0;
    const bool known = code.isValid();
    if (field == "KACH") {
        return value == 1   ? QStringLiteral("достигнуты")
               : value == 2 ? QStringLiteral("не достигнуты")
                            : QString();
    }
    if (field == "KUR") {
        static const QStringList texts{"легкая", "ср. степени", "тяжелая"};
        return value >= 1 && value <= 3 ? texts.at(int(value - 1)) : QString();
    }
    if (field == "EXTR" || field == "INTER") {
        // A null flag is no answer, not "нет".
        if (!known) {
            return {};
        }
        return value == 1 ? QStringLiteral("да") : value == 0 ? QStringLiteral("нет") : QString();
    }
    return {};
}

// Before the change date the column is a yes/no flag and goes through the same texts as "inter".
// From that date on it is shown as a number, a null appearing as 0.
QString IntensiveText(const QVariant& code, const QDate& reestrOnDate) {
    if (reestrOnDate < codeChangeDate()) {
        return SheetCodeText(QStringLiteral("inter"), code);
    }
    return QString::number(code.isValid() ? code.toLongLong() : 0);
}

// No value means the payment kind has no label, and UpdatePaymentLabel then shows a blank.
std::optional<QString> PaymentLabel(qint64 oplat) {
    switch (oplat) {
    case 1:
        return QStringLiteral("ОМС");
    case 6:
        return QStringLiteral("ВМП");
    case 7:
        return QStringLiteral("Реабил.");
    default:
        return std::nullopt;
    }
}

double TerritorialPart(double ocnCost, double ffoms, double zizad, double onech) {
    // Rounding each amount to whole hundredths first makes the subtraction exact. In plain doubles
    // 0.3 - 0.1 - 0.2 leaves a tiny remainder, whereas 30 - 10 - 20 is 0, and calculateSheets
    // tests the result against exactly 0.
    const auto cents = [](double v) { return std::llround(v * 100.0); };
    return double(cents(ocnCost) - cents(ffoms) - cents(zizad) - cents(onech)) / 100.0;
}

// Splits a standard's code into the parameters of the bed-day price query. Two layouts are told
// apart by length: below 16 characters the parts are digits at fixed places, from 16 on the code
// starts with a two-letter kind.
BedDayKey BedDayKeyOf(const QString& kodMes) {
    BedDayKey key;
    // Too short to hold the parts, so the key goes back with its default values.
    if (kodMes.size() <= 3) {
        return key;
    }
    const QString code = kodMes.trimmed();
    // Positions count from 1, as one would count them in the code itself, and mid() counts from 0.
    const auto number = [&](int from, int count, bool& ok) {
        return code.mid(from - 1, count).toInt(&ok);
    };
    bool ok = false;
    if (code.size() < 16) {
        // Short layout: digit 1 gives the kind, digits 2 and 3 the profile, digit 4 the age group.
        // "30210" gives ts 1, tip 2 and voz "В".
        key.tip = number(2, 2, ok);
        bool firstOk = false;
        const int first = number(1, 1, firstOk);
        if (!ok || !firstOk) {
            key.found = false;
            return key;
        }
        // First digits below 6 all mean kind 1, while 6, 7 and 8 map to 3, 2 and 4. The remaining
        // digit, 9, gives 9.
        key.ts = first < 6 ? 1 : first == 6 ? 3 : first == 7 ? 2 : first == 8 ? 4 : 9;
        key.voz = code.at(3) == QLatin1Char('1') ? QStringLiteral("В") : QStringLiteral("Д");
        return key;
    }
    // Long layout: a code starting with "ДП", with 015 at positions 4 to 6 and 3 at position 10,
    // gives ts 2, tip 15 and voz "В".
    key.tip = number(4, 3, ok);
    const QString prefix = code.left(2);
    static const QHash<QString, int> kinds{{"КС", 1}, {"ДП", 2}, {"ДД", 3}, {"ДС", 4}};
    key.ts = kinds.value(prefix, 0);
    // An unknown prefix or a profile that is not a number makes the key unusable, and bedDayCost
    // then returns 0 without querying.
    key.found = ok && key.ts != 0;
    const QChar age = code.at(9);
    key.voz = age == QLatin1Char('1') || age == QLatin1Char('3') ? QStringLiteral("В")
                                                                 : QStringLiteral("Д");
    return key;
}

// ---- The view ---------------------------------------------------------------------------

TFormMTL::TFormMTL(core::DataConnections& zrDBase, CaseCard& card)
    : QDialog(nullptr), SheetSet(sheetCalculatedFields()), MTLSQLQuery(zrDBase.MainSDB()),
      MTLSQL2Query(zrDBase.MainSDB(), MTLSQL2Text), qMesITQuery(zrDBase.MainSDB(), qMesITText),
      OTPUSKSQLQuery(zrDBase.MainSDB(), OTPUSKSQLText),
      qDiagsQuery(zrDBase.MainSDB(), QString::fromUtf8(qDiagsText)),
      get_costonekd(zrDBase.MainSDB(), QString::fromUtf8(get_costonekdText)),
      qVRdata(zrDBase.MainSDB(), qVRdataText),
      MtlVariant(MtlSqlVariant(core::runState().dbVersion())), zrDBase_(zrDBase), card_(card) {
    setObjectName(QStringLiteral("FormMTL"));
    setWindowTitle(QStringLiteral("Просмотр МТЛ больного"));
    platform::widgets::keepDialogPlacement(*this);
    // The main query's text depends on the database version, so it is set here, unlike the fixed
    // texts passed in the initialiser list.
    MTLSQLQuery.setSql(MtlSqlText(MtlVariant));
    buildLayout();
    fmMTLUSL_ = std::make_unique<TfmMTLUSL>(*this);
    fmLekar_ = std::make_unique<TfmLekar>(zrDBase);
    installEventFilter(this);
    // Reaches only the widgets that exist now, so it has to come after buildLayout. A widget added
    // later would need the filter installed for the sheet keys to work while it has the focus.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

TFormMTL::~TFormMTL() = default;

QLineEdit* TFormMTL::addBox(const QString& key) {
    QLineEdit* edit = platform::widgets::valueBox(this, key);
    // Stored in upper case because the layout and the bindings spell some keys differently, such
    // as "kur" and "KUR".
    boxes_.insert(key.toUpper(), edit);
    return edit;
}

void TFormMTL::buildLayout() {
    // The sheet is taller than a small screen: it scrolls above the buttons.
    auto* sheet = new QWidget;
    auto* body = new QVBoxLayout(sheet);
    body->addLayout(buildTitle());
    body->addLayout(buildPatientGraphs());
    body->addWidget(new QLabel(QStringLiteral("Сопутствующие заболевания и осложнения")));
    body->addWidget(buildDiagnosesGrid());
    body->addLayout(buildTreatmentGraphs());
    body->addWidget(buildLeaveBlock());
    body->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(platform::widgets::scrollable(sheet, this), 1);
    layout->addLayout(buildButtons());
}

QLabel* TFormMTL::graph(QGridLayout* grid, const QString& caption, const QStringList& keys) {
    // The caption label is returned so that a row can be hidden together with its box, as FormShow
    // does with the bed-day cost.
    return platform::widgets::captionedRow(*grid, caption, keys,
                                           [this](const QString& key) { return addBox(key); });
}

// The sheet's number and its payment kind.
QLayout* TFormMTL::buildTitle() {
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("МЕДИКО - ТЕХНОЛОГИЧЕСКИЙ ЛИСТ №")));
    title->addWidget(addBox(QStringLiteral("NOM_MTL")));
    lb_VidOp = new QLabel(QStringLiteral("вид оплаты"), this);
    lb_VidOp->setObjectName(QStringLiteral("lb_VidOp"));
    QPalette palette = lb_VidOp->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    lb_VidOp->setPalette(palette);
    title->addWidget(lb_VidOp);
    title->addStretch();
    return title;
}

// The stay, the patient and the main disease.
QLayout* TFormMTL::buildPatientGraphs() {
    auto* grid = new QGridLayout;
    graph(grid, QStringLiteral("с"), {"STARTD", "~по", "FINISH"});
    graph(grid, QStringLiteral("Отделение"), {"OTDELENIE"});
    graph(grid, QStringLiteral("Профиль койки:"), {"PROF_NAME"});
    graph(grid, QStringLiteral("Номер истории болезни"), {"NOMIB"});
    graph(grid, QStringLiteral("Полис"), {"SERIA", "NUMBER"});
    graph(grid, QStringLiteral("Дата рождения"), {"DR"});
    graph(grid, QStringLiteral("Ф.И.О."), {"FAMILY", "NAME", "FATHER"});
    graph(grid, QStringLiteral("Основное заболевание: Код МЭС"), {"KOD_MES"});
    graph(grid, QStringLiteral("Код МКБ-10"), {"STAC_DIAG"});
    graph(grid, QStringLiteral("Расшифровка МКБ-10"), {"DIAG_NAME"});
    return grid;
}

QWidget* TFormMTL::buildDiagnosesGrid() {
    // The keys are the column names of the table SheetDiagnoses builds; the two lists have to
    // change together.
    diagsModel_ = new ReestrFieldModel({{"tip", "Тип"},
                                        {"diag", "МКБ"},
                                        {"naim", "Расшифровка МКБ"},
                                        {"mes", "Код МЭС"},
                                        {"vr_action", "Код вр.дейст."}},
                                       this);
    DiagsGrid = new QTableView(this);
    DiagsGrid->setObjectName(QStringLiteral("DiagsGrid"));
    DiagsGrid->setModel(diagsModel_);
    platform::widgets::keepColumnsFitted(*DiagsGrid);
    DiagsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of one line: at the style's default height the short grid showed
    // two of a sheet's six diagnoses.
    DiagsGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DiagsGrid->setMaximumHeight(110);
    return DiagsGrid;
}

// Standards, outcome, intensive care, the doctor and the costs.
QLayout* TFormMTL::buildTreatmentGraphs() {
    auto* grid = new QGridLayout;
    graph(grid, QStringLiteral("Стандарт обследования:"), {"STAN_OBSL_NAME"});
    graph(grid, QStringLiteral("Стандарт лечения:"), {"STAN_LECEN_NAME"});
    graph(grid, QStringLiteral("Критерии качества МЭС:"), {"KACH"});
    graph(grid, QStringLiteral("Результат госпитализации:"), {"RES_NAME"});
    graph(grid, QStringLiteral("Исход госпитализации:"), {"ISHOD_NAME"});
    graph(grid, QStringLiteral("Категория сложности курации:"), {"kur"});
    graph(grid, QStringLiteral("Экстренная госпитализация:"), {"extr"});
    graph(grid, QStringLiteral("Количество дней интенсивной терапии"), {"inten"});
    graph(grid, QStringLiteral("Законченность случая:"), {"inter"});
    graph(grid, QStringLiteral("Код МЭСа по реанимации и интенсивной терапии"), {"KOD_MES_IT"});
    graph(grid, QStringLiteral("Продолжительность лечения МЭСа по интенсивной терапии"), {"SROK"});
    graph(grid,
          QStringLiteral("Шифр заболевания или синдрома по МКБ-10 при реанимации и интенсивной "
                         "терапии"),
          {"DREANIM", "~Расшифровка МКБ-10", "DREANIM_NAME"});
    graph(grid, QStringLiteral("Дней совместного пребывания родителя с ребёнком"), {"APP_KD"});
    graph(grid, QStringLiteral("Специальность лечащего врача"), {"spec_name"});
    graph(grid, QStringLiteral("ФИО лечащего врача"), {"VR_FIO"});
    graph(grid, QStringLiteral("Стоимость лечения"), {"OCNCOST"});
    lbCostOneKd = graph(grid, QStringLiteral("Стоимость одного койко-дня"), {"cost_onekd"});
    graph(grid, QStringLiteral("Базовая часть тарифа"), {"TER_PR"});
    graph(grid, QStringLiteral("КСГ (уровень), стоимость"), {"ksgUR", "cost_KSG"});
    graph(grid, QStringLiteral("Дополнительное финансирование"), {"DOPCOST"});
    return grid;
}

QWidget* TFormMTL::buildLeaveBlock() {
    // Label and grid share one parent so that OTPUSKSQLAfterOpen can show or hide the leaves in
    // one call.
    OtpBlock = new QWidget(this);
    auto* otpLayout = new QVBoxLayout(OtpBlock);
    otpLayout->setContentsMargins(0, 0, 0, 0);
    otpLayout->addWidget(new QLabel(QStringLiteral("Лечебный отпуск")));
    otpModel_ = new ReestrFieldModel({{"NACH", "с"}, {"KON", "по"}}, this);
    OtpGrid = new QTableView(OtpBlock);
    OtpGrid->setObjectName(QStringLiteral("OtpGrid"));
    OtpGrid->setModel(otpModel_);
    platform::widgets::keepColumnsFitted(*OtpGrid);
    OtpGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OtpGrid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    OtpGrid->setMaximumHeight(80);
    otpLayout->addWidget(OtpGrid);
    return OtpBlock;
}

QLayout* TFormMTL::buildButtons() {
    auto* buttons = new QHBoxLayout;
    btnPrior = new QPushButton(QStringLiteral("<"), this);
    btnPrior->setObjectName(QStringLiteral("btnPrior"));
    btnNext = new QPushButton(QStringLiteral(">"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    Button1 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Печать "), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    btnLekar = new QPushButton(QStringLiteral("Лекарства"), this);
    btnLekar->setObjectName(QStringLiteral("btnLekar"));
    for (QPushButton* button : {btnPrior, btnNext, Button1, Button2, btnLekar}) {
        // Keeps Enter from pressing one of these buttons while the focus is elsewhere in the
        // dialog.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Items 0 and 1 are the two arrows, so the gap falls between them and the other buttons.
    buttons->insertStretch(2);

    connect(btnPrior, &QPushButton::clicked, this, [this] { DBNavigator1Click(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { DBNavigator1Click(true); });
    // done() hides the dialog, and hideEvent then leads to FormClose, so closing by the button and
    // by Escape clean up alike.
    connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(btnLekar, &QPushButton::clicked, this, [this] { btnLekarClick(); });
    return buttons;
}

// ---- Opening ----------------------------------------------------------------------------

void TFormMTL::Enter2MTL(const QDate& reportEnd) {
    reportEnd_ = reportEnd;
    MTLSQL.close();
    MTLSQL2.close();
    openSheets();
    MTLSQL.first();
    ReadSheetDetail(true);
    switch (MTLSQL.integer("VIDMTL")) {
    case 0:
        platform::ui::execModal(*this);
        break;
    case 1:
        platform::ui::execModal(*fmMTLUSL_);
        break;
    default:
        break; // a sheet of no known kind has no view
    }
}

void TFormMTL::openSheets() {
    MTLSQLQuery.setParam("p_ID_ILL", card_.caseRecord().field("ID_ILL"));
    // Both the sheet and its register carry a payment source: the sheet's is meant.
    MTLSQLQuery.setMacro(
        "oplat", core::runState().payMode() == 1 ? QStringLiteral(" and mtl.oplat=1") : QString());
    // Opening discards earlier calculated values, so they are worked out again straight
    // afterwards, for every sheet at once.
    MTLSQL.setTable(MTLSQLQuery.open());
    calculateSheets();
}

// Fills the fields no column holds, row by row, by row number and without moving the current row.
// Stepping between sheets therefore needs no recalculation.
void TFormMTL::calculateSheets() {
    const platform::fb::ResultTable& t = MTLSQL.table();
    for (int row = 0; row < MTLSQL.count(); ++row) {
        for (int i = 1; i <= 3; ++i) {
            MTLSQL.setCalculated(
                row, QStringLiteral("kvd%1").arg(i),
                DoctorActionText(nullable(t, row, QStringLiteral("ACCOMP_L%1").arg(i)),
                                 reportEnd_));
        }
        MTLSQL.setCalculated(row, "KACH", SheetCodeText("KACH", nullable(t, row, "KASH_MES")));
        MTLSQL.setCalculated(row, "kur", SheetCodeText("kur", nullable(t, row, "KURACIA")));
        MTLSQL.setCalculated(row, "extr", SheetCodeText("extr", nullable(t, row, "EXTREN")));
        MTLSQL.setCalculated(row, "inter", SheetCodeText("inter", nullable(t, row, "INTERRUPT")));
        MTLSQL.setCalculated(row, "inten", IntensiveText(nullable(t, row, "INTENSIV"), reportEnd_));
        // What is left of the sheet's cost after the three other parts: 10000 less 3000, 500 and 0
        // gives 6500.
        const double terPr =
            TerritorialPart(t.number(row, "OCNCOST"), t.number(row, "MOD_FFOMS_COST"),
                            t.number(row, "MOD_ZIZAD_COST"), t.number(row, "ONECH_COST"));
        MTLSQL.setCalculated(row, "TER_PR", terPr);
        // A sheet paid wholly by the other parts has no bed-day tariff of its own.
        MTLSQL.setCalculated(row, "cost_onekd", terPr == 0 ? 0.0 : bedDayCost(row));
        MTLSQL.setCalculated(row, "spec_name", specialityName(row));
    }
}

// Looks up the price of one bed-day for a sheet. It returns 0 whenever there is nothing to look
// up: a work year before 2011, a sheet whose VIDMTL is not 0, a code that cannot be split, or no
// matching price.
double TFormMTL::bedDayCost(int row) {
    const platform::fb::ResultTable& t = MTLSQL.table();
    if (core::runState().workYear() < 2011 || t.integer(row, "VIDMTL") != 0) {
        return 0;
    }
    const BedDayKey key = BedDayKeyOf(t.text(row, "KOD_MES"));
    if (!key.found) {
        return 0;
    }
    // 0 asks the query to take the level from the institution itself.
    get_costonekd.setParam("ur", 0);
    // The tariff is the case's own institution's, whatever the main window shows.
    platform::fb::Query institution(
        zrDBase_.MainSDB(), QStringLiteral("select r.lpu from reports r where r.repn=:repn"));
    institution.setParam(QStringLiteral("repn"), t.value(row, t.requireColumn("REPN")));
    const platform::fb::ResultTable lpu = institution.open();
    // A register that is not found passes a null institution, which joins to nothing, so the cost
    // comes out as 0.
    get_costonekd.setParam("lpu", lpu.rowCount() > 0 ? lpu.value(0, 0) : QVariant());
    get_costonekd.setParam("tip", key.tip);
    get_costonekd.setParam("voz", key.voz);
    // The discharge date comes from the case card and not from the sheet, so every sheet of a case
    // is priced on the same day.
    get_costonekd.setParam("out_stac", card_.caseRecord().field("OUT_STAC"));
    get_costonekd.setParam("ts", key.ts);
    const platform::fb::ResultTable cost = get_costonekd.open();
    return cost.rowCount() > 0 ? cost.number(0, 0) : 0;
}

// Empty for work years up to 2014. After that a sheet without PRVS shows its VR_SPEC as it stands;
// otherwise the code is resolved to names through qVRdata.
QString TFormMTL::specialityName(int row) {
    const platform::fb::ResultTable& t = MTLSQL.table();
    if (core::runState().workYear() <= 2014) {
        return {};
    }
    const qint64 prvs = t.integer(row, "PRVS");
    if (prvs == 0) {
        return t.text(row, "VR_SPEC");
    }
    qVRdata.setParam("kod", QString::number(prvs));
    const platform::fb::ResultTable names = qVRdata.open();
    QStringList joined;
    for (int r = 0; r < names.rowCount(); ++r) {
        joined << names.text(r, "MSPNAME");
    }
    // The query returns shorter codes first, so the broader speciality stands before the narrower
    // one, parted by a backslash.
    return joined.join(QStringLiteral(" \\ "));
}

// Reads everything that belongs to the current sheet only. It must run after each move in MTLSQL,
// and showSheet comes last because the boxes also read the datasets opened here.
void TFormMTL::ReadSheetDetail(bool withDiagnoses) {
    const QVariant idIll = MTLSQL.field("ID_ILL");
    const QVariant nomMtl = MTLSQL.field("NOM_MTL");
    // With no current sheet the case's own identifier is passed, but the sheet number stays null
    // and matches no row, so the second dataset opens empty.
    MTLSQL2Query.setParam("p_ID_ILL", idIll.isValid() ? idIll : card_.caseRecord().field("ID_ILL"));
    MTLSQL2Query.setParam("p_NOM_MTL", nomMtl);
    MTLSQL2.setTable(MTLSQL2Query.open());
    if (!MTLSQL.isNull("KOD_MES_IT")) {
        qMesITQuery.setParam("p_Kod_MES", MTLSQL.field("KOD_MES_IT"));
        qMesIT.setTable(qMesITQuery.open());
    } else {
        // No standard of intensive care: none of the previous sheet's shows.
        qMesIT.close();
    }
    OTPUSKSQLQuery.setParam("p_id_ill", idIll);
    OTPUSKSQLQuery.setParam("p_nom_mtl", nomMtl);
    OTPUSKSQL.setTable(OTPUSKSQLQuery.open());
    OTPUSKSQLAfterOpen();
    if (withDiagnoses) {
        qDiagsQuery.setParam("mtl_id", MTLSQL.field("ID"));
        qDiags.setTable(qDiagsQuery.open());
        // Needs MTLSQL2 of the same sheet, opened above, for the complications and their names.
        diagsModel_->setTable(SheetDiagnoses(MTLSQL, MTLSQL2, qDiags));
    }
    showSheet();
}

void TFormMTL::OTPUSKSQLAfterOpen() {
    // Kept for Button2Click, so the print carries the leave labels exactly when the window shows
    // the block.
    printLeaveLabels_ = OTPUSKSQL.count() > 0;
    otpModel_->setTable(OTPUSKSQL.table());
    OtpBlock->setVisible(printLeaveLabels_);
}

void TFormMTL::UpdatePaymentLabel() {
    lb_VidOp->setText(PaymentLabel(MTLSQL.integer("OPLAT")).value_or(QString()));
}

void TFormMTL::showSheet() {
    struct Binding {
        const char* key;
        const FormDataset* dataset;
        const char* field;
        bool money;
    };
    // Ties each box to a dataset and field. The numbered names follow the join order of the
    // queries: the plain NAME of MTLSQL fills the bed profile, NAME_1 and NAME_2 the two
    // standards, while the box called NAME shows the patient's name from MTLSQL2. Adding a table
    // to a query can shift these numbers.
    const Binding bindings[] = {
        {"NOM_MTL", &MTLSQL, "NOM_MTL", false},
        {"STARTD", &MTLSQL, "STARTD", false},
        {"FINISH", &MTLSQL, "FINISH", false},
        {"OTDELENIE", &MTLSQL, "OTDELENIE", false},
        {"PROF_NAME", &MTLSQL, "NAME", false},
        {"NOMIB", &MTLSQL2, "NOMIB", false},
        {"SERIA", &MTLSQL2, "SERIA", false},
        {"NUMBER", &MTLSQL2, "NUMBER", false},
        {"DR", &MTLSQL2, "DR", false},
        {"FAMILY", &MTLSQL2, "FAMILY", false},
        {"NAME", &MTLSQL2, "NAME", false},
        {"FATHER", &MTLSQL2, "FATHER", false},
        {"KOD_MES", &MTLSQL, "KOD_MES", false},
        {"STAC_DIAG", &MTLSQL, "STAC_DIAG", false},
        {"DIAG_NAME", &MTLSQL, "NAIM", false},
        {"STAN_OBSL_NAME", &MTLSQL, "NAME_1", false},
        {"STAN_LECEN_NAME", &MTLSQL, "NAME_2", false},
        {"KACH", &MTLSQL, "KACH", false},
        {"RES_NAME", &MTLSQL, "NAME_3", false},
        {"ISHOD_NAME", &MTLSQL, "NAME_4", false},
        {"KUR", &MTLSQL, "kur", false},
        {"EXTR", &MTLSQL, "extr", false},
        {"INTEN", &MTLSQL, "inten", false},
        {"INTER", &MTLSQL, "inter", false},
        {"KOD_MES_IT", &MTLSQL, "KOD_MES_IT", false},
        {"SROK", &qMesIT, "SROK", false},
        {"DREANIM", &MTLSQL, "DREANIM", false},
        // The name of the reanimation diagnosis itself.
        {"DREANIM_NAME", &MTLSQL2, "NAIM_3", false},
        {"APP_KD", &MTLSQL, "APP_KD", false},
        {"SPEC_NAME", &MTLSQL, "spec_name", false},
        {"VR_FIO", &MTLSQL, "VR_FIO", false},
        {"OCNCOST", &MTLSQL, "OCNCOST", true},
        {"COST_ONEKD", &MTLSQL, "cost_onekd", true},
        {"TER_PR", &MTLSQL, "TER_PR", true},
        {"KSGUR", &MTLSQL, "ksgUR", false},
        {"COST_KSG", &MTLSQL, "cost_KSG", true},
        {"DOPCOST", &MTLSQL, "DOPCOST", true},
    };
    for (const Binding& b : bindings) {
        // The box is used without a check, so each key above needs one created in buildLayout.
        QLineEdit* edit = box(QString::fromLatin1(b.key));
        const QString field = QString::fromLatin1(b.field);
        // A dataset not read yet, or without the column, shows nothing.
        if (!b.dataset->isOpen() || b.dataset->fieldIndex(field) < 0) {
            edit->clear();
            continue;
        }
        // Money is formatted from the value, the rest takes the dataset's own text. A null leaves
        // a money box blank.
        edit->setText(b.money ? moneyText(b.dataset->field(field)) : b.dataset->text(field));
    }
}

// ---- Handlers ----------------------------------------------------------------------------

void TFormMTL::FormShow() {
    // The same limit as in bedDayCost, which gives no cost before 2011; the row is hidden rather
    // than shown with zeros.
    const bool withCost = core::runState().workYear() > 2010;
    lbCostOneKd->setVisible(withCost);
    box("cost_onekd")->setVisible(withCost);
    UpdatePaymentLabel();
    showSheet();
}

// Moves one sheet and refreshes all that depends on it. At the first or last sheet the dataset
// does not move, and the same sheet is simply read again.
void TFormMTL::DBNavigator1Click(bool next) {
    if (next) {
        MTLSQL.next();
    } else {
        MTLSQL.prior();
    }
    UpdatePaymentLabel();
    ReadSheetDetail(true);
    if (MTLSQL.integer("VIDMTL") == 1) {
        // done() hides this window at once and so calls FormClose through hideEvent. The flag
        // makes FormClose leave the datasets open for the other view, and it can be lowered as
        // soon as done() returns.
        HandingOver = true;
        done(QDialog::Rejected);
        HandingOver = false;
        fmMTLUSL_->ShowModeless();
    }
}

void TFormMTL::ShowModeless() {
    show();
    raise();
}

// Escape closes, 1 goes to the previous sheet and 2 to the next. The result says whether the key
// was used, so callers pass on only the others.
bool TFormMTL::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Escape:
        done(QDialog::Rejected);
        return true;
    case Qt::Key_1:
        DBNavigator1Click(false);
        return true;
    case Qt::Key_2:
        DBNavigator1Click(true);
        return true;
    default:
        return false;
    }
}

void TFormMTL::keyPressEvent(QKeyEvent* event) {
    // Combinations such as Ctrl+1 are left to the dialog's usual handling.
    if (event->modifiers() == Qt::NoModifier && FormKeyDown(event->key())) {
        return;
    }
    QDialog::keyPressEvent(event);
}

// A focused box or grid receives a key before the dialog does and might consume it, so the sheet
// keys are caught on their way to the children. Keys sent to the dialog itself are left to
// keyPressEvent, which keeps one press from being handled twice.
bool TFormMTL::eventFilter(QObject* watched, QEvent* event) {
    if (watched != this && event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && FormKeyDown(key->key())) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormMTL::btnLekarClick() {
    fmLekar_->Enter2Lekar(MTLSQL.field("ID"));
}

void TFormMTL::Button2Click() {
    // Created at the first print and kept afterwards, so the fields below are filled again for
    // each print.
    if (!formPrintM_) {
        formPrintM_ = std::make_unique<TFormPrintM>(*this);
    }
    TFormPrintM& print = *formPrintM_;
    print.NameLPU = card_.institutionName();
    print.TekDate = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    print.QRLStacName = card_.hospitalName();
    // Chooses which field the print reads the bed-days from. A pay mode other than 1 or 2 leaves
    // the print's setting as it was.
    if (core::runState().payMode() == 1) {
        print.BedDaysField = QStringLiteral("KD");
    } else if (core::runState().payMode() == 2) {
        print.BedDaysField = QStringLiteral("KDFMTL");
    }
    print.DoctorFromSheet = core::runState().workYear() > 2009;
    print.PrintLeaveLabels = printLeaveLabels_;
    print.Preview(this);
    // The print is recorded only in login mode, under the case's ID_ILL, once Preview has
    // returned.
    if (core::runState().loginMode()) {
        zrDBase_.AuditPrint(QLatin1Char('P'), QString::number(card_.caseRecord().integer("ID_ILL")),
                            3);
    }
}

void TFormMTL::FormClose() {
    // During a hand-over the other view goes on with the same case, so nothing may be closed here.
    if (HandingOver) {
        return;
    }
    MTLSQL.close();
    MTLSQL2.close();
    qDiags.close();
    diagsModel_->clear();
}

void TFormMTL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window also sends a show event, a spontaneous one, and it must not
    // count as a new opening.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFormMTL::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising must not close the datasets, since the same sheet has to be there when the window
    // comes back.
    if (!event->spontaneous()) {
        FormClose();
    }
}

} // namespace reg
