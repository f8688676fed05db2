// The selection dialog driven as a user would: a page is opened for a
// column, its controls are set, a button is pressed, and the run state and
// the client filter it leaves are checked. The query fragments it leaves are
// compared with the rules' own, whose cases FilterSqlTest checks on a register.
#include "core/data/RunState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedResponder.h"
#include "register/filter/FilterText.h"
#include "register/filter/FltrFormU.h"
#include "support/DataModuleTest.h"
#include "support/MainWindowStart.h"
#include "support/TemplateDatabase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace reg;
namespace ui = platform::ui;
using Outcome = TfltrForm::Outcome;

namespace {

using NoHooks = testsupport::NoMainWindowHooks;

// Finds a control by its object name and type. A missing one is reported by name and returned as
// null; a fatal assertion is not possible here because the function returns a value.
template <typename T> T* child(QDialog& d, const char* name) {
    T* w = d.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Goes through QAbstractButton, so it serves push buttons, radio buttons and check boxes alike. On
// a check box a click toggles the state, so its effect depends on what an earlier opening left.
void click(QDialog& d, const char* name) {
    child<QAbstractButton>(d, name)->click();
}

// Types into a control with key events, as the keyboard would.
void type(QWidget* w, const QString& text) {
    // One event per character, so whatever the page does on each key happens as it would for a
    // user. The key code can stay 0 because a line edit inserts the text the event carries.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
    }
}

// Pages that do not belong to the column stay in the tab control but are hidden, so visibility is
// tested and not the number of tabs.
QStringList visibleTabs(QDialog& d) {
    auto* tabs = child<QTabWidget>(d, "PageControlFilter");
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->isTabVisible(i)) {
            shown << tabs->tabText(i);
        }
    }
    return shown;
}

// A data module on a private year database with the books the pages look
// up: curation levels (from the database's own lookups), two diagnoses, a
// profile, the region's insurers and two districts.
class FltrFormTest : public testsupport::DataModuleTest {
protected:
    std::unique_ptr<TfltrForm> form;
    // Kept apart from the form and passed to each EnterFilter call, so a later opening in the same
    // test starts from what the earlier ones left.
    FilterSelection selection;

    void SetUp() override {
        // The run state is shared by the whole process, so it is reset before anything of this
        // test is built.
        core::ResetRunState();
        openDataModule(
            "insert into NOZOLOG (ID, CODE, NAIM) values (1, 'I10', 'Гипертензия');"
            "insert into NOZOLOG (ID, CODE, NAIM) values (2, 'I15', 'Вторичная "
            "гипертензия');"
            "insert into PROFIL (TIP_PROF, NAME) values (7, 'Кардиология');"
            "insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (1, '2779', "
            "'Здоровье', 1137);"
            "insert into COMPANY (ID, COMP_CODE, COMP_NAME, TERR_CODE) values (2, '4000', "
            "'Чужая', 2000);"
            "insert into RAYON (ID, NAME) values (1, 'Центральный р-н');");
        // Opened after the inserts, so that the lists hold the new rows, and before the form that
        // offers them is created.
        for (core::SharedList* list :
             {zr->Kuracia(), zr->MKB(), zr->Profile(), zr->Comp(), zr->RAYON()}) {
            list->open(zr->MainSDB());
        }
        form = std::make_unique<TfltrForm>(*zr);
    }

    // Opens the page for a column and lets act play the user while the dialog is up. Each act must
    // end by pressing a button: that press sets the result which the handler hands back and from
    // which EnterFilter forms its outcome.
    Outcome enter(const QString& field, const std::function<void(QDialog&)>& act) {
        ui::ScopedModalHandler handler([&](QDialog& d) {
            act(d);
            return d.result();
        });
        return form->EnterFilter(field, selection);
    }
    // Same as enter(), but menu pages take no selection; what they leave is read from the form
    // afterwards.
    Outcome enterMenu(TfltrForm::MenuPage page, const std::function<void(QDialog&)>& act) {
        ui::ScopedModalHandler handler([&](QDialog& d) {
            act(d);
            return d.result();
        });
        return form->EnterMenuPage(page);
    }
};

} // namespace

// Follows one column whose choice becomes a client filter and one whose choice becomes query text,
// to show that a page leaves one or the other.
TEST_F(FltrFormTest, BedDayPageBuildsTheRangeFilter) {
    const Outcome outcome = enter("KDMTL", [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Задание выборки из реестра");
        EXPECT_EQ(visibleTabs(d), QStringList{"Койко - дни"});
        EXPECT_EQ(d.focusWidget(), child<QSpinBox>(d, "SEFrom"));
        EXPECT_FALSE(child<QCheckBox>(d, "cbSetMidKD")->isVisible());
        child<QSpinBox>(d, "SEFrom")->setValue(5);
        child<QSpinBox>(d, "SETo")->setValue(10);
        click(d, "btnSet");
    });
    EXPECT_EQ(outcome, Outcome::Set);
    const auto choice = form->ClientFilterFor("KDMTL");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->filterName, "fltKD");
    EXPECT_FALSE(choice->incomplete);
    ClientFilter filter;
    // QList::value gives an empty line when there is none, so a missing line fails the comparison
    // below and does not crash.
    filter.addLine(choice->lines.value(0));
    EXPECT_EQ(filter.lines(), QStringList{"KDMTL >= 5 and KDMTL <= 10"});
    // The page was entered for KDMTL, so there is nothing to give for FAMILY.
    EXPECT_FALSE(form->ClientFilterFor("FAMILY"));
    EXPECT_FALSE(form->MarkSample());
    // A column whose selection is in the query has no client filter.
    enter("RRES_LECHEN", [](QDialog& d) {
        click(d, "cbResult1");
        click(d, "cbResult6");
        click(d, "btnSet");
    });
    EXPECT_FALSE(form->ClientFilterFor("RRES_LECHEN"));
    EXPECT_EQ(selection.result, flt::ResultFragment({1, 6}));
}

// The same form is opened four times, and each opening starts from the controls as the last one
// left them. The steps therefore depend on their order.
TEST_F(FltrFormTest, StandardOfCarePageRulesAndSampleMarking) {
    const Outcome outcome = enter("RKOD_MES", [](QDialog& d) {
        auto* number = child<QSpinBox>(d, "SEMES");
        auto* expertise = child<QCheckBox>(d, "cbExpFiltr");
        EXPECT_TRUE(child<QCheckBox>(d, "cbSetMidKD")->isVisible());
        click(d, "rbMes6"); // срок< X % МЭСа
        EXPECT_TRUE(number->isEnabled());
        EXPECT_EQ(number->value(), 90);
        EXPECT_TRUE(expertise->isVisible());
        // Ticked only so that the next rule has something to clear. rbMes5 hides the box and must
        // also untick it, or an unseen setting would still shape the fragment.
        expertise->setChecked(true);
        click(d, "rbMes5"); // Только случаи с МЭС
        EXPECT_FALSE(number->isEnabled());
        EXPECT_EQ(number->value(), 0);
        EXPECT_FALSE(expertise->isVisible());
        EXPECT_FALSE(expertise->isChecked());
        click(d, "rbMes3"); // Превышение срока МЭС > 50%
        expertise->setChecked(true);
        click(d, "btnSet");
    });
    EXPECT_EQ(outcome, Outcome::Set);
    EXPECT_EQ(selection.mes,
              flt::MesFragment({flt::MesRule::Over50, 0, false, true}).fragment.text);
    EXPECT_TRUE(form->MarkSample());
    // Over50 marks its sample with 10, the value FilterSqlTest expects of the rule itself.
    EXPECT_EQ(form->SampleMark(), 10);
    EXPECT_TRUE(selection.midKD.isEmpty());

    // The average-stay book takes over the base term and allows only the
    // rules that compare with it.
    enter("RKOD_MES", [](QDialog& d) {
        // This click ticks the box. The rule left from the last opening was rbMes3, and ticking
        // moves the choice to rbMes1.
        click(d, "cbSetMidKD");
        EXPECT_TRUE(child<QRadioButton>(d, "rbMes1")->isChecked());
        for (const char* off : {"rbMes0", "rbMes4", "rbMes5", "rbMes8"}) {
            EXPECT_FALSE(child<QRadioButton>(d, off)->isEnabled()) << off;
        }
        click(d, "btnSet");
    });
    EXPECT_EQ(selection.mes, flt::MesFragment({flt::MesRule::From90To100, 0, true}).fragment.text);
    EXPECT_EQ(selection.midKD, flt::MidKdFragment(true));
    // The mark set by Over50 must not survive a change to a rule that marks nothing.
    EXPECT_FALSE(form->MarkSample());

    enter("RKOD_MES", [](QDialog& d) {
        // The box is still ticked from the last opening, so this click unticks it and makes rbMes0
        // available again.
        click(d, "cbSetMidKD");
        EXPECT_TRUE(child<QRadioButton>(d, "rbMes0")->isEnabled());
        click(d, "rbMes0"); // Поиск по МЭС
        child<QSpinBox>(d, "SEMES")->setValue(1234567);
        click(d, "btnSet");
    });
    EXPECT_EQ(selection.mes, flt::MesFragment({flt::MesRule::ByCode, 1234567}).fragment.text);
    // The whole map is compared, which also shows that no parameter of an earlier rule is left
    // behind.
    EXPECT_EQ(selection.params, (QVariantMap{{"flt_mes_kod", "1234567"}}));

    EXPECT_EQ(enter("RKOD_MES", [](QDialog& d) { click(d, "btnReset"); }), Outcome::Reset);
    EXPECT_TRUE(selection.mes.isEmpty());
    // Text and parameters go together: a parameter left without its text would be a name the query
    // does not have.
    EXPECT_TRUE(selection.params.isEmpty());
}

TEST_F(FltrFormTest, DiagnosisPageLooksUpTypedCodes) {
    enter("RDIAG", [](QDialog& d) {
        auto* from = child<QComboBox>(d, "DBLCBFrom");
        EXPECT_FALSE(child<QComboBox>(d, "CBNMKB")->isEnabled());
        // Typing a code moves the neighbouring list to the matching diagnosis, and the choice is
        // then read from that list's data.
        type(child<QLineEdit>(d, "EditMKBFrom"), "I10");
        EXPECT_EQ(from->currentData().toString(), "I10");
        type(child<QLineEdit>(d, "EditMKBTo"), "I15");
        click(d, "rbMkbAccomp");
        click(d, "btnSet");
    });
    EXPECT_EQ(selection.mkb, flt::MkbFragment(flt::MkbMode::Accompanying, "I10", "I15").text);
    EXPECT_EQ(selection.params, (QVariantMap{{"flt_mkb_from", "I10"}, {"flt_mkb_to", "I15"}}));

    // A text that is no code empties its lookup, and then there is no selection.
    enter("RDIAG", [](QDialog& d) {
        type(child<QLineEdit>(d, "EditMKBTo"), "X");
        // Index -1 means nothing is chosen, so one bound is missing and the fragment comes out
        // empty. The parameters of the previous range must go with it.
        EXPECT_EQ(child<QComboBox>(d, "DBLCBTo")->currentIndex(), -1);
        click(d, "btnSet");
    });
    EXPECT_TRUE(selection.mkb.isEmpty());
    EXPECT_TRUE(selection.params.isEmpty());

    enter("RDIAG", [](QDialog& d) {
        // Counting needs no range of codes, so the range list is switched off and the count list,
        // disabled at first, is used.
        click(d, "rbMkbCount");
        EXPECT_FALSE(child<QComboBox>(d, "DBLCBFrom")->isEnabled());
        child<QComboBox>(d, "CBNMKB")->setCurrentText("0");
        click(d, "btnSet");
    });
    EXPECT_EQ(selection.mkb, flt::MkbFragment(flt::MkbMode::AccompanyingCount, {}, {}, "0").text);
}

// Covers the two ways a typed name leaves the dialog: a surname as lines of a client filter, a
// district as a parameter of the query. Both use an apostrophe, which must arrive as part of the
// value.
TEST_F(FltrFormTest, TypedNamesBecomeFilterValues) {
    enter("FAMILY", [](QDialog& d) {
        EXPECT_EQ(d.focusWidget(), child<QLineEdit>(d, "EditFIO"));
        type(child<QLineEdit>(d, "EditFIO"), "О'Коннор И");
        click(d, "btnSet");
    });
    auto choice = form->ClientFilterFor("FAMILY");
    ASSERT_TRUE(choice);
    ClientFilter filter;
    // The surname and the initial give separate lines, on FAMILY and on NAME, and the row below
    // has to satisfy both.
    for (const auto& line : choice->lines) {
        filter.addLine(line);
    }
    filter.setActive(true);
    const QVariantMap row{{"FAMILY", "О'Коннор"}, {"NAME", "Иван"}};
    EXPECT_TRUE(filter.accepts([&](const QString& f) { return row.value(f); }));

    enter("FAMILY", [](QDialog& d) {
        // setText replaces the surname left from the last opening, where key events would add to
        // it.
        child<QLineEdit>(d, "EditFIO")->setText("  ");
        click(d, "btnSet");
    });
    choice = form->ClientFilterFor("FAMILY");
    ASSERT_TRUE(choice);
    // The choice exists but is marked incomplete. That differs from a column without a client
    // filter, for which no choice is returned at all.
    EXPECT_TRUE(choice->incomplete);
    EXPECT_TRUE(choice->lines.isEmpty());

    // The district goes to the query as a parameter value.
    enter("RAION", [](QDialog& d) {
        // This district is not in the RAYON rows, so the box has to accept free text as well as
        // its list.
        child<QComboBox>(d, "RxLE")->setEditText("р-н. Д'Арсi");
        click(d, "btnSet");
    });
    EXPECT_EQ(selection.raion, flt::RaionFragment("р-н. Д'Арсi").text);
    EXPECT_EQ(selection.params.value("flt_raion"), "Д'Арсi");
    enter("RAION", [](QDialog& d) { click(d, "btnReset"); });
    EXPECT_TRUE(selection.raion.isEmpty());
    EXPECT_FALSE(selection.params.contains("flt_raion"));
}

TEST_F(FltrFormTest, SeriesPageAndInsurerChoice) {
    enter("SERIA", [](QDialog& d) {
        // The focus event is sent directly, so the test does not depend on the window really
        // having focus. Entering the insurer list is enough to select its radio button.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(child<QComboBox>(d, "DBLCBComp"), &focusIn);
        EXPECT_TRUE(child<QRadioButton>(d, "rbSeriaComp")->isChecked());
        click(d, "btnSet");
    });
    // The insurer option is selected but no insurer is, so there is nothing to compare with.
    EXPECT_TRUE(form->ClientFilterFor("SERIA")->incomplete);

    enter("SERIA", [](QDialog& d) {
        auto* comp = child<QComboBox>(d, "DBLCBComp");
        EXPECT_EQ(comp->count(), 2);
        comp->setCurrentIndex(comp->findData("4000"));
        click(d, "CheckBox14"); // only the region's own insurers
        EXPECT_EQ(comp->count(), 1);
        // The chosen insurer 4000 belongs to another territory and leaves the list. The choice
        // must become empty and not slide to the one that remains.
        EXPECT_EQ(comp->currentIndex(), -1);
        comp->setCurrentIndex(0);
        click(d, "btnSet");
    });
    const auto choice = form->ClientFilterFor("SERIA");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->lines.value(0).value(0).value, "2779");

    enter("COMP_NAME", [](QDialog& d) {
        EXPECT_EQ(child<QRadioButton>(d, "rbComp1")->text(), "Здоровье");
        // A button shows the insurer's name if the book has it, and otherwise the bare code: no
        // row for 2778 was inserted.
        EXPECT_EQ(child<QRadioButton>(d, "rbComp2")->text(), "2778");
        click(d, "rbComp3");
        click(d, "btnSet");
    });
    EXPECT_EQ(form->ClientFilterFor("COMP_NAME")->insurerCode, 2989);

    enter("NOMIB", [](QDialog& d) {
        child<QLineEdit>(d, "seNOMIB")->setText("17");
        click(d, "btnSet");
    });
    EXPECT_EQ(form->ClientFilterFor("NOMIB")->lines.value(0).value(0).value, "17");
    // The single number is used once.
    enter("NOMIB", [](QDialog& d) {
        EXPECT_TRUE(child<QLineEdit>(d, "seNOMIB")->text().isEmpty());
        click(d, "btnCancel");
    });
}

TEST_F(FltrFormTest, ColumnWithoutAPageAndCancel) {
    // Starts from a value that is neither the default nor the one clicked below, so a cancel that
    // wrote or reset anything would show.
    selection.interrupt = 1;
    const Outcome cancelled = enter("RINTERRUPT", [](QDialog& d) {
        EXPECT_EQ(visibleTabs(d), QStringList{"Законченные случаи"});
        click(d, "rbInterrupt0");
        click(d, "btnCancel");
    });
    EXPECT_EQ(cancelled, Outcome::Cancel);
    EXPECT_EQ(selection.interrupt, 1);

    // A column without a page still opens the dialog, with no tab visible. Pressing Set reports
    // Set but leaves the selection as it was.
    const Outcome set = enter("lpu_name", [](QDialog& d) {
        EXPECT_TRUE(visibleTabs(d).isEmpty());
        click(d, "btnSet");
    });
    EXPECT_EQ(set, Outcome::Set);
    EXPECT_EQ(selection.interrupt, 1);
    EXPECT_FALSE(form->ClientFilterFor("lpu_name"));

    enter("RINTERRUPT", [](QDialog& d) { click(d, "btnReset"); });
    // Reset gives -1, not 0, because 0 is one of the codes that can be chosen.
    EXPECT_EQ(selection.interrupt, -1);
}

// Each page leaves its result in a getter of the form, and the macros are compared with those the
// rules build from the same choice.
TEST_F(FltrFormTest, MenuPages) {
    using MP = TfltrForm::MenuPage;
    enterMenu(MP::WeekDay, [](QDialog& d) {
        EXPECT_EQ(visibleTabs(d), QStringList{"День выписки"});
        click(d, "rbDay1");
        click(d, "cbSvMES");
        click(d, "btnSet");
    });
    // Day 1 is Monday, and the ticked box becomes the second argument.
    EXPECT_EQ(form->WeekDayMacro(), flt::WeekDayMacro(1, true));

    EXPECT_EQ(enterMenu(MP::OverStandard, [](QDialog& d) { click(d, "btnSet"); }), Outcome::Set);
    EXPECT_EQ(form->SvMesMacro(), flt::SvMesMacro());

    EXPECT_EQ(enterMenu(MP::StandardVsProfile,
                        [](QDialog& d) {
                            EXPECT_EQ(visibleTabs(d),
                                      QStringList{"Несоответствие кода МЭС профилю"});
                            click(d, "btnReset");
                        }),
              Outcome::Reset);

    enterMenu(MP::DischargeDate, [](QDialog& d) { click(d, "btnSet"); });
    // Pressing Set without a date leaves an invalid QDate, which a caller has to check before
    // using it.
    EXPECT_FALSE(form->DischargeDate().isValid());
    enterMenu(MP::DischargeDate, [](QDialog& d) {
        child<QLineEdit>(d, "dedit1")->setText("10.03.2025");
        click(d, "btnSet");
    });
    // The text is read day first: 10.03.2025 is 10 March.
    EXPECT_EQ(form->DischargeDate(), QDate(2025, 3, 10));
}

TEST(FilterSelectionTest, StartsWithoutConditionsAndResetKeepsTheExpertChoice) {
    FilterSelection selection;
    for (std::int32_t code :
         {selection.interrupt, selection.extren, selection.intensive, selection.kuracia}) {
        EXPECT_EQ(code, -1);
    }
    // One value of each kind is set, a code, a fragment with its parameter and the expert, so the
    // reset is seen on all of them.
    selection.interrupt = 1;
    selection.mkb = QStringLiteral("and mtl.ACCOMP1 between :flt_mkb_from and :flt_mkb_to");
    selection.params.insert(QStringLiteral("flt_mkb_from"), QStringLiteral("A00"));
    selection.expert = QStringLiteral("2");
    selection.clearQuerySelections();
    EXPECT_EQ(selection.interrupt, -1);
    EXPECT_TRUE(selection.mkb.isEmpty());
    EXPECT_TRUE(selection.params.isEmpty());
    // The expert choice is a filter of the shown rows, not of the query.
    EXPECT_EQ(selection.expert, "2");
}
