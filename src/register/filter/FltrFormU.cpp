/*
 * Runs the dialog in which a user narrows the register by one column or by one item of the
 * extra-filter menu. EnterFilter maps the field to a page, ShowPage leaves only that page visible
 * and refills its lookups, and the modal result decides what follows. On Set, WriteSelection puts
 * query fragments and their parameters into the caller's FilterSelection, then ChoiceOf builds the
 * terms of a client filter, kept for ClientFilterFor. EnterMenuPage reuses the same window and
 * keeps macros instead. The widgets live as long as the form, so entries made earlier are still
 * there on the next call.
 */
#include "register/filter/FltrFormU.h"

#include "core/data/CommonU.h"
#include "core/data/RegionalInsurers.h"
#include "core/data/SharedLists.h"
#include "platform/ui/ModalRunner.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/WindowPlacement.h"
#include "register/filter/FilterText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reg {
namespace widgets = platform::widgets;

namespace fltrsql {
// Standard codes are text and may carry letters anywhere, so the profile
// digits are compared as text with the profile number written out.
const char* const get_m_id_ill =
    "select m.id_ill from mtl m\n"
    " join profil pr on pr.tip_prof=m.pr_oms\n"
    " where m.repn=:repn and m.oplat=1 and trim(m.kod_mes)<>'' and\n"
    "       (\n"
    "       (char_length(m.kod_mes)<16 and substring(m.kod_mes from 2 for 2)<>"
    "iif(pr.prof_mes between 0 and 9,'0','')||pr.prof_mes) or\n"
    "       (char_length(m.kod_mes)=16 and substring(m.kod_mes from 4 for 3)<>"
    "iif(m.pr_fed between 0 and 9,'00',iif(m.pr_fed between 10 and 99,'0',''))||m.pr_fed)\n"
    "       )";
const char* const get_stac_id = "select s.id_ill from stacion s\n"
                                " where s.repn=:repn and s.out_stac=:out_stac";
} // namespace fltrsql

namespace {

// A page number is also the tab index, the index into PageCaptions and the position in Ui::pages.
// A new page therefore needs its number, its caption and its addPage call in the constructor at
// the same position, or fields open a neighbouring page.
enum Page {
    pgInterrupt = 0,
    pgIntensive = 1,
    pgKuracia = 2,
    pgKd = 3,
    pgResult = 4,
    pgIshod = 5,
    pgPol = 6,
    pgMes = 7,
    pgMkb = 8,
    pgMtl = 9,
    pgCost = 10,
    pgFio = 11,
    pgSeria = 12,
    pgNumber = 13,
    pgNomib = 14,
    pgDr = 15,
    pgProf = 16,
    pgRaion = 17,
    pgMesStac = 18,
    pgPension = 19,
    pgExtren = 20,
    pgComp = 21,
    pgKdf = 22,
    pgOper = 23,
    pgWeekDay = 24,
    pgExpert = 25,
    pgEkmp = 26,
    pgSvMes = 27,
    pgMesProfile = 28,
    pgOutDate = 29,
    pgModern = 30,
    pgCount = 31
};

// These codes go through QDialog::done, so they share its meaning: 0 is QDialog::Rejected, which
// is why Escape or closing the window comes out as a cancel without extra code.
enum Result { kCancel = 0, kSet = 1, kReset = 2 };

// The insurers of the region's own three buttons, in their order.
const int kInsurers[3] = {core::insurerCode(core::RegionalInsurer::Second),
                          core::insurerCode(core::RegionalInsurer::First),
                          core::insurerCode(core::RegionalInsurer::Third)};

// A lookup whose list, while dropped down, takes the Enter key from the
// dialog's default button.
class LookupCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called with true just before the list opens and with false once it has closed. It may stay
    // unset; both overrides test it first.
    std::function<void(bool)> onPopup;
    void showPopup() override {
        if (onPopup) {
            onPopup(true);
        }
        QComboBox::showPopup();
    }
    // The base class closes the list first, so the callback that gives the default button back
    // runs only after the list has handled the user's pick.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (onPopup) {
            onPopup(false);
        }
    }
};

// A date that may be left empty.
class DateEdit : public QLineEdit {
public:
    // In a Qt input mask the character 0 is a digit that may be missing, so the field can be left
    // blank or half filled. Nothing is rejected while typing; date() decides whether the text is a
    // date.
    explicit DateEdit(QWidget* parent = nullptr) : QLineEdit(parent) {
        setInputMask(QStringLiteral("00.00.0000;_"));
    }
    // Returns an invalid QDate for a blank, partial or impossible entry: a blank field yields the
    // text "..", and 31.02.2020 names no day. Callers must treat an invalid date as no date.
    QDate date() const { return QDate::fromString(text(), QStringLiteral("dd.MM.yyyy")); }
    // An invalid date empties the field, so setting what date() returned for a blank field leaves
    // it blank.
    void setDate(const QDate& date) {
        setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    }
};

// The range has to be set because QSpinBox stops at 99 by default, which would clip larger counts.
// The lower bound of 0 keeps negative limits out of the range filters.
QSpinBox* spin(const char* name, QWidget* parent) {
    auto* box = widgets::named(new QSpinBox(parent), name);
    box->setRange(0, 999999);
    return box;
}

// QDoubleSpinBox ends at 99.99 unless told otherwise, so the upper bound is raised to ten digits
// before the decimal point, with two decimals.
QDoubleSpinBox* money(const char* name, QWidget* parent) {
    auto* box = widgets::named(new QDoubleSpinBox(parent), name);
    box->setRange(0, 9999999999.99);
    box->setDecimals(2);
    return box;
}

// Refills a lookup from a list of the data module, keeping the chosen key.
void fillLookup(QComboBox* box, core::SharedList* list, const QString& key,
                const QStringList& shown) {
    // The key is read before clear() wipes it. It is the key, not the row number, that survives a
    // refill, since rows may have moved in the list: a choice on row 4 is found again on row 7 by
    // its data.
    const QVariant current = box->currentIndex() >= 0 ? box->currentData() : QVariant();
    // Clearing and adding items changes the current index several times; blocking the signals
    // keeps those passing states from reaching connected slots.
    const QSignalBlocker block(box);
    box->clear();
    // A null or closed list leaves the lookup empty, and the earlier choice is then lost because
    // its key cannot be found below.
    if (list && list->isOpen()) {
        const platform::fb::ResultTable& t = list->table();
        const int keyColumn = t.columnIndex(key);
        // Without the key column no item could carry a usable value, so the lookup stays empty
        // rather than offering rows that cannot be identified later.
        if (keyColumn >= 0) {
            for (int r = 0; r < t.rowCount(); ++r) {
                QStringList texts;
                for (const QString& column : shown) {
                    texts << t.text(r, column).trimmed();
                }
                // The visible text joins the shown columns, for instance code and name with two
                // spaces between them, while the item's data holds the key. Readers of the lookup
                // use the data, never the text.
                box->addItem(texts.join(QStringLiteral("  ")), t.value(r, keyColumn));
            }
        }
    }
    // Needed even when nothing was chosen: a combo box that is not editable selects its first item
    // as soon as one is added. The index becomes -1 both for no earlier choice and for a key that
    // has left the list.
    box->setCurrentIndex(current.isValid() ? box->findData(current) : -1);
}

// An empty string stands for no choice, and MkbFragment takes an empty code as no selection, so
// callers need no separate test of the index.
QString chosenKeyText(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentData().toString().trimmed() : QString();
}

// A fragment and its parameters are set and cleared together.
void putFragment(QVariantMap& params, QString& target, const flt::Fragment& fragment,
                 std::initializer_list<const char*> paramNames) {
    // Old values go first because the new fragment may name fewer or other parameters than the one
    // it replaces. Going from a rule that sets flt_mes_kod to one that sets flt_mes_digits would
    // otherwise leave flt_mes_kod behind with no place in the query. The caller must therefore
    // list each name its page can ever set.
    for (const char* name : paramNames) {
        params.remove(QLatin1String(name));
    }
    // An empty fragment empties the text and, after the removal above, inserts nothing;
    // ClearSelection relies on this by passing {}.
    target = fragment.text;
    for (auto it = fragment.params.begin(); it != fragment.params.end(); ++it) {
        params.insert(it.key(), it.value());
    }
}

} // namespace

// Plain pointers to widgets that Qt's parent chain owns, together with the results of the last
// run. The build methods fill the pointers during construction, so slots and methods called later
// use them without null tests.
struct TfltrForm::Ui {
    QTabWidget* PageControlFilter = nullptr;
    // Indexed by Page; ShowPage walks it to set the visibility of the tabs.
    QList<QWidget*> pages;

    QRadioButton* rbInterrupt1 = nullptr;
    QRadioButton* rbInterrupt0 = nullptr;
    QRadioButton* rbIntensive1 = nullptr;
    QRadioButton* rbIntensive0 = nullptr;
    QComboBox* DBLCBKuracia = nullptr;
    QSpinBox* SEFrom = nullptr;
    QSpinBox* SETo = nullptr;
    // Box i stands for code i + 1 here and in cbIshod; WriteSelection turns positions into codes
    // by that rule.
    QList<QCheckBox*> cbResult;
    QList<QCheckBox*> cbIshod;
    QRadioButton* rbMale = nullptr;
    QRadioButton* rbFemale = nullptr;

    // The button ids are the integer values of flt::MesRule, so checkedId() can be cast directly;
    // -1 means no rule has been picked yet.
    QButtonGroup* RGMES = nullptr;
    // One edit with three meanings: a code, digits or a percentage, depending on the rule.
    // MesRuleChosen resets it so that a number entered under one meaning is not taken over as
    // another, except when the digits rule is picked.
    QSpinBox* SEMES = nullptr;

    QRadioButton* rbMkbMain = nullptr;
    QRadioButton* rbMkbAccomp = nullptr;
    QRadioButton* rbMkbComp = nullptr;
    QRadioButton* rbMkbCount = nullptr;
    QLineEdit* EditMKBFrom = nullptr;
    QLineEdit* EditMKBTo = nullptr;
    LookupCombo* DBLCBFrom = nullptr;
    LookupCombo* DBLCBTo = nullptr;
    QComboBox* CBNMKB = nullptr;

    QSpinBox* SEMTLFrom = nullptr;
    QSpinBox* SEMTLTo = nullptr;
    QDoubleSpinBox* CECOSTFrom = nullptr;
    QDoubleSpinBox* CECOSTTo = nullptr;
    QLineEdit* EditFIO = nullptr;

    QRadioButton* rbSeriaRange = nullptr;
    QRadioButton* rbSeriaComp = nullptr;
    QLineEdit* EditSERIAFrom = nullptr;
    QLineEdit* EditSERIATo = nullptr;
    LookupCombo* DBLCBComp = nullptr;
    QCheckBox* CheckBox14 = nullptr;

    QLineEdit* EditNUMBERFrom = nullptr;
    QLineEdit* EditNUMBERTo = nullptr;
    QLineEdit* seNOMIB = nullptr;
    QLineEdit* SENOMIBFrom = nullptr;
    QLineEdit* SENOMIBTo = nullptr;

    QRadioButton* rbDR = nullptr;
    QRadioButton* rbAC = nullptr;
    QGroupBox* gbDR = nullptr;
    DateEdit* DRFrom = nullptr;
    DateEdit* DRTo = nullptr;
    QGroupBox* rgAC = nullptr;
    QRadioButton* rbAdults = nullptr;
    QRadioButton* rbChildren = nullptr;

    LookupCombo* DBLCBProfile = nullptr;
    QComboBox* RxLE = nullptr;
    QCheckBox* cbMesStac = nullptr;
    QCheckBox* cbPension = nullptr;
    QRadioButton* rbExtren1 = nullptr;
    QRadioButton* rbExtren0 = nullptr;
    // Parallel to kInsurers: button i stands for kInsurers[i], whatever caption ShowPage gives it.
    QRadioButton* rbComp[3] = {};
    QSpinBox* KDFfrom = nullptr;
    QSpinBox* KDFto = nullptr;
    QRadioButton* rbOperAny = nullptr;
    QRadioButton* rbOperCount = nullptr;
    QSpinBox* SEOperFrom = nullptr;
    QSpinBox* SEOperTo = nullptr;
    QLabel* lbOperFrom = nullptr;
    QLabel* lbOperTo = nullptr;
    QButtonGroup* rgWeekDay = nullptr;
    QCheckBox* cbSvMES = nullptr;
    QButtonGroup* rgExpert = nullptr;
    DateEdit* dedit1 = nullptr;

    QCheckBox* cbSetMidKD = nullptr;
    QCheckBox* cbExpFiltr = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnCancel = nullptr;

    // Set by ShowPage before the window opens, then read by showEvent for the focus and by
    // MesRuleChosen for the expertise box. It is -1 for a field without a page.
    int shownPage = -1;
    // What the last Set produced.
    QString setField;
    // Empty after a cancel or a reset and for pages that narrow the query only. A value with no
    // lines is something else: a named client filter that holds no condition.
    std::optional<ClientChoice> choice;
    bool markSample = false;
    int sampleMark = 0;
    // Both macros are written by EnterMenuPage only; EnterFilter leaves them alone, so a column
    // filter does not disturb the menu's choice.
    QString weekDay;
    QString svMes;
};

namespace {

// The alignment keeps the rows together in the top left corner; without it the grid would spread
// them over the whole page when the dialog is enlarged.
QGridLayout* grid(QWidget* page) {
    auto* layout = new QGridLayout(page);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return layout;
}

// Uses five columns: the caption in 0, the two small labels in 1 and 3, the edits in 2 and 4.
// Pages that add rows of their own must keep to these columns to stay aligned, as buildNomibPage
// does with its single number in column 2.
void rangeRow(QGridLayout* layout, int row, const QString& caption, QWidget* from, QWidget* to) {
    layout->addWidget(new QLabel(caption), row, 0);
    layout->addWidget(new QLabel(QStringLiteral("с")), row, 1);
    layout->addWidget(from, row, 2);
    layout->addWidget(new QLabel(QStringLiteral("по")), row, 3);
    layout->addWidget(to, row, 4);
}

} // namespace

// The order matters: the pages are built first, then the boxes and buttons, and the connections
// last, because these dereference widgets that the build methods create. Defaults set while
// building thus do not reach the slots connected here, so the build methods set the matching
// enabled states themselves.
TfltrForm::TfltrForm(core::SharedLists& zrDBase, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui>()), zrDBase_(zrDBase) {
    setObjectName(QStringLiteral("fltrForm"));
    setWindowTitle(QStringLiteral("Задание выборки из реестра"));
    Ui& u = *ui_;
    auto* main = new QVBoxLayout(this);
    u.PageControlFilter = widgets::named(new QTabWidget(this), "PageControlFilter");
    main->addWidget(u.PageControlFilter, 1);
    // A column without a page hides the pages; the buttons stay at the bottom.
    main->addStretch(0);
    const QStringList captions = flt::PageCaptions();
    // The object name counts from 1 while the index counts from 0, because the size is read before
    // the page is appended: page 0 becomes TabSheet1 and page 7 becomes TabSheet8. The page is
    // created without a parent and passes to the tab widget in addTab.
    const auto addPage = [](Ui& ui, const QString& caption) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(ui.pages.size() + 1));
        ui.PageControlFilter->addTab(page, caption);
        ui.pages << page;
        return page;
    };

    // One page per column that can be narrowed, in the order of the page numbers.
    buildInterruptPage(addPage(u, captions[pgInterrupt]));
    buildIntensivePage(addPage(u, captions[pgIntensive]));
    buildKuraciaPage(addPage(u, captions[pgKuracia]));
    buildKdPage(addPage(u, captions[pgKd]));
    buildResultPage(addPage(u, captions[pgResult]));
    buildIshodPage(addPage(u, captions[pgIshod]));
    buildPolPage(addPage(u, captions[pgPol]));
    buildMesPage(addPage(u, captions[pgMes]));
    buildMkbPage(addPage(u, captions[pgMkb]));
    buildMtlPage(addPage(u, captions[pgMtl]));
    buildCostPage(addPage(u, captions[pgCost]));
    buildFioPage(addPage(u, captions[pgFio]));
    buildSeriaPage(addPage(u, captions[pgSeria]));
    buildNumberPage(addPage(u, captions[pgNumber]));
    buildNomibPage(addPage(u, captions[pgNomib]));
    buildDrPage(addPage(u, captions[pgDr]));
    buildProfPage(addPage(u, captions[pgProf]));
    buildRaionPage(addPage(u, captions[pgRaion]));
    buildMesStacPage(addPage(u, captions[pgMesStac]));
    buildPensionPage(addPage(u, captions[pgPension]));
    buildExtrenPage(addPage(u, captions[pgExtren]));
    buildCompPage(addPage(u, captions[pgComp]));
    buildKdfPage(addPage(u, captions[pgKdf]));
    buildOperPage(addPage(u, captions[pgOper]));
    buildWeekDayPage(addPage(u, captions[pgWeekDay]));
    buildExpertPage(addPage(u, captions[pgExpert]));
    buildEkmpPage(addPage(u, captions[pgEkmp]));
    buildSvMesPage(addPage(u, captions[pgSvMes]));
    buildMesProfilePage(addPage(u, captions[pgMesProfile]));
    buildOutDatePage(addPage(u, captions[pgOutDate]));
    buildModernPage(addPage(u, captions[pgModern]));

    // Under the pages: the two boxes of the standard-of-care page and the buttons.
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(
        u.cbSetMidKD = widgets::named(
            new QCheckBox(QStringLiteral("Использовать справочник средних сроков лечения")),
            "cbSetMidKD"));
    boxes->addWidget(
        u.cbExpFiltr = widgets::named(
            new QCheckBox(QStringLiteral("С учётом проведённых экспертиз")), "cbExpFiltr"));
    main->addLayout(boxes);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(
        u.btnSet = widgets::named(new QPushButton(QStringLiteral("&Установить")), "btnSet"));
    buttons->addWidget(
        u.btnReset = widgets::named(new QPushButton(QStringLiteral("&Сбросить")), "btnReset"));
    buttons->addWidget(u.btnCancel =
                           widgets::named(new QPushButton(QStringLiteral("&Отмена")), "btnCancel"));
    main->addLayout(buttons);
    u.btnSet->setDefault(true);
    // Push buttons in a dialog are auto-default, so one that has the focus would answer Enter
    // itself. Switching this off for Reset and Cancel leaves Enter to btnSet even while the focus
    // is on them.
    u.btnReset->setAutoDefault(false);
    u.btnCancel->setAutoDefault(false);
    connect(u.btnSet, &QPushButton::clicked, this, [this] { done(kSet); });
    connect(u.btnReset, &QPushButton::clicked, this, [this] { done(kReset); });
    connect(u.btnCancel, &QPushButton::clicked, this, [this] { done(kCancel); });

    // While a lookup's list is open, Enter picks the list item.
    for (LookupCombo* lookup : {static_cast<LookupCombo*>(u.DBLCBKuracia), u.DBLCBFrom, u.DBLCBTo,
                                u.DBLCBComp, static_cast<LookupCombo*>(u.DBLCBProfile)}) {
        lookup->onPopup = [this](bool open) { ui_->btnSet->setDefault(!open); };
    }

    // Standard-of-care page.
    connect(u.RGMES, &QButtonGroup::idClicked, this, [this](int id) { MesRuleChosen(id); });
    // With the average-length book in use, the four rules listed here cannot be picked. Clearing
    // the box enables them again but leaves the current rule as it is.
    connect(u.cbSetMidKD, &QCheckBox::toggled, this, [this](bool on) {
        Ui& ui = *ui_;
        for (flt::MesRule rule : {flt::MesRule::ByCode, flt::MesRule::WithoutMes,
                                  flt::MesRule::OnlyWithMes, flt::MesRule::BySecondDigits}) {
            ui.RGMES->button(int(rule))->setEnabled(!on);
        }
        // The rule chosen so far may be one of those just disabled, so the choice moves to a rule
        // that still works. setChecked does not emit idClicked, hence the direct call of
        // MesRuleChosen to bring the number edit and the expertise box into line.
        if (on) {
            ui.RGMES->button(int(flt::MesRule::From90To100))->setChecked(true);
            MesRuleChosen(int(flt::MesRule::From90To100));
        }
    });

    // Diagnosis page.
    const auto mkbModeChanged = [this] {
        // A change of mode fires toggled twice, once for the button going off and once for the one
        // going on. The slot reads the present state instead of the signal's argument, so the last
        // run leaves the right widgets enabled.
        Ui& ui = *ui_;
        const bool byCodes = !ui.rbMkbCount->isChecked();
        ui.DBLCBFrom->setEnabled(byCodes);
        ui.DBLCBTo->setEnabled(byCodes);
        ui.CBNMKB->setEnabled(!byCodes);
    };
    for (QRadioButton* rb : {u.rbMkbMain, u.rbMkbAccomp, u.rbMkbComp, u.rbMkbCount}) {
        connect(rb, &QRadioButton::toggled, this, mkbModeChanged);
    }
    const auto typedCode = [this](QComboBox* lookup, const QString& text) {
        // The book is loaded only when the lookup is still empty, which keeps typing from
        // refilling it at each keystroke.
        if (lookup->count() == 0) {
            fillLookup(lookup, zrDBase_.MKB(), QStringLiteral("CODE"),
                       {QStringLiteral("CODE"), QStringLiteral("NAIM")});
        }
        // A text that is no code of the book leaves the lookup empty rather
        // than keeping an older code the user no longer sees typed.
        lookup->setCurrentIndex(lookup->findData(text.trimmed()));
    };
    // textEdited fires for the user's typing only and not for setText, so code that sets the
    // edit's text does not move the lookup.
    connect(u.EditMKBFrom, &QLineEdit::textEdited, this,
            [this, typedCode](const QString& text) { typedCode(ui_->DBLCBFrom, text); });
    connect(u.EditMKBTo, &QLineEdit::textEdited, this,
            [this, typedCode](const QString& text) { typedCode(ui_->DBLCBTo, text); });

    platform::widgets::keepDialogPlacement(*this, QSize(560, 420));
}

void TfltrForm::buildInterruptPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    l->addWidget(u.rbInterrupt1 = widgets::named(
                     new QRadioButton(QStringLiteral("включать только законченные случаи")),
                     "rbInterrupt1"));
    l->addWidget(u.rbInterrupt0 = widgets::named(
                     new QRadioButton(QStringLiteral("включать только незаконченные случаи")),
                     "rbInterrupt0"));
    l->addStretch();
    // One of the two buttons is checked from the start, so WriteSelection can test the first alone
    // and read the other case as 0. The intensive and emergency pages work the same way.
    u.rbInterrupt1->setChecked(true);
}

void TfltrForm::buildIntensivePage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    l->addWidget(u.rbIntensive1 = widgets::named(
                     new QRadioButton(QStringLiteral("выбрать случаи с интенсивной терапией")),
                     "rbIntensive1"));
    l->addWidget(u.rbIntensive0 = widgets::named(
                     new QRadioButton(QStringLiteral("выбрать случаи без интенсивной терапии")),
                     "rbIntensive0"));
    l->addStretch();
    u.rbIntensive1->setChecked(true);
}

void TfltrForm::buildKuraciaPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(new QLabel(QStringLiteral("Курация:")), 0, 0);
    // Ui declares this member as a plain QComboBox, but the object must be a LookupCombo: the
    // constructor casts it to that type to attach onPopup. Its list stays empty until ShowPage
    // opens the page.
    l->addWidget(u.DBLCBKuracia = widgets::named(new LookupCombo(p), "DBLCBKuracia"), 0, 1);
}

void TfltrForm::buildKdPage(QWidget* p) {
    Ui& u = *ui_;
    u.SEFrom = spin("SEFrom", p);
    u.SETo = spin("SETo", p);
    rangeRow(grid(p), 0, QStringLiteral("Койко-дни"), u.SEFrom, u.SETo);
}

void TfltrForm::buildResultPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    const char* names[] = {"выздоровление", "улучшение", "без перемен",
                           "ухудшение",     "здоров",    "смерть"};
    // The number in the caption is the code that goes into the query, i + 1, so the order of the
    // names is part of the data and must not change.
    for (int i = 0; i < 6; ++i) {
        auto* box = new QCheckBox(QString::number(i + 1) + QStringLiteral(" - ") +
                                  QString::fromUtf8(names[i]));
        box->setObjectName(QStringLiteral("cbResult%1").arg(i + 1));
        u.cbResult << box;
        l->addWidget(box);
    }
    l->addStretch();
}

void TfltrForm::buildIshodPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    const char* names[] = {"выписан",
                           "в т.ч. в дневной стационар",
                           "в круглосуточный стационар",
                           "переведён в другой стационар",
                           "уход",
                           "переведён на амбулаторное лечение",
                           "переведён в другое отделение",
                           "продолжает лечение в отделении",
                           "смерть "};
    // As with the result boxes, the position fixes the code: the ninth box is code 9. Moving a
    // name would silently give it another code.
    for (int i = 0; i < 9; ++i) {
        auto* box = new QCheckBox(QString::number(i + 1) + QStringLiteral(" - ") +
                                  QString::fromUtf8(names[i]));
        box->setObjectName(QStringLiteral("cbIshod%1").arg(i + 1));
        u.cbIshod << box;
        l->addWidget(box);
    }
    l->addStretch();
}

void TfltrForm::buildPolPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    l->addWidget(u.rbMale = widgets::named(new QRadioButton(QStringLiteral("мужской")), "rbMale"));
    l->addWidget(u.rbFemale =
                     widgets::named(new QRadioButton(QStringLiteral("женский")), "rbFemale"));
    l->addStretch();
    u.rbMale->setChecked(true);
}

// The captions must come in the order of flt::MesRule, since the loop index becomes the button id
// that is later cast to a rule. No button is checked at first; a Set in that state leaves the
// selection as it was.
void TfltrForm::buildMesPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    u.RGMES = new QButtonGroup(this);
    u.RGMES->setObjectName(QStringLiteral("RGMES"));
    const QStringList rules = flt::MesRuleCaptions();
    for (int i = 0; i < rules.size(); ++i) {
        auto* rb = new QRadioButton(rules[i], p);
        rb->setObjectName(QStringLiteral("rbMes%1").arg(i));
        u.RGMES->addButton(rb, i);
        l->addWidget(rb, i, 0);
    }
    u.SEMES = widgets::named(new QSpinBox(p), "SEMES");
    // Wider than the range given by spin(), because the value may be a whole standard code and not
    // just a count. The edit stays disabled until a rule that needs a number is picked.
    u.SEMES->setRange(0, 9999999);
    u.SEMES->setEnabled(false);
    l->addWidget(u.SEMES, 0, 1);
}

void TfltrForm::buildMkbPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(u.rbMkbMain =
                     widgets::named(new QRadioButton(QStringLiteral("По осн.забол.")), "rbMkbMain"),
                 0, 0);
    l->addWidget(u.rbMkbAccomp = widgets::named(new QRadioButton(QStringLiteral("По сопут.забол.")),
                                                "rbMkbAccomp"),
                 1, 0);
    l->addWidget(u.rbMkbComp = widgets::named(new QRadioButton(QStringLiteral("По осложнениям")),
                                              "rbMkbComp"),
                 2, 0);
    l->addWidget(u.rbMkbCount = widgets::named(
                     new QRadioButton(QStringLiteral("Выборка по количеству сопут. заболеваний:")),
                     "rbMkbCount"),
                 3, 0);
    // The edits are only a quick way to find a row in the lookups beside them. The fragment is
    // built from the lookups' keys, so typed text that matches no code has no effect on the query.
    u.EditMKBFrom = widgets::named(new QLineEdit(p), "EditMKBFrom");
    u.EditMKBTo = widgets::named(new QLineEdit(p), "EditMKBTo");
    u.DBLCBFrom = widgets::named(new LookupCombo(p), "DBLCBFrom");
    u.DBLCBTo = widgets::named(new LookupCombo(p), "DBLCBTo");
    l->addWidget(new QLabel(QStringLiteral("с")), 4, 0);
    l->addWidget(u.EditMKBFrom, 4, 1);
    l->addWidget(u.DBLCBFrom, 4, 2);
    l->addWidget(new QLabel(QStringLiteral("по")), 5, 0);
    l->addWidget(u.EditMKBTo, 5, 1);
    l->addWidget(u.DBLCBTo, 5, 2);
    u.CBNMKB = widgets::named(new QComboBox(p), "CBNMKB");
    u.CBNMKB->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                        QStringLiteral("3"), QStringLiteral("?")});
    // addItems has just selected "0" by itself. Clearing the index makes the untouched state
    // differ from a real choice of 0; WriteSelection then passes an empty countItem, which stands
    // for none.
    u.CBNMKB->setCurrentIndex(-1);
    l->addWidget(u.CBNMKB, 3, 1);
    u.rbMkbMain->setChecked(true);
    // The slot that switches between code lookups and the count list is connected only after this
    // page is built, so the state that fits the default mode is set by hand.
    u.CBNMKB->setEnabled(false);
}

void TfltrForm::buildMtlPage(QWidget* p) {
    Ui& u = *ui_;
    u.SEMTLFrom = spin("SEMTLFrom", p);
    u.SEMTLTo = spin("SEMTLTo", p);
    rangeRow(grid(p), 0, QStringLiteral("Количество МТЛ"), u.SEMTLFrom, u.SEMTLTo);
}

void TfltrForm::buildCostPage(QWidget* p) {
    Ui& u = *ui_;
    u.CECOSTFrom = money("CECOSTFrom", p);
    u.CECOSTTo = money("CECOSTTo", p);
    rangeRow(grid(p), 0, QStringLiteral("Стоимость, р"), u.CECOSTFrom, u.CECOSTTo);
}

void TfltrForm::buildFioPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(new QLabel(QStringLiteral("Фамилия И")), 0, 0);
    l->addWidget(u.EditFIO = widgets::named(new QLineEdit(p), "EditFIO"), 0, 1);
    // Surnames are entered in Cyrillic, so the watcher's callback switches the keyboard to the
    // Russian layout. The edit is the watcher's first argument and the object it filters.
    u.EditFIO->installEventFilter(new widgets::FocusWatcher(
        u.EditFIO, [] { core::SwitchKeyboardLayout(QStringLiteral("RU")); }));
}

void TfltrForm::buildSeriaPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(u.rbSeriaRange = widgets::named(new QRadioButton(QStringLiteral("Номера серий:")),
                                                 "rbSeriaRange"),
                 0, 0);
    u.EditSERIAFrom = widgets::named(new QLineEdit(p), "EditSERIAFrom");
    u.EditSERIATo = widgets::named(new QLineEdit(p), "EditSERIATo");
    l->addWidget(u.EditSERIAFrom, 0, 1);
    l->addWidget(u.EditSERIATo, 0, 2);
    l->addWidget(u.rbSeriaComp = widgets::named(
                     new QRadioButton(QStringLiteral("Страховая компания (")), "rbSeriaComp"),
                 1, 0);
    l->addWidget(u.CheckBox14 = widgets::named(new QCheckBox(QStringLiteral("только Тальмирские)")),
                                               "CheckBox14"),
                 1, 1);
    l->addWidget(u.DBLCBComp = widgets::named(new LookupCombo(p), "DBLCBComp"), 2, 0, 1, 3);
    u.rbSeriaRange->setChecked(true);
    // Entering a series edit selects its radio button, and the insurer lookup does the same for
    // the other. ChoiceOf looks at the radio buttons only, so without this a user could fill in
    // one half of the page and have the other half applied.
    for (QLineEdit* edit : {u.EditSERIAFrom, u.EditSERIATo}) {
        edit->installEventFilter(
            new widgets::FocusWatcher(edit, [&u] { u.rbSeriaRange->setChecked(true); }));
    }
    u.DBLCBComp->installEventFilter(
        new widgets::FocusWatcher(u.DBLCBComp, [&u] { u.rbSeriaComp->setChecked(true); }));
    // The filter is put on the shared list itself and not on a copy made for this lookup; the
    // captions of the three insurer buttons on another page are looked up in the same list.
    connect(u.CheckBox14, &QCheckBox::toggled, this, [this](bool on) {
        core::SharedList* comp = zrDBase_.Comp();
        if (comp) {
            comp->setFiltered(on);
            // Without an attached database the list cannot be read again, so the lookup below is
            // refilled from whatever the list still holds.
            if (zrDBase_.MainSDB().isAttached()) {
                comp->open(zrDBase_.MainSDB());
            }
        }
        // With the filter on, the earlier insurer is dropped before the refill, since fillLookup
        // would otherwise look for its key again. With the filter off, the choice is kept, because
        // the longer list can still contain it.
        if (on) {
            ui_->DBLCBComp->setCurrentIndex(-1);
        }
        fillLookup(ui_->DBLCBComp, comp, QStringLiteral("COMP_CODE"),
                   {QStringLiteral("COMP_NAME")});
        if (on) {
            ui_->DBLCBComp->setCurrentIndex(-1);
        }
    });
}

void TfltrForm::buildNumberPage(QWidget* p) {
    Ui& u = *ui_;
    u.EditNUMBERFrom = widgets::named(new QLineEdit(p), "EditNUMBERFrom");
    u.EditNUMBERTo = widgets::named(new QLineEdit(p), "EditNUMBERTo");
    rangeRow(grid(p), 0, QStringLiteral("№ полиса"), u.EditNUMBERFrom, u.EditNUMBERTo);
}

void TfltrForm::buildNomibPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    u.SENOMIBFrom = widgets::named(new QLineEdit(p), "SENOMIBFrom");
    u.SENOMIBTo = widgets::named(new QLineEdit(p), "SENOMIBTo");
    rangeRow(l, 0, QStringLiteral("№ истории болезни"), u.SENOMIBFrom, u.SENOMIBTo);
    l->addWidget(new QLabel(QStringLiteral("№ истории:")), 1, 0);
    // Column 2 is where rangeRow puts the first edit, so the single number sits right below the
    // start of the range.
    l->addWidget(u.seNOMIB = widgets::named(new QLineEdit(p), "seNOMIB"), 1, 2);
}

void TfltrForm::buildDrPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(u.rbDR = widgets::named(new QRadioButton(QStringLiteral("Дата рождения")), "rbDR"),
                 0, 0);
    u.gbDR = widgets::named(new QGroupBox(p), "gbDR");
    auto* dl = new QHBoxLayout(u.gbDR);
    dl->addWidget(new QLabel(QStringLiteral("с")));
    dl->addWidget(u.DRFrom = widgets::named(new DateEdit(u.gbDR), "DRFrom"));
    dl->addWidget(new QLabel(QStringLiteral("по")));
    dl->addWidget(u.DRTo = widgets::named(new DateEdit(u.gbDR), "DRTo"));
    l->addWidget(u.gbDR, 0, 1);
    l->addWidget(u.rbAC = widgets::named(new QRadioButton(QStringLiteral("Возраст")), "rbAC"), 1,
                 0);
    // Besides the frame, the group box keeps its radio buttons apart from rbDR and rbAC. Qt makes
    // radio buttons exclusive among those with the same parent, so without the box choosing adults
    // would uncheck the birth date or age button.
    u.rgAC = widgets::named(new QGroupBox(p), "rgAC");
    auto* al = new QHBoxLayout(u.rgAC);
    al->addWidget(u.rbAdults =
                      widgets::named(new QRadioButton(QStringLiteral("Взрослые")), "rbAdults"));
    al->addWidget(u.rbChildren =
                      widgets::named(new QRadioButton(QStringLiteral("Дети")), "rbChildren"));
    l->addWidget(u.rgAC, 1, 1);
    u.rbAdults->setChecked(true);
    connect(u.rbDR, &QRadioButton::toggled, u.gbDR, &QWidget::setEnabled);
    connect(u.rbAC, &QRadioButton::toggled, u.rgAC, &QWidget::setEnabled);
    // rbAC starts unchecked and so emits no toggled signal that could disable its group; this is
    // done by hand. Checking rbDR afterwards does emit the signal, which keeps gbDR enabled.
    u.rgAC->setEnabled(false);
    u.rbDR->setChecked(true);
}

void TfltrForm::buildProfPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(new QLabel(QStringLiteral("Профиль койки:")), 0, 0);
    l->addWidget(u.DBLCBProfile = widgets::named(new LookupCombo(p), "DBLCBProfile"), 0, 1);
}

void TfltrForm::buildRaionPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(new QLabel(QStringLiteral("Район:")), 0, 0);
    u.RxLE = widgets::named(new QComboBox(p), "RxLE");
    // The user may type a district that is not in the list. NoInsert stops Enter from adding the
    // typed text as a new item.
    u.RxLE->setEditable(true);
    u.RxLE->setInsertPolicy(QComboBox::NoInsert);
    l->addWidget(u.RxLE, 0, 1);
}

void TfltrForm::buildMesStacPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    l->addWidget(
        u.cbMesStac = widgets::named(
            new QCheckBox(QStringLiteral("Случаи с не совпадением диагноза МТЛ и стат. карты")),
            "cbMesStac"));
    l->addStretch();
}

void TfltrForm::buildPensionPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    l->addWidget(
        u.cbPension = widgets::named(
            new QCheckBox(QStringLiteral("выбрать неработающих пенсионеров")), "cbPension"));
    l->addStretch();
}

void TfltrForm::buildExtrenPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    l->addWidget(u.rbExtren1 = widgets::named(new QRadioButton(QStringLiteral(
                                                  "выбрать случаи с экстренной госпитализацией")),
                                              "rbExtren1"));
    l->addWidget(u.rbExtren0 = widgets::named(
                     new QRadioButton(QStringLiteral("выбрать случаи с плановой госпитализацией")),
                     "rbExtren0"));
    l->addStretch();
    u.rbExtren1->setChecked(true);
}

void TfltrForm::buildCompPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    for (int i = 0; i < 3; ++i) {
        // The number is only a first caption; ShowPage replaces it with the insurer's name when
        // the list has one.
        u.rbComp[i] = new QRadioButton(QString::number(kInsurers[i]), p);
        u.rbComp[i]->setObjectName(QStringLiteral("rbComp%1").arg(i + 1));
        l->addWidget(u.rbComp[i]);
    }
    l->addStretch();
    u.rbComp[0]->setChecked(true);
}

void TfltrForm::buildKdfPage(QWidget* p) {
    Ui& u = *ui_;
    u.KDFfrom = spin("KDFfrom", p);
    u.KDFto = spin("KDFto", p);
    rangeRow(grid(p), 0, QStringLiteral("Общее к-во к/д"), u.KDFfrom, u.KDFto);
}

void TfltrForm::buildOperPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(u.rbOperAny = widgets::named(
                     new QRadioButton(QStringLiteral("Выбрать случаи с операциями")), "rbOperAny"),
                 0, 0, 1, 4);
    l->addWidget(u.rbOperCount = widgets::named(
                     new QRadioButton(QStringLiteral("Указать кол-во операций")), "rbOperCount"),
                 1, 0, 1, 4);
    l->addWidget(u.lbOperFrom = new QLabel(QStringLiteral("с")), 2, 0);
    l->addWidget(u.SEOperFrom = spin("SEOperFrom", p), 2, 1);
    l->addWidget(u.lbOperTo = new QLabel(QStringLiteral("по")), 2, 2);
    l->addWidget(u.SEOperTo = spin("SEOperTo", p), 2, 3);
    for (QWidget* w : {static_cast<QWidget*>(u.lbOperFrom), static_cast<QWidget*>(u.SEOperFrom),
                       static_cast<QWidget*>(u.lbOperTo), static_cast<QWidget*>(u.SEOperTo)}) {
        // The four widgets are disabled explicitly because rbOperCount starts unchecked and emits
        // nothing. From then on its toggled signal carries the state straight to setEnabled.
        w->setEnabled(false);
        connect(u.rbOperCount, &QRadioButton::toggled, w, &QWidget::setEnabled);
    }
    u.rbOperAny->setChecked(true);
}

void TfltrForm::buildWeekDayPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    auto* box = widgets::named(new QGroupBox(p), "rgWeekDayBox");
    auto* bl = new QVBoxLayout(box);
    u.rgWeekDay = new QButtonGroup(this);
    u.rgWeekDay->setObjectName(QStringLiteral("rgWeekDay"));
    const char* days[] = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                          "Четверг",     "Пятница",     "Суббота"};
    for (int i = 0; i < 7; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(days[i]), box);
        rb->setObjectName(QStringLiteral("rbDay%1").arg(i));
        // The ids run from 0 for Sunday, as WeekDayMacro expects. With no day checked, checkedId()
        // gives -1, for which the macro is empty.
        u.rgWeekDay->addButton(rb, i);
        bl->addWidget(rb);
    }
    l->addWidget(box);
    l->addWidget(u.cbSvMES =
                     widgets::named(new QCheckBox(QStringLiteral("Выбирать только")), "cbSvMES"));
    l->addStretch();
}

void TfltrForm::buildExpertPage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = new QVBoxLayout(p);
    auto* box = widgets::named(
        new QGroupBox(QStringLiteral("Выбрать случаи отправленные на : "), p), "rgExpertBox");
    auto* bl = new QVBoxLayout(box);
    u.rgExpert = new QButtonGroup(this);
    u.rgExpert->setObjectName(QStringLiteral("rgExpert"));
    const char* kinds[] = {"медико-экономическую экспертизу (МЭЭ)",
                           "эксп. качества оказанной медицинской помощи (ЭКМП)",
                           "МЭЭ+ЭКМП",
                           "медико-экономический контроль (МЭК)",
                           "МЭК+МЭЭ",
                           "МЭК+ЭКМП"};
    for (int i = 0; i < 6; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(kinds[i]), box);
        rb->setObjectName(QStringLiteral("rbExpert%1").arg(i + 1));
        // The ids start at 1 because the id itself is stored as text in the selection and compared
        // with the EXPERT column. Starting at 1 also keeps real ids above the -1 that stands for
        // no choice, so a test for more than 0 is enough.
        u.rgExpert->addButton(rb, i + 1);
        bl->addWidget(rb);
    }
    l->addWidget(box);
    l->addStretch();
}

// The page has nothing to enter: pressing Set is the whole choice, and ChoiceOf adds a fixed
// condition for it. The other pages made of a single label work likewise, by the button alone.
void TfltrForm::buildEkmpPage(QWidget* p) {
    (new QVBoxLayout(p))
        ->addWidget(new QLabel(QStringLiteral("Выбрать случаи, отправленные на ЭКМП")));
}

void TfltrForm::buildSvMesPage(QWidget* p) {
    (new QVBoxLayout(p))
        ->addWidget(new QLabel(
            QStringLiteral("Выбрать случаи с превышением срока МЭС без сопутствующих заболеваний и "
                           "осложнений")));
}

void TfltrForm::buildMesProfilePage(QWidget* p) {
    (new QVBoxLayout(p))
        ->addWidget(new QLabel(
            QStringLiteral("Выбрать случаи, код МЭС которых не соответствует профилю койки")));
}

void TfltrForm::buildOutDatePage(QWidget* p) {
    Ui& u = *ui_;
    auto* l = grid(p);
    l->addWidget(new QLabel(QStringLiteral("Дата выписки:")), 0, 0);
    l->addWidget(u.dedit1 = widgets::named(new DateEdit(p), "dedit1"), 0, 1);
}

void TfltrForm::buildModernPage(QWidget* p) {
    (new QVBoxLayout(p))->addWidget(new QLabel(QStringLiteral("Выбрать случаи модернизации")));
}

// Defined here, where Ui is a complete type; a destructor generated in the header could not delete
// the object held by the unique_ptr.
TfltrForm::~TfltrForm() = default;

// Brings the number edit and the expertise box into line with the rule. The id must be that of a
// button of RGMES, since it is cast without a check. It runs on the user's clicks and by direct
// call, and a second click on the rule already chosen resets the number too.
void TfltrForm::MesRuleChosen(int id) {
    Ui& u = *ui_;
    const auto rule = flt::MesRule(id);
    if (rule == flt::MesRule::BySecondDigits) {
        // The rule needs its digits, whatever the rule before it left.
        u.SEMES->setEnabled(true);
        u.cbExpFiltr->setVisible(false);
        return;
    }
    const bool takesNumber = rule == flt::MesRule::ByCode || rule == flt::MesRule::ShorterThanX;
    u.SEMES->setEnabled(takesNumber);
    // A number left from another rule would change its meaning: a code of 1234 would turn into
    // 1234 percent. The percentage rule therefore starts at 90 and the remaining rules at 0.
    u.SEMES->setValue(rule == flt::MesRule::ShorterThanX ? 90 : 0);
    if (flt::MesRuleTakesExpertise(rule)) {
        // The rule allows the box, but it is shown only while the standard-of-care page is open,
        // because it lies below the tabs and would otherwise appear under other pages.
        u.cbExpFiltr->setVisible(u.shownPage == pgMes);
    } else {
        // Hiding alone is not enough: WriteSelection reads the check state without asking whether
        // the box is visible, so a tick left behind would still reach MesFragment.
        u.cbExpFiltr->setChecked(false);
        u.cbExpFiltr->setVisible(false);
    }
}

// Must run before the window is shown, because showEvent takes the page from shownPage. With -1
// the tab widget is hidden as a whole and just the buttons remain.
void TfltrForm::ShowPage(int page) {
    Ui& u = *ui_;
    u.shownPage = page;
    for (int i = 0; i < u.pages.size(); ++i) {
        u.PageControlFilter->setTabVisible(i, i == page);
    }
    // Hiding tabs can make the tab widget move to another one, so the current page is set after
    // the loop has settled which tab is visible.
    if (page >= 0) {
        u.PageControlFilter->setCurrentIndex(page);
    }
    u.PageControlFilter->setVisible(page >= 0);
    u.cbSetMidKD->setVisible(page == pgMes);
    // The box depends on the rule kept from an earlier opening as well as on the page. The id is
    // tested for -1 before the cast, as no rule may have been picked yet.
    const int rule = u.RGMES->checkedId();
    u.cbExpFiltr->setVisible(page == pgMes && rule >= 0 &&
                             flt::MesRuleTakesExpertise(flt::MesRule(rule)));
    // A lookup switches the default off while its list is open; setting it here makes each opening
    // start with Enter meaning Set.
    u.btnSet->setDefault(true);

    // The lookups show the data module's lists as they are now.
    switch (page) {
    case pgKuracia:
        fillLookup(u.DBLCBKuracia, zrDBase_.Kuracia(), QStringLiteral("MYKEY"),
                   {QStringLiteral("NAME")});
        break;
    case pgMkb:
        // Both ends of the range come from the same book and are filled separately, so each keeps
        // its own chosen code.
        fillLookup(u.DBLCBFrom, zrDBase_.MKB(), QStringLiteral("CODE"),
                   {QStringLiteral("CODE"), QStringLiteral("NAIM")});
        fillLookup(u.DBLCBTo, zrDBase_.MKB(), QStringLiteral("CODE"),
                   {QStringLiteral("CODE"), QStringLiteral("NAIM")});
        break;
    case pgSeria:
        fillLookup(u.DBLCBComp, zrDBase_.Comp(), QStringLiteral("COMP_CODE"),
                   {QStringLiteral("COMP_NAME")});
        break;
    case pgProf:
        fillLookup(u.DBLCBProfile, zrDBase_.Profile(), QStringLiteral("TIP_PROF"),
                   {QStringLiteral("NAME")});
        break;
    case pgRaion: {
        // clear() also wipes the text of an editable combo box. The typed district is saved first
        // and put back last, after the index is reset, because setting the index to -1 empties the
        // text again.
        const QString typed = u.RxLE->currentText();
        const QSignalBlocker block(u.RxLE);
        u.RxLE->clear();
        if (zrDBase_.RAYON() && zrDBase_.RAYON()->isOpen()) {
            const platform::fb::ResultTable& t = zrDBase_.RAYON()->table();
            for (int r = 0; r < t.rowCount(); ++r) {
                u.RxLE->addItem(t.text(r, QStringLiteral("NAME")).trimmed());
            }
        }
        u.RxLE->setCurrentIndex(-1);
        u.RxLE->setEditText(typed);
        break;
    }
    case pgComp:
        for (int i = 0; i < 3; ++i) {
            QString name;
            if (zrDBase_.Comp() && zrDBase_.Comp()->isOpen()) {
                name = zrDBase_.Comp()
                           ->lookup(QStringLiteral("COMP_CODE"), QString::number(kInsurers[i]),
                                    QStringLiteral("COMP_NAME"))
                           .toString()
                           .trimmed();
            }
            // The code serves as caption when the list is closed or holds no name for it, so a
            // button never ends up blank.
            u.rbComp[i]->setText(name.isEmpty() ? QString::number(kInsurers[i]) : name);
        }
        break;
    default:
        break;
    }
}

void TfltrForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Ui& u = *ui_;
    QWidget* first = nullptr;
    // Only pages that begin with an edit are listed. The series page is left to the default focus,
    // since focusing one of its edits is meant to check the radio button beside it and would
    // override the user's earlier choice.
    switch (u.shownPage) {
    case pgKd:
        first = u.SEFrom;
        break;
    case pgMtl:
        first = u.SEMTLFrom;
        break;
    case pgCost:
        first = u.CECOSTFrom;
        break;
    case pgFio:
        first = u.EditFIO;
        break;
    case pgNumber:
        first = u.EditNUMBERFrom;
        break;
    case pgNomib:
        first = u.SENOMIBFrom;
        break;
    default:
        break;
    }
    if (first) {
        first->setFocus();
    }
}

// Returns after the dialog has closed; only Set and Reset touch the selection. For a field without
// a page the buttons still work: a Set then writes no page value and yields no client filter.
TfltrForm::Outcome TfltrForm::EnterFilter(const QString& field, FilterSelection& selection) {
    Ui& u = *ui_;
    // What the previous run produced is dropped before the dialog opens, so after a cancel or a
    // reset ClientFilterFor and MarkSample report nothing from an earlier column.
    u.markSample = false;
    u.sampleMark = 0;
    u.choice.reset();
    u.setField.clear();
    const int page = flt::PageOfField(field);
    ShowPage(page);
    const int result = platform::ui::execModal(*this);
    if (result == kSet) {
        // This has to come before ChoiceOf, which reads selection.expert for the expertise page
        // and would otherwise build its condition from the previous value.
        WriteSelection(page, selection);
        // Written on each Set, whatever page is open, since the box keeps its state while hidden.
        // A Set on the sex page thus repeats the last state of the average-length box.
        selection.midKD = flt::MidKdFragment(u.cbSetMidKD->isChecked());
        // Trimmed and in upper case, just as ClientFilterFor treats its argument, so " kdf" and
        // "KDF" count as the same field.
        u.setField = field.trimmed().toUpper();
        u.choice = ChoiceOf(page, selection);
        // Cleared only after ChoiceOf has read it. The single number is meant for one search,
        // while the two ends of the range stay for the next opening.
        if (page == pgNomib) {
            u.seNOMIB->clear();
        }
        return Outcome::Set;
    }
    if (result == kReset) {
        ClearSelection(page, selection);
        return Outcome::Reset;
    }
    return Outcome::Cancel;
}

// Stores what belongs to the query; pages that filter on the client only fall through to default.
// Where a page requires a choice and none was made, the earlier value of the selection stays in
// place.
void TfltrForm::WriteSelection(int page, FilterSelection& selection) {
    Ui& u = *ui_;
    switch (page) {
    case pgInterrupt:
        selection.interrupt = u.rbInterrupt1->isChecked() ? 1 : 0;
        break;
    case pgIntensive:
        selection.intensive = u.rbIntensive1->isChecked() ? 1 : 0;
        break;
    case pgExtren:
        selection.extren = u.rbExtren1->isChecked() ? 1 : 0;
        break;
    case pgKuracia:
        if (u.DBLCBKuracia->currentIndex() >= 0) {
            selection.kuracia = u.DBLCBKuracia->currentData().toInt();
        }
        break;
    case pgResult:
    case pgIshod: {
        const QList<QCheckBox*>& boxes = page == pgResult ? u.cbResult : u.cbIshod;
        // Positions become codes: with the first and third boxes ticked the list is {1, 3}, and
        // the result fragment reads "and mtl.RES_LECHEN in (1, 3)". With no box ticked the
        // fragment is empty and replaces the earlier one.
        QList<int> ticked;
        for (int i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->isChecked()) {
                ticked << i + 1;
            }
        }
        (page == pgResult ? selection.result : selection.ishod) =
            page == pgResult ? flt::ResultFragment(ticked) : flt::IshodFragment(ticked);
        break;
    }
    case pgMes: {
        const int rule = u.RGMES->checkedId();
        if (rule < 0) {
            break;
        }
        flt::MesInput in;
        in.rule = flt::MesRule(rule);
        in.number = u.SEMES->value();
        in.midKd = u.cbSetMidKD->isChecked();
        in.expertise = u.cbExpFiltr->isChecked();
        const flt::MesSelection s = flt::MesFragment(in);
        // Both names are given although a rule may use one or none, so changing the rule cannot
        // leave the other rule's value among the parameters.
        putFragment(selection.params, selection.mes, s.fragment, {flt::kMesCode, flt::kMesDigits});
        u.markSample = s.markSample;
        u.sampleMark = s.sampleMark;
        break;
    }
    case pgMkb: {
        flt::Fragment f;
        // The two ways exclude each other: the count mode ignores the codes and passes them empty,
        // while the other modes pass no count item. Both use the same target text, so one replaces
        // the other.
        if (u.rbMkbCount->isChecked()) {
            f = flt::MkbFragment(flt::MkbMode::AccompanyingCount, {}, {},
                                 u.CBNMKB->currentIndex() >= 0 ? u.CBNMKB->currentText()
                                                               : QString());
        } else {
            // Whatever is neither the main nor the accompanying diagnosis counts as complications;
            // the count mode was already handled above.
            const flt::MkbMode mode = u.rbMkbMain->isChecked()     ? flt::MkbMode::Main
                                      : u.rbMkbAccomp->isChecked() ? flt::MkbMode::Accompanying
                                                                   : flt::MkbMode::Complications;
            f = flt::MkbFragment(mode, chosenKeyText(u.DBLCBFrom), chosenKeyText(u.DBLCBTo));
        }
        putFragment(selection.params, selection.mkb, f, {flt::kMkbFrom, flt::kMkbTo});
        break;
    }
    case pgProf:
        if (u.DBLCBProfile->currentIndex() >= 0) {
            selection.prof = flt::ProfFragment(u.DBLCBProfile->currentData().toInt());
        }
        break;
    case pgRaion:
        // The text is taken from the edit and not from an item, so typed and picked districts are
        // treated alike. A blank text gives an empty fragment, which removes the earlier condition
        // together with its parameter.
        putFragment(selection.params, selection.raion, flt::RaionFragment(u.RxLE->currentText()),
                    {flt::kRaion});
        break;
    case pgMesStac:
        if (u.cbMesStac->isChecked()) {
            selection.mesStac = flt::MesStacFragment();
        }
        break;
    case pgExpert:
        if (u.rgExpert->checkedId() > 0) {
            selection.expert = QString::number(u.rgExpert->checkedId());
        }
        break;
    default:
        break;
    }
}

// The counterpart of WriteSelection: a page that stores something there needs a case here, or a
// reset would report success and leave the condition in the query.
void TfltrForm::ClearSelection(int page, FilterSelection& selection) {
    switch (page) {
    case pgInterrupt:
        // The off state is -1 because 0 is a real choice here, the unfinished cases. The same
        // holds for the two other yes/no values.
        selection.interrupt = -1;
        break;
    case pgIntensive:
        selection.intensive = -1;
        break;
    case pgKuracia:
        selection.kuracia = -1;
        break;
    case pgExtren:
        selection.extren = -1;
        break;
    case pgResult:
        selection.result.clear();
        break;
    case pgIshod:
        selection.ishod.clear();
        break;
    case pgMkb:
        // An empty fragment with the same names as in WriteSelection takes out both the text and
        // its parameter values.
        putFragment(selection.params, selection.mkb, {}, {flt::kMkbFrom, flt::kMkbTo});
        break;
    case pgMes:
        putFragment(selection.params, selection.mes, {}, {flt::kMesCode, flt::kMesDigits});
        break;
    case pgProf:
        selection.prof.clear();
        break;
    case pgRaion:
        putFragment(selection.params, selection.raion, {}, {flt::kRaion});
        break;
    case pgMesStac:
        selection.mesStac.clear();
        break;
    case pgExpert:
        selection.expert.clear();
        break;
    default:
        break;
    }
}

std::optional<TfltrForm::ClientChoice> TfltrForm::ChoiceOf(int page,
                                                           const FilterSelection& selection) const {
    // The result is a list of lines, each a list of terms. A page gives its filter a name even
    // when it adds no line, and a page without a client filter gives nullopt.
    const Ui& u = *ui_;
    using Op = FilterTerm::Op;
    ClientChoice c;
    const auto term = [](const char* field, Op op, const QVariant& value) {
        return FilterTerm{QLatin1String(field), op, value};
    };
    // A missing result means that the input was incomplete, which is not the same as an empty
    // list: the caller learns of it through the incomplete flag.
    const auto take = [&c](const std::optional<flt::Lines>& lines) {
        if (lines) {
            c.lines = *lines;
        } else {
            c.incomplete = true;
        }
    };
    switch (page) {
    case pgKd:
        c.filterName = QStringLiteral("fltKD");
        // Both ends belong to the range: 5 and 10 give KDMTL >= 5 and KDMTL <= 10. Untouched edits
        // stand at 0 and 0 and so keep only rows with the value 0.
        c.lines = {flt::RangeLine(QStringLiteral("KDMTL"), u.SEFrom->value(), u.SETo->value())};
        break;
    case pgKdf:
        c.filterName = QStringLiteral("fltKDF");
        c.lines = {flt::RangeLine(QStringLiteral("KDF"), u.KDFfrom->value(), u.KDFto->value())};
        break;
    case pgMtl:
        c.filterName = QStringLiteral("fltMTL");
        c.lines = {
            flt::RangeLine(QStringLiteral("COUNT"), u.SEMTLFrom->value(), u.SEMTLTo->value())};
        break;
    case pgCost:
        c.filterName = QStringLiteral("fltCOST");
        c.lines = {flt::RangeLine(QStringLiteral("MTLCOSTMTL"), u.CECOSTFrom->value(),
                                  u.CECOSTTo->value())};
        break;
    case pgOper:
        c.filterName = QStringLiteral("fltOper");
        if (u.rbOperAny->isChecked()) {
            // The outer braces make the list of lines and the inner ones a single line with one
            // term: any count above 0 will do. The other button asks for a range of the same
            // column.
            c.lines = {{term("CNTOPER", Op::Greater, 0)}};
        } else if (u.rbOperCount->isChecked()) {
            c.lines = {flt::RangeLine(QStringLiteral("CNTOPER"), u.SEOperFrom->value(),
                                      u.SEOperTo->value())};
        }
        break;
    case pgPol:
        c.filterName = QStringLiteral("fltPOL");
        if (u.rbMale->isChecked() || u.rbFemale->isChecked()) {
            // The column holds numbers: 1 for male and 2 for female.
            c.lines = {{term("POL", Op::Equal, u.rbMale->isChecked() ? 1 : 2)}};
        }
        break;
    case pgPension:
        c.filterName = QStringLiteral("fltNP");
        if (u.cbPension->isChecked()) {
            c.lines = {{term("PENSION", Op::Equal, 1)}};
        }
        break;
    case pgModern:
        c.filterName = QStringLiteral("fltMod");
        c.lines = {{term("FFOMS2", Op::Greater, 0)}};
        break;
    case pgEkmp:
        c.filterName = QStringLiteral("fltEKMP");
        c.lines = {{term("EKMP", Op::Equal, QStringLiteral("V"))}};
        break;
    case pgExpert:
        c.filterName = QStringLiteral("fltExp");
        // Taken from the selection and not from the buttons, so it equals what WriteSelection has
        // just stored, or an earlier value if no button is checked.
        c.lines = {{term("EXPERT", Op::Equal, selection.expert)}};
        break;
    case pgComp:
        c.filterName = QStringLiteral("fltCOMP_NAME");
        for (int i = 0; i < 3; ++i) {
            if (u.rbComp[i]->isChecked()) {
                // The code is handed over twice: as a number for the caller and as text in the
                // term that is compared with POLIS.
                c.insurerCode = kInsurers[i];
                c.lines = {{term("POLIS", Op::Equal, QString::number(kInsurers[i]))}};
            }
        }
        break;
    case pgFio:
        c.filterName = QStringLiteral("fltFAMILY");
        take(flt::FamilyLines(u.EditFIO->text()));
        break;
    case pgSeria:
        c.filterName = QStringLiteral("fltSERIA");
        if (u.rbSeriaRange->isChecked()) {
            take(flt::SeriaLines(u.EditSERIAFrom->text(), u.EditSERIATo->text()));
        } else if (u.rbSeriaComp->isChecked() && u.DBLCBComp->currentIndex() >= 0) {
            c.lines = {{term("POLIS", Op::Equal, chosenKeyText(u.DBLCBComp))}};
        } else {
            c.incomplete = true;
        }
        break;
    case pgNumber:
        c.filterName = QStringLiteral("fltNUMBER");
        take(flt::NumberLines(u.EditNUMBERFrom->text(), u.EditNUMBERTo->text()));
        break;
    case pgNomib:
        c.filterName = QStringLiteral("fltNOMIB");
        // NomibLines has no incomplete result, so its lines are assigned directly and not through
        // take.
        c.lines = flt::NomibLines(u.seNOMIB->text(), u.SENOMIBFrom->text(), u.SENOMIBTo->text());
        break;
    case pgDr:
        // One page serves two filters with different names, by age and by birth date. The name
        // tells the caller which of them was set.
        if (u.rbAC->isChecked()) {
            c.filterName = QStringLiteral("fltAC");
            c.lines = flt::AgeLines(!u.rbChildren->isChecked());
        } else {
            c.filterName = QStringLiteral("fltDR");
            take(flt::BirthDateLines(u.DRFrom->date(), u.DRTo->date()));
        }
        break;
    default:
        // These pages act through the query alone, or belong to the menu, so there is no client
        // filter to give back.
        return std::nullopt;
    }
    // The name and the flag stay while the lines are emptied, so the caller can still tell which
    // filter the incomplete input belongs to.
    if (c.incomplete) {
        c.lines.clear();
    }
    return c;
}

// Answers only for the field of the last Set. Any other field gives nullopt, and so does each
// field after a cancel or a reset, because EnterFilter clears setField at the start.
std::optional<TfltrForm::ClientChoice> TfltrForm::ClientFilterFor(const QString& field) const {
    if (ui_->setField.isEmpty() || ui_->setField != field.trimmed().toUpper()) {
        return std::nullopt;
    }
    return ui_->choice;
}

bool TfltrForm::MarkSample() const {
    return ui_->markSample;
}

// Has a meaning only while MarkSample() is true; otherwise it is 0. Both are valid until the next
// EnterFilter, which clears them before it opens the dialog.
int TfltrForm::SampleMark() const {
    return ui_->sampleMark;
}

// Works without a FilterSelection: the caller gets the outcome and fetches the value from the
// accessors below. The last column filter is left untouched, so ClientFilterFor still answers for
// it.
TfltrForm::Outcome TfltrForm::EnterMenuPage(MenuPage page) {
    Ui& u = *ui_;
    // The last branch takes whatever is not named before it, so a new MenuPage value would open
    // the discharge date page until it gets a branch of its own.
    const int index = page == MenuPage::WeekDay             ? pgWeekDay
                      : page == MenuPage::OverStandard      ? pgSvMes
                      : page == MenuPage::StandardVsProfile ? pgMesProfile
                                                            : pgOutDate;
    ShowPage(index);
    const int result = platform::ui::execModal(*this);
    if (result == kSet) {
        // Only these two pages produce a macro. For the standard-against-profile page the outcome
        // says enough, and the discharge date is read straight from its edit.
        if (page == MenuPage::WeekDay) {
            u.weekDay = flt::WeekDayMacro(u.rgWeekDay->checkedId(), u.cbSvMES->isChecked());
        } else if (page == MenuPage::OverStandard) {
            u.svMes = flt::SvMesMacro();
        }
        return Outcome::Set;
    }
    return result == kReset ? Outcome::Reset : Outcome::Cancel;
}

QString TfltrForm::WeekDayMacro() const {
    return ui_->weekDay;
}

QString TfltrForm::SvMesMacro() const {
    return ui_->svMes;
}

// Reads the edit as it is now and not a value saved on Set, so the caller should look at the
// outcome first. The date is invalid when the field is blank or incomplete.
QDate TfltrForm::DischargeDate() const {
    return ui_->dedit1->date();
}

} // namespace reg
