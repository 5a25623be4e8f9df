#pragma once

namespace vellora {

// Makes a write past the process's file-size limit (ulimit -f) fail with EFBIG, which a job
// reports as a full disk after removing its temporary output, instead of raising the signal
// that would end the program on the spot and leave that file behind. Each program calls it once
// at start-up.
void FailWritesPastTheFileSizeLimit();

} // namespace vellora
