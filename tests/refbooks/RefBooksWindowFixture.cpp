/*
 * Puts the reference-book window on top of the main window's fixture. SetUp installs it into
 * mainForm, and the helpers reach the database and the current institution through the main form's
 * data module.
 */
#include "refbooks/RefBooksWindowFixture.h"

#include "core/data/ZrDBaseU.h"
#include "refbooks/window/InstallRefBooks.h"
#include "refbooks/window/RefBooksU.h"

namespace refbookstest {

void RefBooksWindowTest::SetUp() {
    MainWindowTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here
    // before mainForm is used.
    if (IsSkipped()) {
        return;
    }
    form = refbooks::InstallRefBooks(*mainForm);
}

platform::fb::Database& RefBooksWindowTest::db() {
    return mainForm->ZrDBase->MainSDB();
}

int RefBooksWindowTest::institution() {
    return mainForm->ZrDBase->LPUSQL()->value("ID").toInt();
}

void RefBooksWindowTest::screenshot(const QString& name) {
    const QString path = qEnvironmentVariable("TRELLANT_SCREENSHOT_DIR");
    if (path.isEmpty()) {
        return;
    }
    form->placeWindow();
    form->resize(form->width(), 560);
    form->show();
    form->grab().save(path + "/" + name);
    form->hide();
}

} // namespace refbookstest
