#pragma once

#include <QByteArray>
#include <QStringView>

#include <string_view>

namespace vellora {

// The UTF-8 bytes of a text that may be a password's, overwritten before their buffer is released.
class WipedUtf8 {
public:
    explicit WipedUtf8(QStringView text);
    ~WipedUtf8();
    WipedUtf8(const WipedUtf8&) = delete;
    WipedUtf8& operator=(const WipedUtf8&) = delete;

    std::string_view View() const { return { bytes.constData(), static_cast<std::size_t>(bytes.size()) }; }

private:
    QByteArray bytes;
};

} // namespace vellora
