#include "files/JobSettings.h"

#include <cstring>

namespace vellora {

void JobSettings::WipePassword()
{
    // The whole buffer, as earlier and longer passwords may have left bytes beyond the current size.
    password.resize(password.capacity());
    explicit_bzero(password.data(), password.size());
    password.clear();
}

} // namespace vellora
