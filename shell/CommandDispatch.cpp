#include "shell/CommandDispatch.h"

#include "files/FileError.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <new>

namespace vellora {

void CommandDispatch::Run(QWidget* window, const std::function<void()>& command)
{
    try {
        command();
    } catch (const FileError& error) {
        MessageBoxes::Show(window, UiText(FileErrorMessage(error)), MessageIcon::Stop);
    } catch (const std::bad_alloc&) {
        MessageBoxes::Show(window, UiText(UserTexts::OutOfMemory), MessageIcon::Warning);
    } catch (...) {
        MessageBoxes::Show(window, UiText(UserTexts::InternalError), MessageIcon::Stop);
    }
}

} // namespace vellora
