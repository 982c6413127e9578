/*
 * Shows messages, questions and errors in modal message boxes, and keeps the application title for
 * the platform namespace. A stored next answer stands in for exactly one box: that box is skipped,
 * and the stored answer is used and then cleared. Errors are also written to standard error,
 * whether or not a box is shown.
 */
#include "QtMessageService.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>

// The title of message boxes, declared with the message service's interface.
namespace platform {

namespace {

// Empty until setApplicationTitle is called; it is static, so the title holds for the whole run.
QString &storedTitle()
{
    static QString title;
    return title;
}

} // namespace

void setApplicationTitle(const QString &title) { storedTitle() = title; }

QString applicationTitle()
{
    // An explicit title wins; otherwise the display name is used, then the plain application name.
    if (!storedTitle().isEmpty())
        return storedTitle();
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

} // namespace platform

namespace platform_widgets {

namespace {

std::optional<QtMessageService::Answer> &nextAnswer()
{
    // Shared by all instances, since both the test hook and the take are static.
    static std::optional<QtMessageService::Answer> answer;
    return answer;
}

QWidget *ownerOr(QWidget *parent) { return parent ? parent : QApplication::activeWindow(); }

QMessageBox::Icon toolkitIcon(platform::MessageIcon icon)
{
    switch (icon) {
    case platform::MessageIcon::None: return QMessageBox::NoIcon;
    case platform::MessageIcon::Information: return QMessageBox::Information;
    case platform::MessageIcon::Warning: return QMessageBox::Warning;
    case platform::MessageIcon::Critical: return QMessageBox::Critical;
    case platform::MessageIcon::Question: return QMessageBox::Question;
    }
    // Reached only for a value outside the listed enumerators.
    return QMessageBox::NoIcon;
}

int run(QMessageBox::Icon icon, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
        QWidget *parent)
{
    QMessageBox box(icon, title, text, buttons, ownerOr(parent));
    return box.exec();
}

} // namespace

void QtMessageService::setNextAnswer(Answer answer) { nextAnswer() = answer; }

std::optional<QtMessageService::Answer> QtMessageService::takeNextAnswer()
{
    // Consumed on read, so one stored answer answers only one box.
    std::optional<Answer> answer = nextAnswer();
    nextAnswer().reset();
    return answer;
}

void QtMessageService::showMessage(const QString &text, QWidget *parent)
{
    // Any stored answer suppresses the box, whatever button it names.
    if (takeNextAnswer())
        return;
    run(QMessageBox::NoIcon, platform::applicationTitle(), text, QMessageBox::Ok, parent);
}

bool QtMessageService::askYesNo(const QString &text, const QString &title, platform::MessageIcon icon, QWidget *parent)
{
    // Only Yes counts as yes; a stored Ok or No answers no.
    if (const std::optional<Answer> answer = takeNextAnswer())
        return *answer == Answer::Yes;
    return run(toolkitIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent) == QMessageBox::Yes;
}

void QtMessageService::showError(const QString &text, QWidget *parent)
{
    // Also on standard error, for a program started from a terminal or a script.
    qWarning().noquote() << QApplication::applicationName() + QStringLiteral(": ") + text;
    // The warning is written before this check, so a stored answer hides only the box.
    if (takeNextAnswer())
        return;
    run(QMessageBox::Critical, platform::applicationTitle(), text, QMessageBox::Ok, parent);
}

} // namespace platform_widgets
