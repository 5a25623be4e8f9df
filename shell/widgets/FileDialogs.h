#pragma once

#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace vellora {

// The open-file dialog with multiple selection; a test can answer it in advance.
class FileDialogs {
public:
    // The chosen files as full paths in the dialog's order; nothing when it ends without OK.
    using Handler = std::function<std::optional<QStringList>()>;

    static std::optional<QStringList> GetOpenFileNames(QWidget* parent);

    // Replaces the real dialog by the handler; an empty handler restores it.
    static void SetHandler(Handler handler);
};

} // namespace vellora
