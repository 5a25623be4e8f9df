#include "shell/CommandDispatch.h"

#include "files/FileError.h"
#include "shell/widgets/MessageBoxes.h"

#include <new>

namespace vellora {

void CommandDispatch::Run(QWidget* window, const std::function<void()>& command)
{
    try {
        command();
    } catch (const FileError& error) {
        MessageBoxes::Show(window, QString::fromStdString(FileErrorMessage(error)), MessageIcon::Stop);
    } catch (const std::bad_alloc&) {
        MessageBoxes::Show(window, QStringLiteral("ﾒﾓﾘが不足しています。"), MessageIcon::Warning);
    } catch (...) {
        MessageBoxes::Show(window, QStringLiteral("ｱﾌﾟﾘｹｰｼｮﾝの内部ｴﾗｰです。"), MessageIcon::Stop);
    }
}

} // namespace vellora
