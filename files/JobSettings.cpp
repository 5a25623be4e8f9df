/*
 * Lets the holder of job settings wipe their password on request.
 */
#include "files/JobSettings.h"

#include "cipher/WipeSecret.h"

namespace vellora {

void JobSettings::WipePassword()
{
    WipeSecret(password);
}

} // namespace vellora
