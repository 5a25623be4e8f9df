#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace vellora {

// Shows the help document that is shipped with the executable.
class HelpViewer : public QDialog {
    Q_OBJECT

public:
    // The document of this executable: see the overload.
    static QString DocumentPath();
    // <executable folder>/<application name>.html, as in the build tree; failing that, where an
    // installation puts it: <executable folder>/../share/vellora/<application name>.html. Names
    // the first path when neither exists.
    static QString DocumentPath(const QString& executableFolder, const QString& applicationName);

    explicit HelpViewer(QWidget* parent);

    // Loads the document; false when it cannot be read.
    bool Open(const QString& path);

private:
    QTextBrowser* browser;
};

} // namespace vellora
