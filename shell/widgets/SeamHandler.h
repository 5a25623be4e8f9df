#pragma once

namespace vellora {

// The one handler of a seam through which a test answers a dialog in advance; empty by default.
template <class Handler> Handler& SeamHandler()
{
    static Handler handler;
    return handler;
}

} // namespace vellora
