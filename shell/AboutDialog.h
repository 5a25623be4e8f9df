#pragma once

#include <QDialog>

namespace vellora {

// The About box: the icon, the version and OK. OK and Esc close it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog(const QIcon& icon, QWidget* parent);
};

} // namespace vellora
