/*
 * Shows a parentless dialog twice, moving the opening window in between, and checks that it is
 * centred on that window each time. The opener has to be the active window before each show, so it
 * is activated again after every hide.
 */
#include "platform/widgets/WindowPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace widgets = platform::widgets;

namespace {

void settle() {
    // Repeated because handling one batch of window events can queue another.
    for (int pass = 0; pass < 3; ++pass) {
        QApplication::processEvents();
    }
}

} // namespace

TEST(DialogOpening, AWindowWithoutParentOpensCentredOnTheWindowItIsOpenedFrom) {
    QMainWindow opener;
    opener.setGeometry(40, 60, 500, 400);
    opener.show();
    opener.activateWindow();
    settle();
    ASSERT_EQ(QApplication::activeWindow(), &opener);

    QDialog dialog; // made without a parent, as some views of a case are
    dialog.resize(200, 150);
    widgets::keepDialogPlacement(dialog, QSize(200, 150));
    QList<QRect> openings;
    // With two places, a dialog that merely remembered its first position would fail.
    for (const QPoint& at : {QPoint(40, 60), QPoint(260, 300)}) {
        opener.move(at);
        settle();
        dialog.show();
        settle();
        EXPECT_EQ(dialog.frameGeometry().center(), opener.frameGeometry().center()) << at.x();
        openings << dialog.geometry();
        dialog.hide();
        opener.activateWindow();
        settle();
    }
    EXPECT_EQ(openings[0].size(), openings[1].size());
}
