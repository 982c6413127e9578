/*
 * A fixed-size modal dialog that asks for a quantity with its unit as free text. Pressing Enter in
 * the box accepts the dialog, and value() returns the text as typed. The constructor lays out the
 * label and box by hand from their actual sizes, then centres the dialog on the primary screen.
 */
#include "uCountFrm.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>

namespace prescriptions_windows {

namespace {
constexpr QSize kClientSize(306, 90);
}

TCountFrm::TCountFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TCountFrm"));
    setWindowTitle(QStringLiteral("Количество"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    Label1 = new QLabel(QStringLiteral("Количество и Ед.Изм:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    Label1->setBuddy(edValue);
    edValue->setAccessibleName(QStringLiteral("Количество и единица измерения"));
    edValue->installEventFilter(this);

    // The label keeps its place and grows with the font, the box follows it.
    Label1->move(32, 32);
    Label1->adjustSize();
    // For example, a label whose right edge is 170 puts the box at 178; a narrower label leaves it
    // at 150.
    const int boxLeft = std::max(150, Label1->geometry().right() + 8);
    // The height is at least 21, or the box's size hint if that is taller.
    edValue->setGeometry(boxLeft, 29, 121, std::max(21, edValue->sizeHint().height()));
    // The label is re-centred vertically on the box after the box's final height is known.
    Label1->move(32, edValue->geometry().center().y() - Label1->height() / 2);
    // With the box at 178 and 121 wide, its right edge is 298, so the width becomes max(306, 333)
    // = 333.
    setFixedSize(std::max(kClientSize.width(), edValue->geometry().right() + 35),
                 std::max(kClientSize.height(), edValue->geometry().bottom() + 40));
    // Without a primary screen the dialog keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

QString TCountFrm::value() const { return edValue->text(); }

bool TCountFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses in the edit box are intercepted; returning true consumes the key.
    if (watched == edValue && event->type() == QEvent::KeyPress)
        return edValueKeyDown(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

bool TCountFrm::edValueKeyDown(int key)
{
    // Other keys return false, so the line edit handles them as usual.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    accept();
    return true;
}

} // namespace prescriptions_windows
