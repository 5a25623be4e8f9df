#pragma once

#include "shell/widgets/ItemIds.h"
#include "shell/widgets/MessageBoxes.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QWidget;

namespace vellora {

// Records every message box instead of showing it and answers Yes/No boxes with yesNoAnswer.
class MessageRecorder {
public:
    struct Shown {
        QString text;
        MessageIcon icon;
        MessageButtons buttons;
        bool waitCursor; // the wait cursor was showing under the box
        QString details;
    };

    MessageRecorder();
    ~MessageRecorder();

    QStringList Texts() const;

    std::vector<Shown> shown;
    MessageAnswer yesNoAnswer = MessageAnswer::No;
};

// Answers the next modal dialog (once it is active) or pop-up menu, while this object lives.
// A modal window or pop-up still open when the time is up (never answered, or left open by an
// answer that failed part way) fails the test and is closed, so that the call that opened it
// returns instead of hanging the test.
class ModalAnswer {
public:
    explicit ModalAnswer(
        std::function<void(QWidget& modal)> answer, std::chrono::milliseconds within = std::chrono::seconds(60));

    bool Answered() const { return answered; }

private:
    void Poll();

    QTimer poll;
    QDeadlineTimer deadline;
    std::function<void(QWidget& modal)> answer;
    bool answered = false;
};

// Chooses the entry of the window's context menu by its text; returns whether it showed checked.
bool ChooseContextMenuEntry(QWidget& window, const QString& entry);

// The text of every item of the item view with the given item id, top to bottom.
QStringList ListTexts(QWidget& dialog, ItemId itemId);

// The ids' numbers, as each control's "itemId" property holds them.
QList<int> ItemValues(std::initializer_list<ItemId> ids);

// A scratch folder of the test's own, removed with everything in it.
class ScratchFolder {
public:
    std::string Path(const QString& name) const;
    std::string Write(const QString& name, const QByteArray& bytes) const;
    std::string MakeFolder(const QString& name) const;

private:
    QTemporaryDir folder;
};

QByteArray ReadAll(const std::string& path);
bool Exists(const std::string& path);

} // namespace vellora
