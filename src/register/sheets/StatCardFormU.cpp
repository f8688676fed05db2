/*
 * Shows one treated hospital case as a read-only card, with its operations, a way to its sheets
 * and a print preview. Enter2Card drives it: it runs the queries, fills the calculated fields,
 * adds a tab per operation, chooses the operations dataset and only then shows the dialog modally.
 * The show event leads to FormActivate, which picks the field names and copies the current rows
 * into the boxes; the hide event leads to FormClose, which undoes the per-case state. One window
 * serves case after case, so what an opening adds must be taken back on closing. The boxes are
 * found by upper-case field name, so a page's keys decide what showCard reads.
 */
#include "register/sheets/StatCardFormU.h"

#include "core/data/DataConnections.h"
#include "core/data/RunState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/kit/ReestrSql.h"
#include "register/sheets/FormMTLU.h"
#include "register/sheets/FormPrintSU.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace reg {

namespace {

// The case with its card's lookups; the doctor comes from the last sheet,
// the payment source from the case's register.
const char* const StatSQLText =
    "select s.*, so2.*, kt.*, n1.*, n2.*, n3.*, n4.*, n5.*, n6.*, n7.*, n8.*, travm.*, dokum.*,\n"
    "br.*, np.*, y.*, v.name v_name, v.surname, v.patr_name, r.oplat, pt.terr_name pol_terr_name\n"
    "from stacion s\n"
    "join reports r on r.repn=s.repn\n"
    "join mtl m on m.id_ill=s.id_ill and m.nom_mtl=s.mtlcnt\n"
    "left join vrachi v on v.emp_id=m.iddokt\n"
    "left join socium2 so2 on s.socium = so2.socium_code\n"
    "left join kategor kt on s.kategor = kt.mykey\n"
    "left join nozolog n1 on s.napr_diag = n1.code\n"
    "left join nozolog n2 on s.stac_diags = n2.code\n"
    "left join nozolog n3 on s.comp1 = n3.code\n"
    "left join nozolog n4 on s.comp2 = n4.code\n"
    "left join nozolog n5 on s.comp3 = n5.code\n"
    "left join nozolog n6 on s.accomp1 = n6.code\n"
    "left join nozolog n7 on s.accomp2 = n7.code\n"
    "left join nozolog n8 on s.accomp3 = n8.code\n"
    "left join travm on s.travma = travm.mykey\n"
    "left join dokum on s.dokument = dokum.mykey\n"
    "left join branch br on s.otdelenie = br.id_tip and br.id_lpu = :p_LPU\n"
    "left join napravlen np on s.napravlen = np.kod\n"
    "left join yesno y on s.vov=y.mykey\n"
    "left join terr pt on cast(pt.terr_code as varchar(11)) = trim(s.pol_obl)\n"
    "where\n"
    "s.id_ill = :p_ID_ILL\n"
    "and s.repn = :p_REPN";

// The operations of a case with the name of each operation's service, read
// by one of two joins to the services book under one of two names.
QString operationsSql(const char* serviceJoin, const char* nameAlias) {
    // %1 stands in the select list and %2 after the joins, so the alias is passed first although
    // it is the second parameter. The left joins keep an operation whose service or anaesthesia
    // code has no match; only its name is then null.
    return QStringLiteral("SELECT\n"
                          "OPERAT.DATE_OPER,\n"
                          "OPERAT.TIME_OPER,\n"
                          "OPERAT.FIO,\n"
                          "LST_OPER.NAME lst_name,\n"
                          "LST_OPER.ID lst_id,\n"
                          "ANEST.NAME anest_name,\n"
                          "OPERAT.APP_ENDOK,\n"
                          "OPERAT.APP_LASER,\n"
                          "OPERAT.APP_KRIOG,\n"
                          "OPERAT.USLUG,\n"
                          "U.NAME %1\n"
                          "FROM OPERAT\n"
                          "left join lst_oper on operat.oper=lst_oper.id\n"
                          "%2\n"
                          "LEFT JOIN ANEST ON OPERAT.ANAESTHES = ANEST.ID\n"
                          "where\n"
                          "operat.id_ill = :ID_ILL")
        .arg(QLatin1String(nameAlias), QLatin1String(serviceJoin));
}

// Operations by the operations book.
QString stacSqlOperText() {
    // The period condition picks the name that was in force on the day of the operation; without
    // it a code with several periods would return the operation once for each. The codes are
    // compared as stored.
    return operationsSql("left join uslug u on u.uslug=operat.uslug and operat.date_oper "
                         "between u.date_beg and u.date_end",
                         "U_NAME");
}

// Operations by the services book (databases from version 300 on).
QString stacSqlOper14Text() {
    // Both codes are trimmed here, so one padded with blanks on either side still finds its
    // service. FormActivate reads the name under this alias.
    return operationsSql("left join uslug u on trim(u.uslug)=trim(operat.uslug) and "
                         "operat.date_oper between u.date_beg and u.date_end",
                         "uName");
}

// The calculated fields of the case record. Each name here is filled by calculateCard, and those
// with a coded value must also be known to CardCodeText, so a new field has to be added in all
// these places.
const QStringList& cardCalculatedFields() {
    static const QStringList fields{"FIO2",       "iPOL",     "GS",           "INTOXIC",
                                    "FIRST1",     "DIS_TIME", "SISHOD_LECE1", "SRES_LECHEN1",
                                    "BL1_POVOD1", "BL1_POL1", "RW_RESULT1",   "AIDS_RESULT1",
                                    "VR_FIO"};
    return fields;
}

// Each name is the stored column plus one closing character, and calculateOperations relies on
// that to find the column. A name of another pattern would send it to the wrong column.
const QStringList& operationCalculatedFields() {
    static const QStringList fields{"APP_ENDOK1", "APP_LASER1", "APP_KRIOG1"};
    return fields;
}

} // namespace

// ---- Plain rules ---------------------------------------------------------------------

QString CardFio2(const QString& family, const QString& name, const QString& father) {
    // left(1) of an empty string is empty, so no length check is needed: a surname with both other
    // parts empty gives the surname, a blank and two dots.
    return family + QLatin1Char(' ') + name.left(1) + QLatin1Char('.') + father.left(1) +
           QLatin1Char('.');
}

// Codes count from 1 in the lists, so INTOXIC with code 2 gives the second text. A code outside
// the list gives the set's fallback: a question mark for IPOL and GS, nothing for the others.
// BL1_POL1 has the same words as IPOL but the empty fallback.
QString CardCodeText(const QString& calculatedField, const QVariant& code) {
    static const QHash<QString, QPair<QStringList, QString>> sets{
        {"IPOL", {{"муж.", "жен."}, "?"}},
        {"GS", {{"город", "село"}, "?"}},
        {"INTOXIC", {{"алкогольного", "наркотического", "алког. и наркот."}, {}}},
        {"FIRST1",
         {{"первично", "повторно", "по экстренным показаниям", "в плановом порядке"}, {}}},
        {"DIS_TIME", {{"в первые 6 часов", "в теч. 7-24 часов", "позднее 24-х часов"}, {}}},
        {"SISHOD_LECE1",
         {{"выписан", "в т.ч. в дневной стационар", "в круглосуточный стационар",
           "переведён в другой стационар", "уход (самовольный или с разрешения)",
           "переведён на амбулаторное лечение", "переведен в другое отделение",
           "продолжает лечение в отделении", "смерть"},
          {}}},
        {"SRES_LECHEN1",
         {{"выздоровление", "улучшение", "без перемен", "ухудшение", "здоров", "смерть"}, {}}},
        {"BL1_POVOD1",
         {{"по болезни", "по уходу", "по карантину и бактерионосительству",
           "в связи с сан/кур лечением", "по беременности и родам"},
          {}}},
        {"BL1_POL1", {{"муж.", "жен."}, {}}},
    };
    // Upper-casing lets callers write the name as the dataset does: "iPOL" finds the set "IPOL".
    const QString field = calculatedField.toUpper();
    // Text that is not a number also becomes 0 here, since toLongLong returns 0 when it fails.
    const qint64 value = code.isValid() && !code.isNull() ? code.toLongLong() : 0;
    // These two fields have texts for 2 and 3 only; 0, 1 and a null code leave the box empty. They
    // stand apart because the lists below start at 1.
    if (field == "RW_RESULT1" || field == "AIDS_RESULT1") {
        return value == 2   ? QStringLiteral("обследован")
               : value == 3 ? QStringLiteral("не обследован")
                            : QString();
    }
    // Here 0 has a text of its own, so a null code reads as not used rather than as unknown.
    if (field == "APP_ENDOK1" || field == "APP_LASER1" || field == "APP_KRIOG1") {
        return value == 0   ? QStringLiteral("не исп.")
               : value == 1 ? QStringLiteral("испол.")
                            : QString();
    }
    const auto it = sets.constFind(field);
    if (it == sets.constEnd()) {
        return {};
    }
    const QStringList& texts = it->first;
    // The range is checked on the 64-bit value before it is narrowed to int, so a huge code cannot
    // wrap round into a valid index.
    return value >= 1 && value <= texts.size() ? texts.at(int(value - 1)) : it->second;
}

// Leading zeros do no harm: an ending of "0000300" gives 300. An ending such as "2.5.300" is
// refused, because the dots fall within the seven characters. A shorter version is taken whole,
// and an empty one throws.
int VersionNumber(const QString& dbVersion) {
    const QString tail = dbVersion.right(7);
    bool ok = false;
    const int number = tail.trimmed().toInt(&ok);
    // The number is parsed from the trimmed text, so blanks are refused by a separate comparison:
    // "    300" throws although its digits are valid.
    if (!ok || tail.trimmed() != tail) {
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(tail).toStdString());
    }
    return number;
}

// The comparison is made on text, so it holds only while dates are rendered as day.month.year with
// leading zeros. A change of that format would make the zero date count as a real one.
bool SickLeaveShown(const QString& openingDateText) {
    return openingDateText != QStringLiteral("30.12.1899");
}

// ---- The card -----------------------------------------------------------------------

TStatCardForm::TStatCardForm(core::DataConnections& zrDBase, QWidget* parent)
    : QDialog(parent), StatSQLQuery(zrDBase.MainSDB(), QString::fromUtf8(StatSQLText)),
      StacSQLOperQuery(zrDBase.MainSDB(), stacSqlOperText()),
      StacSQLOper14Query(zrDBase.MainSDB(), stacSqlOper14Text()), StatSQL(cardCalculatedFields()),
      StacSQLOper(operationCalculatedFields()), StacSQLOper14(operationCalculatedFields()),
      StatSQLOperDS(&StacSQLOper), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("StatCardForm"));
    setWindowTitle(QStringLiteral("Карта выбывшего из стационара"));
    platform::widgets::keepDialogPlacement(*this);
    buildLayout();
    // Made after the layout because it is handed this card, whose hospitalName reads a label that
    // buildLayout creates.
    formMTL_ = std::make_unique<TFormMTL>(zrDBase, *this);
    // The card sees the keys before its boxes and buttons do.
    installEventFilter(this);
    // findChildren covers the widgets that exist at this moment, so this has to follow
    // buildLayout; a widget added to the card later needs the filter installed by hand. Operation
    // tabs are not widgets and need nothing.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

// Defined here, where TFormMTL and TFormPrintS are complete types: the header only declares them,
// and the unique_ptr members need the full types to delete their objects.
TStatCardForm::~TStatCardForm() = default;

// The key is stored in upper case because box() looks it up that way. Keys must be unique over the
// whole card: a second box with the same key would replace the first in boxes_, and the first
// would stay unfilled.
QLineEdit* TStatCardForm::addBox(const QString& key) {
    QLineEdit* edit = platform::widgets::valueBox(this, key);
    boxes_.insert(key.toUpper(), edit);
    return edit;
}

void TStatCardForm::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeading());
    TabbedNotebook1 = new QTabWidget(this);
    TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
    layout->addWidget(TabbedNotebook1, 1);
    // The pages are taller than a small screen: each scrolls in its tab.
    TabbedNotebook1->addTab(platform::widgets::scrollable(buildFirstPage()),
                            QStringLiteral("Лист 1"));
    TabbedNotebook1->addTab(platform::widgets::scrollable(buildSecondPage()),
                            QStringLiteral("Лист 2"));
    layout->addLayout(buildSickLeave());
    layout->addLayout(buildButtons());

    // The signals are connected after everything is built. A tab widget reports a change of page
    // as soon as its first tab is added, and TabbedNotebook1Change would then look for sick-leave
    // boxes that do not exist yet.
    connect(ButtonMTL, &QPushButton::clicked, this, [this] { ButtonMTLClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(1); });
    connect(tbcOper, &QTabBar::currentChanged, this, [this](int index) { tbcOperChange(index); });
    connect(TabbedNotebook1, &QTabWidget::currentChanged, this,
            [this] { TabbedNotebook1Change(); });
}

QWidget* TStatCardForm::buildHeading() {
    auto* heading =
        new QLabel(QStringLiteral("СТАТИСТИЧЕСКАЯ КАРТА ВЫБЫВШЕГО ИЗ СТАЦИОНАРА"), this);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignHCenter);
    return heading;
}

// Passing addBox as the maker of the boxes enters them in boxes_, which is where showCard and
// box() find them.
void TStatCardForm::graph(QGridLayout* grid, const QString& caption, const QStringList& keys) {
    platform::widgets::captionedRow(*grid, caption, keys,
                                    [this](const QString& key) { return addBox(key); });
}

// The patient, the admission and the discharge: graphs 1 to 25.1.
QWidget* TStatCardForm::buildFirstPage() {
    auto* page1 = new QWidget;
    auto* grid1 = new QGridLayout(page1);
    LabelSTAC = new QLabel(page1);
    LabelSTAC->setObjectName(QStringLiteral("LabelSTAC"));
    grid1->addWidget(new QLabel(QStringLiteral("Тип стационара:")), 0, 0);
    grid1->addWidget(LabelSTAC, 0, 1);
    graph(grid1, QStringLiteral("1. Код пациента*"), {"NOMIB"});
    graph(grid1, QStringLiteral("2. Ф.И.О."), {"FIO2"});
    graph(grid1, QStringLiteral("3. Пол"), {"iPOL"});
    graph(grid1, QStringLiteral("4. Дата рождения"), {"DR"});
    // The case query returns several columns called NAME, and the keys number the repeats in the
    // order of the select list: NAME_1 from kt, NAME_2 from travm, NAME_3 from dokum, NAME_4 from
    // np. Reordering that list would put the wrong texts into these boxes.
    graph(grid1, QStringLiteral("5. Документ, удостов. личность"),
          {"NAME_3", "D_SERIA", "D_NOMBER"});
    graph(grid1, QStringLiteral("6. Адрес регистрации по месту жительства"),
          {"PUNCT", "STRIT", "HOUSE", "COURP", "FLAT"});
    graph(grid1, QStringLiteral("7. Код территории проживания"), {"OBL", "~Житель:", "GS"});
    graph(grid1, QStringLiteral("8. Страховой полис (серия, номер)"), {"SERIA", "NUMBER"});
    graph(grid1, QStringLiteral("9. Вид оплаты"), {"G9"});
    graph(grid1, QStringLiteral("10. Социальный статус"), {"SOCIUM_NAME"});
    graph(grid1, QStringLiteral("11. Категория льготности"), {"NAME_1"});
    graph(grid1, QStringLiteral("12. Кем направлен"), {"NAME_4"});
    graph(grid1, QStringLiteral("13. Кем доставлен"), {"G13"});
    // The eight joins to nozolog are numbered in the same way: n1 gives NAIM, n2 gives NAIM_1, and
    // so on up to n8 with NAIM_7. Each code box must stay paired with the join made on its own
    // column.
    graph(grid1, QStringLiteral("14. Диагноз направившего учреждения"), {"NAPR_DIAG", "NAIM"});
    graph(grid1, QStringLiteral("15. Диагноз приемного отделения"), {"ADM_DIAG"});
    graph(grid1, QStringLiteral("16. Доставлен в состоянии опьянения"), {"INTOXIC"});
    graph(grid1, QStringLiteral("17. Госпитализирован в текущем году"), {"FIRST1"});
    graph(grid1, QStringLiteral("18. Доставлен от начала заболевания"), {"DIS_TIME"});
    graph(grid1, QStringLiteral("19. Травма"), {"NAME_2"});
    graph(grid1, QStringLiteral("20. Дата поступления"), {"IN_STAC", "~Время", "IN_STAC_T"});
    graph(grid1, QStringLiteral("21. Название отделения"), {"BR_NAME"});
    graph(grid1, QStringLiteral("22. Дата выписки (смерти)"), {"OUT_STAC", "~Время", "OUT_STAC_T"});
    graph(grid1, QStringLiteral("23. Продолжительность госпитализации (койко-дней)"), {"KD"});
    graph(grid1, QStringLiteral("24. Исход госпитализации"), {"SISHOD_LECE1"});
    graph(grid1, QStringLiteral("24.1. Результат госпитализации"), {"SRES_LECHEN1"});
    graph(grid1, QStringLiteral("25. Листок нетрудоспособности: полных лет, пол"),
          {"BL1_VOZR", "BL1_POL1"});
    graph(grid1, QStringLiteral("25.1. Причина выдачи"), {"BL1_POVOD1"});
    // The card has no field for these two graphs: showCard clears every key made of G and a
    // number.
    for (const char* key : {"G9", "G13"}) {
        box(QString::fromLatin1(key))->setEnabled(false);
    }
    grid1->setRowStretch(grid1->rowCount(), 1);
    return page1;
}

// Operations, diagnoses and the doctor: graphs 27 to 31.
QWidget* TStatCardForm::buildSecondPage() {
    auto* page2 = new QWidget;
    auto* grid2 = new QGridLayout(page2);
    grid2->addWidget(new QLabel(QStringLiteral("27. Хирургические операции")), 0, 0, 1, 2);
    tbcOper = new QTabBar(page2);
    tbcOper->setObjectName(QStringLiteral("tbcOper"));
    // This tab is permanent. A case with no operations keeps it, and StacSQLOperAfterOpen numbers
    // the further ones from 2.
    tbcOper->addTab(QStringLiteral("Операция 1"));
    grid2->addWidget(tbcOper, 1, 0, 1, 2);
    graph(grid2, QStringLiteral("Дата, час"), {"DATE_OPER", "TIME_OPER"});
    graph(grid2, QStringLiteral("Хирург"), {"FIO"});
    graph(grid2, QStringLiteral("Операция (код, наименование)"), {"OPER_KOD", "OPER_NAME"});
    graph(grid2, QStringLiteral("Анестезия"), {"ANEST_NAME"});
    graph(grid2, QStringLiteral("Эндокринологическая"), {"APP_ENDOK1"});
    graph(grid2, QStringLiteral("Криогенная"), {"APP_KRIOG1"});
    graph(grid2, QStringLiteral("Лазерная"), {"APP_LASER1"});
    graph(grid2, QStringLiteral("28. Обследован: RW"), {"RW_RESULT1", "~ВИЧ", "AIDS_RESULT1"});
    graph(grid2, QStringLiteral("29. Диагноз: основной"), {"STAC_DIAGS", "NAIM_1"});
    graph(grid2, QStringLiteral("осложнения"), {"COMP1", "NAIM_2"});
    graph(grid2, QString(), {"COMP2", "NAIM_3"});
    graph(grid2, QString(), {"COMP3", "NAIM_4"});
    graph(grid2, QStringLiteral("сопутствующие"), {"ACCOMP1", "NAIM_5"});
    graph(grid2, QString(), {"ACCOMP2", "NAIM_6"});
    graph(grid2, QString(), {"ACCOMP3", "NAIM_7"});
    graph(grid2, QStringLiteral("30. Оказана медицинская помощь"), {"G30"});
    graph(grid2, QStringLiteral("31. Проведена экспертиза"), {"G31"});
    graph(grid2, QStringLiteral("ФИО лечащего врача"), {"VR_FIO"});
    graph(grid2, QStringLiteral("Дата заполнения"), {"DZ"});
    for (const char* key : {"G30", "G31"}) {
        box(QString::fromLatin1(key))->setEnabled(false);
    }
    // The graphs stand at the top; a short page leaves its space below them.
    grid2->setRowStretch(grid2->rowCount(), 1);
    return page2;
}

// The sick-leave dates lie outside the pages.
QLayout* TStatCardForm::buildSickLeave() {
    // Being outside the tabs, these widgets do not disappear with the first page;
    // TabbedNotebook1Change hides them when the second is chosen.
    auto* sickLeave = new QHBoxLayout;
    LabelBLStart = platform::widgets::label(
        this, "LabelBLStart", QStringLiteral("25. Листок нетрудоспособности: открыт"));
    LabelBLEnd = platform::widgets::label(this, "LabelBLEnd", QStringLiteral("закрыт"));
    sickLeave->addWidget(LabelBLStart);
    sickLeave->addWidget(addBox(QStringLiteral("BL1_START")));
    sickLeave->addWidget(LabelBLEnd);
    sickLeave->addWidget(addBox(QStringLiteral("BL1_END")));
    sickLeave->addStretch();
    return sickLeave;
}

QLayout* TStatCardForm::buildButtons() {
    auto* buttons = new QHBoxLayout;
    ButtonMTL = new QPushButton(QStringLiteral(" >> Просмотр МТЛ <<"), this);
    ButtonMTL->setObjectName(QStringLiteral("ButtonMTL"));
    Button1 = new QPushButton(QStringLiteral("Печать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton* button : {ButtonMTL, Button1, Button2}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter pressed in a
        // box would then click one of them.
        button->setAutoDefault(false);
    }
    buttons->addWidget(ButtonMTL);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    return buttons;
}

QString TStatCardForm::institutionName() const {
    // Calling an empty std::function throws, so an opener that has set no label source gets an
    // empty name instead.
    return InstitutionLabel ? InstitutionLabel() : QString();
}

// The label is the only store of this name, so it is right only once Enter2Card has set it for the
// current case.
QString TStatCardForm::hospitalName() const {
    return LabelSTAC->text();
}

// ---- Opening ---------------------------------------------------------------------------

void TStatCardForm::Enter2Card(const QVariant& idIll, const QVariant& repn, const QVariant& lpu,
                               const QString& careTypeName, bool hasSheets,
                               const QDate& reportEnd) {
    reportEnd_ = reportEnd;
    StatSQL.close();
    StacSQLOper.close();
    StacSQLOper14.close();
    // A version without a number is no reason to refuse the card: the
    // database is then taken to have the current services book.
    int version = kServicesBookVersion;
    try {
        version = VersionNumber(core::runState().dbVersion());
    } catch (const std::invalid_argument&) {
    }
    StatSQLQuery.setParam("p_ID_ILL", idIll);
    StatSQLQuery.setParam("p_REPN", repn);
    StatSQLQuery.setParam("p_LPU", lpu);
    // The joins to reports and mtl are inner ones: a case without its register, or without the
    // sheet whose number equals s.mtlcnt, gives no row and the card opens empty.
    StatSQL.setTable(StatSQLQuery.open());
    calculateCard();

    // An empty register opens an empty card: its operations are those of no case.
    const QVariant caseId = StatSQL.field("ID_ILL");
    // The case id is read back from the opened record instead of being taken from idIll. A null id
    // matches no row, so the operations can't belong to a case the card does not show.
    StacSQLOperQuery.setParam("ID_ILL", caseId);
    StacSQLOper.setTable(StacSQLOperQuery.open());
    calculateOperations(StacSQLOper);
    // Has to follow setTable, since it counts the rows of StacSQLOper to add the tabs.
    StacSQLOperAfterOpen();
    // Version 299 shows StacSQLOper, version 300 shows StacSQLOper14. The first dataset is opened
    // in both cases because the tabs are counted from it and the print form is built on it.
    if (version >= kServicesBookVersion) {
        StacSQLOper14Query.setParam("ID_ILL", caseId);
        StacSQLOper14.setTable(StacSQLOper14Query.open());
        calculateOperations(StacSQLOper14);
        StatSQLOperDS = &StacSQLOper14;
    } else {
        StatSQLOperDS = &StacSQLOper;
    }
    LabelSTAC->setText(careTypeName);
    ButtonMTL->setEnabled(hasSheets);
    // The window keeps its page from the previous case, so it is set back to the first.
    TabbedNotebook1->setCurrentIndex(0);
    // Must come last: the show event it causes fills the boxes from the datasets and from
    // StatSQLOperDS, and the call blocks until the card is closed.
    platform::ui::execModal(*this);
}

void TStatCardForm::calculateCard() {
    for (int row = 0; row < StatSQL.count(); ++row) {
        const platform::fb::ResultTable& t = StatSQL.table();
        StatSQL.setCalculated(
            row, "FIO2",
            CardFio2(t.text(row, "FAMILY"), t.text(row, "NAME"), t.text(row, "FATHER")));
        // Pairs of a calculated field and the column holding its code. The names follow no common
        // pattern, so they are listed, unlike those of the operations.
        const std::pair<const char*, const char*> coded[] = {
            {"iPOL", "POL"},
            {"GS", "G_S"},
            {"INTOXIC", "INTOXICAT"},
            {"FIRST1", "FIRST"},
            {"DIS_TIME", "DISE_TIME"},
            {"SISHOD_LECE1", "SISHOD_LECE"},
            {"SRES_LECHEN1", "SRES_LECHEN"},
            {"BL1_POVOD1", "BL1_POVOD"},
            {"BL1_POL1", "BL1_POL"},
            {"RW_RESULT1", "RW_RESULT"},
            {"AIDS_RESULT1", "AIDS_RESULT"},
        };
        for (const auto& [field, source] : coded) {
            const int column = t.requireColumn(QString::fromLatin1(source));
            // A null column is passed as an invalid QVariant, which CardCodeText reads as 0: the
            // sex then shows a question mark and the other graphs stay empty.
            StatSQL.setCalculated(
                row, QString::fromLatin1(field),
                CardCodeText(QString::fromLatin1(field),
                             t.isNull(row, column) ? QVariant() : t.value(row, column)));
        }
        StatSQL.setCalculated(row, "VR_FIO",
                              VrFio(core::runState().workYear(), t.text(row, "SURNAME"),
                                    t.text(row, "V_NAME"), t.text(row, "PATR_NAME"),
                                    t.text(row, "FIO")));
    }
}

void TStatCardForm::calculateOperations(FormDataset& operations) {
    for (int row = 0; row < operations.count(); ++row) {
        for (const QString& field : operationCalculatedFields()) {
            // Cuts the closing character to get the stored column: "APP_ENDOK1" is read from
            // "APP_ENDOK".
            const QString source = field.left(field.size() - 1);
            const int column = operations.table().requireColumn(source);
            operations.setCalculated(
                row, field,
                CardCodeText(field, operations.table().isNull(row, column)
                                        ? QVariant()
                                        : operations.table().value(row, column)));
        }
    }
}

// ---- Handlers ----------------------------------------------------------------------------

void TStatCardForm::FormActivate() {
    // Mode 1 takes the bed days from KDMTL and mode 2 from KDF; another mode leaves the field as
    // it was, KDMTL at the start. Button1Click makes the same choice for the print, and the two
    // must agree.
    if (core::runState().payMode() == 1) {
        kdField_ = QStringLiteral("KDMTL");
    } else if (core::runState().payMode() == 2) {
        kdField_ = QStringLiteral("KDF");
    }
    // The operations source was chosen by the version when the card opened.
    const bool services = StatSQLOperDS == &StacSQLOper14;
    // The code and the name must come from the same book: these fields are read from whichever
    // dataset StatSQLOperDS points to.
    operCodeField_ = services ? QStringLiteral("USLUG") : QStringLiteral("LST_ID");
    operNameField_ = services ? QStringLiteral("uName") : QStringLiteral("LST_NAME");
    showCard();
}

void TStatCardForm::showCard() {
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it) {
        const QString& key = it.key();
        // The hash gives the boxes in no fixed order, so no branch may depend on another box being
        // filled. "KD" stands for a field chosen by pay mode. The next test takes "G9" and "G31"
        // but not "GS", whose second character is no digit and which is read from the record like
        // any other field.
        if (key == "KD") {
            it.value()->setText(StatSQL.text(kdField_));
        } else if (key.startsWith("G") && key.size() <= 3 && key.at(1).isDigit()) {
            it.value()->clear(); // graphs shown without a value
        } else if (key == "ADM_DIAG" || key == "OPER_KOD" || key == "OPER_NAME" ||
                   key == "DATE_OPER" || key == "TIME_OPER" || key == "FIO" ||
                   key == "ANEST_NAME" || key.startsWith("APP_")) {
            continue; // the operation boxes follow the tabs
        } else {
            it.value()->setText(StatSQL.text(key));
        }
    }
    // The admission department's diagnosis is the case's main one.
    box("ADM_DIAG")->setText(StatSQL.text("NAIM_1"));
    showOperation();
    // Comes after the loop because it decides from the text of the BL1_START box, which must
    // already be that of this case.
    TabbedNotebook1Change();
}

// Shows the row the chosen dataset stands on and moves nothing; tbcOperChange positions it first.
void TStatCardForm::showOperation() {
    const FormDataset& operations = *StatSQLOperDS;
    box("DATE_OPER")->setText(operations.text("DATE_OPER"));
    box("TIME_OPER")->setText(operations.text("TIME_OPER"));
    box("FIO")->setText(operations.text("FIO"));
    box("OPER_KOD")->setText(operations.text(operCodeField_));
    box("OPER_NAME")->setText(operations.text(operNameField_));
    box("ANEST_NAME")->setText(operations.text("ANEST_NAME"));
    for (const QString& field : operationCalculatedFields()) {
        box(field)->setText(operations.text(field));
    }
}

void TStatCardForm::StacSQLOperAfterOpen() {
    // Keeps tbcOperChange from running here, while StatSQLOperDS may still point to the dataset of
    // the previous opening.
    const QSignalBlocker block(tbcOper);
    // Starts at 2 because the first tab is already there: three operations add two tabs, one or
    // none adds nothing. This counts on FormClose having cut the bar back to one tab.
    for (int n = 2; n <= StacSQLOper.count(); ++n) {
        tbcOper->addTab(QStringLiteral("Операция %1").arg(n));
    }
}

void TStatCardForm::tbcOperChange(int index) {
    FormDataset& operations = *StatSQLOperDS;
    // The row is found by rewinding and stepping, so it does not depend on where the dataset
    // stood: index 2 makes two steps and ends on the third operation. Tab order is therefore row
    // order.
    operations.first();
    for (int k = 0; k < index; ++k) {
        operations.next();
    }
    showOperation();
}

void TStatCardForm::TabbedNotebook1Change() {
    const bool shown =
        TabbedNotebook1->currentIndex() == 0 && SickLeaveShown(box("BL1_START")->text());
    // A caption without its date would read as a sick leave with no dates.
    for (QWidget* part : std::initializer_list<QWidget*>{LabelBLStart, LabelBLEnd, box("BL1_START"),
                                                         box("BL1_END")}) {
        part->setVisible(shown);
    }
}

bool TStatCardForm::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Escape:
        // Ends with the same result as the close button; left to QDialog, Escape would reject the
        // dialog.
        done(1);
        return true;
    case Qt::Key_Space:
        ButtonMTLClick();
        return true;
    case Qt::Key_1:
        TabbedNotebook1->setCurrentIndex(0);
        return true;
    case Qt::Key_2:
        TabbedNotebook1->setCurrentIndex(1);
        return true;
    default:
        return false;
    }
}

bool TStatCardForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with a modifier are passed on, which includes the digits of the keypad, as Qt marks
        // them with a modifier of their own. Returning true stops the event, so a space does not
        // also press the button that has the focus.
        if (key->modifiers() == Qt::NoModifier && FormKeyDown(key->key())) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStatCardForm::ButtonMTLClick() {
    // The date was kept by Enter2Card, so the sheets read their codes as on the end of this case's
    // report.
    formMTL_->Enter2MTL(reportEnd_);
}

void TStatCardForm::Button1Click() {
    // Made on the first print and kept for later cases, so the settings below are assigned anew
    // before each preview.
    if (!formPrintS_) {
        formPrintS_ = std::make_unique<TFormPrintS>(StatSQL, StacSQLOper);
    }
    formPrintS_->PrintSickLeaveDates = SickLeaveShown(StatSQL.text("BL1_START"));
    if (core::runState().payMode() == 1) {
        formPrintS_->BedDaysField = QStringLiteral("KDMTL");
    } else if (core::runState().payMode() == 2) {
        formPrintS_->BedDaysField = QStringLiteral("KDF");
    }
    formPrintS_->QRLStacName = LabelSTAC->text();
    formPrintS_->Preview(this);
    // The entry is written after Preview returns, and only in login mode, with the id taken from
    // the record that was shown.
    if (core::runState().loginMode()) {
        zrDBase_.AuditPrint(QLatin1Char('P'), QString::number(StatSQL.integer("ID_ILL")), 2);
    }
}

void TStatCardForm::FormClose() {
    // Removing tabs and changing the current one would otherwise call tbcOperChange and move the
    // dataset during closing.
    const QSignalBlocker block(tbcOper);
    // Tabs go from the end, so the permanent first one remains: with three, index 2 is removed and
    // then index 1.
    while (tbcOper->count() > 1) {
        tbcOper->removeTab(tbcOper->count() - 1);
    }
    tbcOper->setCurrentIndex(0);
    StacSQLOper14.close();
    // This dataset stays open after the card is hidden, so it is put back on its first row to
    // agree with the first tab.
    if (StatSQLOperDS == &StacSQLOper) {
        StacSQLOper.first();
    }
}

void TStatCardForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored. The
    // card is still open then, and its fields need not be chosen and filled again.
    if (!event->spontaneous()) {
        FormActivate();
    }
}

void TStatCardForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising also sends a hide event. Without this test it would remove the operation tabs and
    // close StacSQLOper14 while the card is still in use.
    if (!event->spontaneous()) {
        FormClose();
    }
}

} // namespace reg
