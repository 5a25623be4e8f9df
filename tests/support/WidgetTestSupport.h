#pragma once

#include "shell/widgets/MessageBoxes.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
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
    };

    MessageRecorder();
    ~MessageRecorder();

    QStringList Texts() const;

    std::vector<Shown> shown;
    MessageAnswer yesNoAnswer = MessageAnswer::No;
};

// Answers the next modal dialog (once it is active) or pop-up menu, while this object lives.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget& modal)> answer);

    bool Answered() const { return answered; }

private:
    QTimer poll;
    std::function<void(QWidget& modal)> answer;
    bool answered = false;
};

// The text of every item of the item view with the given item id, top to bottom.
QStringList ListTexts(QWidget& dialog, int itemId);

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
