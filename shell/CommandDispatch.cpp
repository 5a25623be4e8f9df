/*
 * Calls a command inside one try block and turns whatever it throws into a message box over the
 * given window.
 */
#include "shell/CommandDispatch.h"

#include "files/io/FileError.h"
#include "shell/widgets/MessageBoxes.h"
#include "shell/widgets/UiText.h"
#include "texts/UserTexts.h"

#include <new>

namespace vellora {

void CommandDispatch::Run(QWidget* window, CommandOrigin origin, const std::function<void()>& command)
{
    try {
        command();
    } catch (const FileError& error) {
        MessageBoxes::Show(window, UiText(FileErrorMessage(error)), MessageIcon::Stop);
    } catch (const std::bad_alloc&) {
        MessageBoxes::Show(window, UiText(UserTexts::OutOfMemory), MessageIcon::Warning);
    } catch (...) {
        // The exception's type is unknown here, so the text goes by the origin: NoControl gets
        // CommandFailed, Control and Message both get InternalError.
        const std::string_view text
            = origin == CommandOrigin::NoControl ? UserTexts::CommandFailed : UserTexts::InternalError;
        MessageBoxes::Show(window, UiText(text), MessageIcon::Stop);
    }
}

} // namespace vellora
