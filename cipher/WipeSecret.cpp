#include "cipher/WipeSecret.h"

#include <cstring>

namespace vellora {

void WipeSecret(std::string& secret)
{
    // An earlier, longer secret may have left bytes beyond the current size.
    secret.resize(secret.capacity());
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

} // namespace vellora
