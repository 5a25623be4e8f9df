#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace vellora {

// Shows the help document that is shipped beside the executable.
class HelpViewer : public QDialog {
    Q_OBJECT

public:
    // <folder of the executable>/<application name>.html
    static QString DocumentPath();

    explicit HelpViewer(QWidget* parent);

    // Loads the document; false when it cannot be read.
    bool Open(const QString& path);

private:
    QTextBrowser* browser;
};

} // namespace vellora
