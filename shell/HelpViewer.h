#pragma once

#include <QDialog>
#include <QString>

#include <string_view>

class QTextBrowser;

namespace vellora {

// Shows the help document that is shipped with the executable.
class HelpViewer : public QDialog {
    Q_OBJECT

public:
    // The document of this executable in the language shown: see the overload.
    static QString DocumentPath();
    // <executable folder>/<application name>.html, as in the build tree; failing that, where an
    // installation puts it: <executable folder>/../share/vellora/<application name>.html. Names
    // the first path when neither exists. In a language other than Japanese the name is
    // <application name>.<language>.html.
    static QString DocumentPath(
        const QString& executableFolder, const QString& applicationName, std::string_view language);

    explicit HelpViewer(QWidget* parent);

    // Loads the document; false when it cannot be read.
    bool Open(const QString& path);

private:
    QTextBrowser* browser;
};

} // namespace vellora
