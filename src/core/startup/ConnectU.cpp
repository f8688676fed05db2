/*
 * Builds a small splash window of fixed size: a boxed frame fills it and stacks a bold title, a
 * waiting line and a step label that starts out empty. While the connection is made, showStep
 * replaces the label's text.
 */
#include "core/startup/ConnectU.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace core {

TfmConnect::TfmConnect(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("fmConnect"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    // The layout's default margins would leave a gap between the frame's box and the edge of the
    // borderless window.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    auto* title = new QLabel(QStringLiteral("Подключение..."), frame);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    auto* wait = new QLabel(QStringLiteral("Пожалуйста, подождите"), frame);
    wait->setAlignment(Qt::AlignCenter);
    Label1 = new QLabel(frame);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(wait);
    layout->addWidget(Label1);
    setFixedSize(320, 120);
}

void TfmConnect::showStep(const QString& step) {
    Label1->setText(step);
    repaint();
}

} // namespace core
